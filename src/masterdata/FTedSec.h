#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "masterdata/Picked.h"

#include <QDialog>
#include <QString>

#include <optional>

class QToolBar;
class QToolButton;

namespace vt {
class DataGrid;
}

namespace vt::masterdata {

// The supplier picker: every supplier; the user chooses one with "Seç", a double
// click or Enter. The creator opens TedSecQuery itself (and may place it on a
// supplier) before showing. Reads, never writes.
class TTedSec : public QDialog {
    Q_OBJECT
public:
    explicit TTedSec(const db::Connection& data, QWidget* parent = nullptr);

    db::Query* TedSecQuery = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;   // "Seç"
    QToolButton* ToolButton3 = nullptr;   // "Vazgeç"
    DataGrid* cxGrid1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ToolButton1Click();
    void ToolButton3Click();
    void cxGrid1DBTableView1CellDblClick();
    // True when the key was Enter (consumed).
    bool cxGrid1DBTableView1KeyPress(QKeyEvent* event);
};

// The caller's side of the supplier picker: creates it on `parent`, reads the list,
// places it on the first supplier titled exactly `currentTitle` when that is not
// empty (else, or when none matches, on the first row), shows it. Nothing on Cancel.
std::optional<PickedSupplier> PickSupplier(QWidget* parent, const db::Connection& data,
                                           const QString& currentTitle = QString());

} // namespace vt::masterdata
