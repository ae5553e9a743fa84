#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "reports/ReportData.h"
#include "session/CurrentLogin.h"
#include "ui/EmbeddedWindow.h"

#include <QDate>

#include <functional>
#include <memory>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QSplitter;

namespace vt::db {
class MemTable;
}

namespace vt {
class DataGrid;
}

namespace vt::reports {

// The three analysis reports of the administrator tab, shown inside the main
// window: a date range with quick choices, filters, a grid with the totals in
// its footer, a chart under it, and the outputs PDF, .xls and printer. Every
// change of range or filter reads the report again.
class TAnalizRaporu : public EmbeddedWindow {
    Q_OBJECT
public:
    enum class Kind { Urun, Sube, Tedarikci };

    // `business` gives the day the quick choices count from and the cut-off.
    TAnalizRaporu(Kind kind, const db::Connection& data, business::BusinessContext& business,
                  const vt::CurrentLogin& login, QWidget* parent = nullptr);
    ~TAnalizRaporu() override;

    void FormCreate() override;

    static QString title(Kind kind);
    Kind kind() const { return m_kind; }

    // What is on screen and what the outputs write.
    const ReportTable& table() const { return m_table; }
    ReportFilter filter() const;

    void Raporla();
    void applyPreset(RangePreset preset);
    void savePdf();
    void saveExcel();
    void print();
    void print(QPrinter& printer);

private:
    // The controls; their object names are these names.
    QDateEdit* firstDayEdit = nullptr; // first day
    QDateEdit* lastDayEdit = nullptr; // last day
    QComboBox* quickRangeList = nullptr; // quick choices of the range
    QComboBox* branchFilter = nullptr;
    QComboBox* departmentFilter = nullptr;
    QComboBox* supplierFilter = nullptr;
    QComboBox* productFilter = nullptr;
    QComboBox* periodList = nullptr; // period columns (products only)
    QPushButton* pdfButton = nullptr; // "Pdf Yazdır"
    QPushButton* excelButton = nullptr; // "Excel Yazdır"
    QPushButton* printButton = nullptr; // "Yazıcı"
    QPushButton* closeButton = nullptr; // "Kapat"
    DataGrid* reportGrid = nullptr;
    QChartView* mainChart = nullptr;
    QChartView* detailChart = nullptr; // products: the selected product's trend; suppliers: failed attempts

    void buildControls();
    void fillFilterLists();
    void showTable();
    void showCharts();
    void showTrend();
    QImage chartImage() const;

    Kind m_kind;
    db::Connection m_data;
    business::BusinessContext& m_business;
    vt::CurrentLogin m_login;
    bool m_allowed = false;
    bool m_loading = false;
    ReportTable m_table;
    ProductReport m_products;
    BranchReport m_branches;
    SupplierReport m_suppliers;
    db::MemTable* m_rows = nullptr;
    QSplitter* m_splitter = nullptr;
};

} // namespace vt::reports
