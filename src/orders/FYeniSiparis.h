#pragma once

#include "business/BusinessContext.h"
#include "session/CurrentLogin.h"
#include "db/Connection.h"
#include "masterdata/FUrunSec.h"
#include "ui/EmbeddedWindow.h"

#include <QColor>
#include <QRect>
#include <QDateTime>
#include <QTime>
#include <QVector>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRandomGenerator;
class QSplitter;
class QTabWidget;
class QTimeEdit;

namespace vt {
class DataGrid;
namespace db {
class MemTable;
class Query;
} // namespace db
} // namespace vt

namespace vt::orders {

class OrderLines;

// The order entry window: department tabs with one touch button per product,
// the line table, and the header of one order; saves through StoreOrder.
class TYeniSiparis : public EmbeddedWindow {
    Q_OBJECT
public:
    // `business` gives "now" for a new order and the cut-off each save checks.
    TYeniSiparis(const db::Connection& data, business::BusinessContext& business, const vt::CurrentLogin& login,
                 QWidget* parent = nullptr);
    ~TYeniSiparis() override;

    void FormCreate() override;

    // The order on screen: its ID once stored (-1 before), whether what is on
    // screen is saved, and the single supplier its lines are limited to (-1: none).
    int currentOrderId() const { return m_orderId; }
    bool isOrderSaved() const { return m_orderSaved; }
    int singleSupplierId() const { return m_singleSupplierId; }

    // "Seç", once the order picker closed on `chosen`: asks whether to save the
    // unsaved lines on screen (Cancel keeps them and stops here), then puts the
    // chosen order on screen for editing or, with `repeat`, its lines into a new
    // order for the branch on screen.
    void ShowStoredOrder(const db::Query& chosen, bool repeat);

    // The order's lines and the rules that edit them.
    OrderLines& lines() { return *m_lines; }
    const db::Connection& connection() const { return m_data; }

    // Offers the oldest order kept on this workstation for this login: on
    // "Evet" it is put on screen and saved. Called by FormCreate.
    void OfferKeptOrder();

    // "Now" of the business context: the date and time a new order gets.
    QDateTime now() const { return m_business.now(); }

    // The order's date and time (the editor shows the date only).
    QDateTime orderDate() const;
    void setOrderDate(const QDateTime& value);

    // The product buttons of a page (in display order); their "Tag" property is the product ID.
    QList<QAbstractButton*> productButtons(int page) const;
    // The colour a department tab is painted in.
    QColor tabColor(int page) const;
    // Where a department tab is shown in the page control's tab bar (several rows).
    QRect departmentTabRect(int page) const;

    // Routines.
    void LoadDepartmentTabs();
    void LoadProductButtons(int page);
    void AddProductLine(QObject* sender);
    void AddPickedProducts(const QList<masterdata::PickedProduct>& rows);
    void ApplySingleSupplier(int supplierId, const QString& name);
    QString NextOrderNumber();
    void SaveOrder();

    // Handlers.
    void cxPageControl1Change(int page);
    void cxButton1Click(); // "Yeni"
    void cxButton2Click(); // "Kaydet"
    void cxButton3Click(); // "Seç"
    void cxButton5Click(); // "Kapat"
    void cxButton7Click(); // "+1"
    void cxButton8Click(); // "-1"
    void cxButton9Click(); // "Satır Sil"
    void Y1Click();
    void P1Click();
    void E1Click();
    void T1Click();
    void cxGrid1DBTableView1CellDblClick();
    void cxGrid1DBTableView1MouseDown();
    void cxGrid1DBTableView1URUNADIPropertiesButtonClick();
    void cxButtonEdit1PropertiesButtonClick();

    // Base colour mixed with a random one, channel by channel.
    static QColor RandomTabColor(const QColor& base, QRandomGenerator& random);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls carry these names as object names.
    // Top bar.
    QWidget* Panel1 = nullptr;
    QPushButton* cxButton1 = nullptr; // "Yeni"
    QPushButton* cxButton2 = nullptr; // "Kaydet"
    QPushButton* cxButton3 = nullptr; // "Seç"
    QPushButton* cxButton4 = nullptr; // "Yazdır"
    QPushButton* cxButton6 = nullptr; // "Gelişmiş" (hidden)
    QPushButton* cxButton5 = nullptr; // "Kapat"
    QMenu* PopupMenu1 = nullptr;
    QAction* Y1 = nullptr; // "Yazıcı"
    QAction* P1 = nullptr; // "Pdf Yazdır"
    QAction* E1 = nullptr; // "Excel Yazdır"
    QMenu* PopupMenu2 = nullptr;
    QAction* T1 = nullptr; // "Tedarikçi Seçimini İptal Et"

    // Header strip.
    QWidget* Panel2 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;   // order number
    QDateEdit* cxDateEdit1 = nullptr;   // order date
    QComboBox* cxComboBox1 = nullptr;   // branch
    QPlainTextEdit* cxMemo1 = nullptr;  // note
    QTimeEdit* cxDBTimeEdit1 = nullptr; // cut-off time (hidden)
    QLabel* cxLabelTedarikci = nullptr; // "Tedarikçi :" (hidden)
    QLineEdit* cxButtonEdit1 = nullptr; // single supplier (hidden)

    // Body.
    QWidget* Panel3 = nullptr;
    QPushButton* cxButton7 = nullptr; // "+1"
    QPushButton* cxButton8 = nullptr; // "-1"
    QPushButton* cxButton9 = nullptr; // "Satır Sil"
    DataGrid* cxGrid1 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QTabWidget* cxPageControl1 = nullptr;
    QLabel* NoSupplierNotice = nullptr; // lines that no run will send

    // Queries and the line table.
    db::Query* urungrup = nullptr;
    db::Query* urunler = nullptr;
    db::Query* Sorgu = nullptr;
    db::MemTable* DxHar = nullptr;

    void buildUi();
    void FormResize();
    void startNewOrder();
    void emptyLineTable();
    void fitGridColumns();
    bool hasLine() const;
    // Products of the lines without a supplier (none set, or deleted), in line order.
    QStringList linesWithoutSupplier() const;
    void updateNoSupplierNotice();
    // "İşlem kayıt edilmedi. Kayıt edilsin mi?": saves on Yes; false on Cancel.
    bool askSaveUnsaved();
    // The order on screen kept on this workstation; false when it could not be.
    bool keepOnWorkstation(QString* error);

    // The save key of the order on screen (made at its first save).
    QString m_saveKey;
    int m_orderId = -1;
    bool m_orderSaved = true;
    int m_singleSupplierId = -1;
    // Where orders the server did not take are kept (OrderDrafts).
    const QString m_draftFolder;

    OrderLines* m_lines = nullptr;
    bool m_nameCellReady = false;
    db::Connection m_data;
    business::BusinessContext& m_business;
    vt::CurrentLogin m_login;
    QTime m_orderTime;
};

} // namespace vt::orders
