#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "masterdata/FUrunSec.h"
#include "orders/CutOffCountdown.h"
#include "orders/OrderSuggestions.h"
#include "session/CurrentLogin.h"
#include "ui/EmbeddedWindow.h"

#include <QColor>
#include <QDateTime>
#include <QRect>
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
class QTimer;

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
    void departmentPageChanged(int page);
    void newOrderClick(); // "Yeni"
    void saveClick(); // "Kaydet"
    void selectOrderClick(); // "Seç"
    void closeClick(); // "Kapat"
    void plusOneClick(); // "+1"
    void minusOneClick(); // "-1"
    void deleteLineClick(); // "Satır Sil"
    void printerClick();
    void pdfClick();
    void excelClick();
    void clearSupplierClick();
    void lineDoubleClick();
    void linesGridMouseDown();
    void productNameButtonClick();
    void supplierPickClick();
    // "Önerilenleri Ekle": every suggested product not on the order yet, as a
    // line of its suggested quantity.
    void addSuggestedClick();
    // An administrator chose another branch: its suggestions.
    void branchChanged();

Q_SIGNALS:
    // What the window says about today's cut-off (empty: nothing), for the
    // main window's status bar; `urgent` while it should stand out.
    void cutOffNoticeChanged(const QString& text, bool urgent);

public:
    // Base colour mixed with a random one, channel by channel.
    static QColor RandomTabColor(const QColor& base, QRandomGenerator& random);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls carry their own names as object names.
    // Top bar.
    QWidget* topBar = nullptr;
    QPushButton* newOrderButton = nullptr; // "Yeni"
    QPushButton* saveButton = nullptr; // "Kaydet"
    QPushButton* selectOrderButton = nullptr; // "Seç"
    QPushButton* printButton = nullptr; // "Yazdır"
    QPushButton* advancedButton = nullptr; // "Gelişmiş" (hidden)
    QPushButton* addSuggestedButton = nullptr; // "Önerilenleri Ekle"
    QLabel* cutOffLabel = nullptr; // the time left to today's cut-off
    QPushButton* closeButton = nullptr; // "Kapat"
    QMenu* printMenu = nullptr;
    QAction* printerAction = nullptr; // "Yazıcı"
    QAction* pdfAction = nullptr; // "Pdf Yazdır"
    QAction* excelAction = nullptr; // "Excel Yazdır"
    QMenu* advancedMenu = nullptr;
    QAction* clearSupplierAction = nullptr; // "Tedarikçi Seçimini İptal Et"

    // Header strip.
    QWidget* headerStrip = nullptr;
    QLineEdit* orderNumberEdit = nullptr;
    QDateEdit* orderDateEdit = nullptr;
    QComboBox* branchCombo = nullptr;
    QPlainTextEdit* noteEdit = nullptr;
    QTimeEdit* cutOffTimeEdit = nullptr; // cut-off time (hidden)
    QLabel* supplierLabel = nullptr; // "Tedarikçi :" (hidden)
    QLineEdit* supplierEdit = nullptr; // single supplier (hidden)

    // Body.
    QWidget* linesPanel = nullptr;
    QPushButton* plusOneButton = nullptr; // "+1"
    QPushButton* minusOneButton = nullptr; // "-1"
    QPushButton* deleteLineButton = nullptr; // "Satır Sil"
    DataGrid* linesGrid = nullptr;
    QSplitter* bodySplitter = nullptr;
    QTabWidget* departmentPages = nullptr;
    QLabel* NoSupplierNotice = nullptr; // lines that no run will send
    QLabel* sameDayNotice = nullptr; // products the branch has in another order of today

    // Queries and the line table.
    db::Query* urungrup = nullptr;
    db::Query* urunler = nullptr;
    db::Query* Sorgu = nullptr;
    db::MemTable* lineRows = nullptr;

    void buildUi();
    void FormResize();
    void startNewOrder();
    void emptyLineTable();
    void fitGridColumns();
    bool hasLine() const;
    // Products of the lines without a supplier (none set, or deleted), in line order.
    QStringList linesWithoutSupplier() const;
    void updateNoSupplierNotice();
    // The branch's recent orders (one statement), and what they suggest.
    void loadHistory(int branchId);
    void showSuggestions(int page);
    void updateSameDayNotice();
    // The cut-off notice at the clock's time; the settings read again when
    // `reread`, or when the clock has reached another minute since the last read.
    void updateCutOffNotice(bool reread);
    void setCutOffNotice(const CutOffNotice& notice);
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
    BranchHistory m_history;
    int m_historyBranch = -1;
    QTimer* cutOffTimer = nullptr;
    QTime m_cutOff;
    qint64 m_cutOffReadMinute = -1;
    bool m_saving = false;
    CutOffNotice m_cutOffNotice;
};

} // namespace vt::orders
