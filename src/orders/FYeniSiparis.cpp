/*
 * Lets a user compose, save, reopen or repeat a branch's order. FormCreate must follow the
 * constructor: it loads the cut-off, branch history, department tabs and branches, then starts an
 * empty order. Product presses, picked products and suggestions go into m_lines, whose changed
 * signal marks the order unsaved and refreshes the notices. SaveOrder gathers header and lines
 * into a draft and stores it, with a second try on a lost connection and then a copy on the
 * workstation. m_orderId, m_saveKey and m_orderSaved describe the order on screen and have to
 * change together with it.
 */
#include "orders/FYeniSiparis.h"

#include "db/DateText.h"
#include "db/DbError.h"
#include "db/Logging.h"
#include "db/MemTable.h"
#include "db/Query.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "orders/OrderDrafts.h"
#include "orders/OrderLines.h"
#include "orders/OrderSaving.h"
#include "orders/OrderSelection.h"
#include "orders/OrderSheet.h"
#include "orders/OrderSheetOutput.h"
#include "orders/SaveInBackground.h"
#include "output/QuantityText.h"
#include "ui/ButtonCellDelegate.h"
#include "ui/DataGrid.h"
#include "ui/DepartmentPages.h"
#include "ui/FlowLayout.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"
#include "ui/MemoKeyFilter.h"
#include "ui/MiktarForm.h"
#include "ui/ProductButton.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QTimer>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vt::orders {

namespace {

const QString unsavedQuestion = QStringLiteral("İşlem kayıt edilmedi. Kayıt edilsin mi?");
const QString unsavedTitle = QStringLiteral("Kayıt onayı");

QString f(const char* name)
{
    return QString::fromLatin1(name);
}

// The order number box is as wide as its number (the design's 121 pixels at
// least): the branch name at its start is what tells orders apart.
void fitOrderNumberBox(QLineEdit* edit)
{
    constexpr int designWidth = 121;
    constexpr int widest = 420;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // QLineEdit keeps two pixels on each side of its text, and one for the cursor.
    const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 1 + margins.left() + margins.right();
    const int needed =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->height()), edit).width();
    // A text needing 90 pixels still gets 121, one needing 300 gets 300, and one needing 500 stops
    // at 420, so that a long number cannot push the rest of the header row away.
    edit->setFixedWidth(qBound(designWidth, needed, widest));
    // A number put in by the window (not typed) that is longer even than that shows its start.
    if (!edit->isModified())
        edit->setCursorPosition(0);
}

} // namespace

// Prepares the three queries without opening them and builds the controls. lineRows points into
// m_lines and belongs to it, so it must not be used after m_lines is gone.
TYeniSiparis::TYeniSiparis(const db::Connection& data, business::BusinessContext& business,
                           const vt::CurrentLogin& login, QWidget* parent)
    : EmbeddedWindow(parent), m_draftFolder(OrderDrafts::defaultFolder()), m_data(data), m_business(business),
      m_login(login)
{
    setWindowTitle(QStringLiteral("YeniSiparis"));
    const SqlDialect& dialect = m_data.dialect();
    urungrup = new db::Query(m_data,
                             QStringLiteral("select DEPARTMAN AS ADI FROM URUNLER GROUP BY DEPARTMAN ORDER BY ")
                                 + dialect.textOrder(QStringLiteral("DEPARTMAN")),
                             this);
    urungrup->setObjectName(QStringLiteral("urungrup"));
    // The supplier's title is read along with the product, so a button can carry what its line
    // needs; a product without a supplier still comes back, with a null title.
    urunler = new db::Query(m_data,
                            QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCISI "
                                           "FROM URUNLER WHERE DEPARTMAN=:D ORDER BY %1 ASC")
                                .arg(dialect.textOrder(QStringLiteral("ADI"))),
                            this);
    urunler->setObjectName(QStringLiteral("urunler"));
    Sorgu = new db::Query(m_data, this);
    Sorgu->setObjectName(QStringLiteral("Sorgu"));
    m_lines = new OrderLines(m_data, this);
    lineRows = &m_lines->table();
    lineRows->setObjectName(QStringLiteral("orderLineRows"));
    // Whatever raises this signal clears the saved mark, so a method that ends with a saved order
    // has to set m_orderSaved after its last change to the lines, as ShowStoredOrder does. The
    // notice labels are made in buildUi, so no line may change before that has run.
    connect(m_lines, &OrderLines::changed, this, [this] {
        m_orderSaved = false;
        updateNoSupplierNotice();
        updateSameDayNotice();
    });
    buildUi();
}

TYeniSiparis::~TYeniSiparis() = default;

// Layouts show widgets in the order they are added, so the sequence of calls here is the order on
// screen. The last block connects the buttons and menus once the widgets they touch exist.
// FormCreate fills the branches and tabs later.
void TYeniSiparis::buildUi()
{
    resize(825, 456);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top bar.
    topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(44);
    topBar->setFocusPolicy(Qt::ClickFocus);
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(3, 3, 3, 3);
    auto topButton = [this, top](const QString& caption, const QString& picture, int width = 91) {
        auto* b = new QPushButton(vt::icon(picture), caption, topBar);
        b->setFixedSize(width, 38);
        b->setIconSize(QSize(32, 32));
        top->addWidget(b);
        return b;
    };
    newOrderButton = topButton(QStringLiteral("Yeni"), QStringLiteral("new"));
    newOrderButton->setObjectName(QStringLiteral("newOrderButton"));
    saveButton = topButton(QStringLiteral("Kaydet"), QStringLiteral("save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    selectOrderButton = topButton(QStringLiteral("Seç"), QStringLiteral("open"));
    selectOrderButton->setObjectName(QStringLiteral("selectOrderButton"));
    printButton = topButton(QStringLiteral("Yazdır"), QStringLiteral("print"));
    printButton->setObjectName(QStringLiteral("printButton"));
    advancedButton = topButton(QStringLiteral("Gelişmiş"), QStringLiteral("details"), 106);
    advancedButton->setObjectName(QStringLiteral("advancedButton"));
    addSuggestedButton = new QPushButton(QStringLiteral("Önerilenleri Ekle"), topBar);
    addSuggestedButton->setObjectName(QStringLiteral("addSuggestedButton"));
    addSuggestedButton->setFixedHeight(38);
    addSuggestedButton->setToolTip(QStringLiteral("Bu şubenin bu gün olağan olarak sipariş ettiği ürünleri, siparişte "
                                                  "olmayanları, önerilen miktarlarıyla ekler. Satırları sonra "
                                                  "değiştirebilir ya da silebilirsiniz."));
    addSuggestedButton->setEnabled(false);
    top->addWidget(addSuggestedButton);
    top->addStretch(1);
    cutOffLabel = new QLabel(topBar);
    cutOffLabel->setObjectName(QStringLiteral("cutOffLabel"));
    cutOffLabel->setTextFormat(Qt::PlainText);
    cutOffLabel->setWordWrap(true);
    cutOffLabel->setMaximumWidth(520);
    cutOffLabel->hide();
    top->addWidget(cutOffLabel);
    closeButton = topButton(QStringLiteral("Kapat"), QStringLiteral("close"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("printMenu"));
    printerAction = printMenu->addAction(vt::icon(QStringLiteral("print")), QStringLiteral("Yazıcı"));
    printerAction->setObjectName(QStringLiteral("printerAction"));
    pdfAction = printMenu->addAction(vt::icon(QStringLiteral("pdf")), QStringLiteral("Pdf Yazdır"));
    pdfAction->setObjectName(QStringLiteral("pdfAction"));
    excelAction = printMenu->addAction(vt::icon(QStringLiteral("excel")), QStringLiteral("Excel Yazdır"));
    excelAction->setObjectName(QStringLiteral("excelAction"));
    printButton->setMenu(printMenu);
    advancedMenu = new QMenu(this);
    advancedMenu->setObjectName(QStringLiteral("advancedMenu"));
    clearSupplierAction = advancedMenu->addAction(QStringLiteral("Tedarikçi Seçimini İptal Et"));
    clearSupplierAction->setObjectName(QStringLiteral("clearSupplierAction"));
    advancedButton->setMenu(advancedMenu);
    advancedButton->setVisible(false);
    root->addWidget(topBar);

    // Header strip.
    headerStrip = new QWidget(this);
    headerStrip->setObjectName(QStringLiteral("headerStrip"));
    headerStrip->setFixedHeight(68);
    auto* strip = new QHBoxLayout(headerStrip);
    strip->setContentsMargins(4, 4, 4, 4);
    auto* fields = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Fiş No :"), headerStrip));
    orderNumberEdit = new QLineEdit(headerStrip);
    orderNumberEdit->setObjectName(QStringLiteral("orderNumberEdit"));
    orderNumberEdit->setFixedSize(121, 23);
    KeyRuleFilter::install(orderNumberEdit, &UpperCaseNameKey);
    masterdata::bindToField(orderNumberEdit, masterdata::fields::orderNumber);
    // textChanged also fires for numbers set by the window, such as a new or reopened order's, so
    // the box is refitted then too; textEdited would cover typing alone.
    connect(orderNumberEdit, &QLineEdit::textChanged, this, [this] { fitOrderNumberBox(orderNumberEdit); });
    row->addWidget(orderNumberEdit);
    row->addWidget(new QLabel(QStringLiteral("Tarih :"), headerStrip));
    orderDateEdit = new QDateEdit(headerStrip);
    orderDateEdit->setObjectName(QStringLiteral("orderDateEdit"));
    orderDateEdit->setDisplayFormat(dateFormat());
    orderDateEdit->setCalendarPopup(true);
    orderDateEdit->setFixedSize(121, 23);
    row->addWidget(orderDateEdit);
    row->addWidget(new QLabel(QStringLiteral("Şubesi :"), headerStrip));
    branchCombo = new QComboBox(headerStrip);
    branchCombo->setObjectName(QStringLiteral("branchCombo"));
    branchCombo->setEditable(false);
    branchCombo->setFixedSize(193, 23);
    row->addWidget(branchCombo);
    row->addWidget(new QLabel(QStringLiteral("Sipariş Notu :"), headerStrip));
    fields->addLayout(row);
    auto* hidden = new QHBoxLayout;
    supplierLabel = new QLabel(QStringLiteral("Tedarikçi :"), headerStrip);
    supplierLabel->setObjectName(QStringLiteral("supplierLabel"));
    supplierEdit = new QLineEdit(headerStrip);
    supplierEdit->setObjectName(QStringLiteral("supplierEdit"));
    supplierEdit->setReadOnly(true);
    supplierEdit->setFixedWidth(179);
    supplierEdit->setToolTip(QStringLiteral("Tüm siparişi tek tedarikçiden sipariş vermek için seçiniz"));
    QAction* pick = supplierEdit->addAction(vt::icon(QStringLiteral("search")), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this] { supplierPickClick(); });
    cutOffTimeEdit = new QTimeEdit(headerStrip);
    cutOffTimeEdit->setObjectName(QStringLiteral("cutOffTimeEdit"));
    cutOffTimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    hidden->addWidget(supplierLabel);
    hidden->addWidget(supplierEdit);
    hidden->addWidget(cutOffTimeEdit);
    hidden->addStretch(1);
    supplierLabel->setVisible(false);
    supplierEdit->setVisible(false);
    cutOffTimeEdit->setVisible(false);
    fields->addLayout(hidden);
    fields->addStretch(1);
    strip->addLayout(fields);
    noteEdit = new QPlainTextEdit(headerStrip);
    noteEdit->setObjectName(QStringLiteral("noteEdit"));
    MemoKeyFilter::install(noteEdit, &UpperCaseNameKey);
    masterdata::bindToField(noteEdit, masterdata::fields::orderNote, false);
    strip->addWidget(noteEdit, 1);
    root->addWidget(headerStrip);

    // Body: lines at the left, department tabs at the right.
    bodySplitter = new QSplitter(Qt::Horizontal, this);
    bodySplitter->setObjectName(QStringLiteral("bodySplitter"));
    bodySplitter->setHandleWidth(11);
    bodySplitter->setChildrenCollapsible(false);
    linesPanel = new QWidget(bodySplitter);
    linesPanel->setObjectName(QStringLiteral("linesPanel"));
    auto* left = new QVBoxLayout(linesPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto* bar = new QWidget(linesPanel);
    bar->setFixedHeight(35);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(3, 3, 3, 3);
    auto barButton = [bar, barLayout](const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setFixedSize(75, 29);
        barLayout->addWidget(b);
        return b;
    };
    plusOneButton = barButton(QStringLiteral("+1"));
    plusOneButton->setObjectName(QStringLiteral("plusOneButton"));
    minusOneButton = barButton(QStringLiteral("-1"));
    minusOneButton->setObjectName(QStringLiteral("minusOneButton"));
    deleteLineButton = barButton(QStringLiteral("Satır Sil"));
    deleteLineButton->setObjectName(QStringLiteral("deleteLineButton"));
    barLayout->addStretch(1);
    left->addWidget(bar);
    // Says, without stopping the user, which lines will not reach any supplier.
    NoSupplierNotice = new QLabel(linesPanel);
    NoSupplierNotice->setObjectName(QStringLiteral("NoSupplierNotice"));
    NoSupplierNotice->setWordWrap(true);
    NoSupplierNotice->setTextFormat(Qt::PlainText);
    NoSupplierNotice->setContentsMargins(6, 4, 6, 4);
    NoSupplierNotice->setStyleSheet(QStringLiteral("QLabel { background: #ffe082; color: black; }"));
    NoSupplierNotice->hide();
    left->addWidget(NoSupplierNotice);
    // Says, without stopping the save, which products the branch already has in another order of the day.
    sameDayNotice = new QLabel(linesPanel);
    sameDayNotice->setObjectName(QStringLiteral("sameDayNotice"));
    sameDayNotice->setWordWrap(true);
    sameDayNotice->setTextFormat(Qt::PlainText);
    sameDayNotice->setContentsMargins(6, 4, 6, 4);
    sameDayNotice->setStyleSheet(QStringLiteral("QLabel { background: #bbdefb; color: black; }"));
    sameDayNotice->hide();
    left->addWidget(sameDayNotice);
    linesGrid = new DataGrid(linesPanel);
    linesGrid->setObjectName(QStringLiteral("linesGrid"));
    left->addWidget(linesGrid, 1);
    departmentPages = new DepartmentPages(bodySplitter);
    departmentPages->setObjectName(QStringLiteral("departmentPages"));
    bodySplitter->addWidget(linesPanel);
    bodySplitter->addWidget(departmentPages);
    bodySplitter->setStretchFactor(0, 1);
    root->addWidget(bodySplitter, 1);

    // The line grid.
    linesGrid->setRowSet(lineRows);
    // Shared by the cells and the sum in the footer. It shows up to 15 significant digits and no
    // trailing zeros: 3.0 becomes 3, and 2.50 becomes 2.5 with the locale's decimal sign. A line
    // without a quantity stays blank rather than showing 0.
    const auto quantity = [](const QVariant& v) {
        return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'g', 15);
    };
    linesGrid->setColumns({{f("URUNADI"), QStringLiteral("Ürün Adı"), 102, false, {}, {}, true},
                           {f("MIKTAR"), QStringLiteral("Sipariş Miktarı"), 78, false, quantity},
                           {f("BIRIM"), QStringLiteral("Ürün Birimi"), 76},
                           {f("UNVAN"), QStringLiteral("Tedarikçi"), 62},
                           {f("DURUM"), QStringLiteral("Bildirildi"), 80, true}});
    // After the grid has put its columns back to their design widths.
    connect(lineRows, &db::RowSet::reset, this, [this] { fitGridColumns(); });
    linesGrid->setFooter(f("URUNADI"), DataGrid::Summary::Count);
    linesGrid->setFooter(f("MIKTAR"), DataGrid::Summary::Sum, quantity);
    QTableView* view = linesGrid->view();
    view->setWordWrap(true);
    // Typing into the product name cell only renames the line on screen.
    view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->viewport()->installEventFilter(this);
    connect(linesGrid, &DataGrid::rowDoubleClicked, this, [this](int) { lineDoubleClick(); });

    connect(newOrderButton, &QPushButton::clicked, this, [this] { newOrderClick(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(selectOrderButton, &QPushButton::clicked, this, [this] { selectOrderClick(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeClick(); });
    connect(plusOneButton, &QPushButton::clicked, this, [this] { plusOneClick(); });
    connect(minusOneButton, &QPushButton::clicked, this, [this] { minusOneClick(); });
    connect(deleteLineButton, &QPushButton::clicked, this, [this] { deleteLineClick(); });
    connect(printerAction, &QAction::triggered, this, [this] { printerClick(); });
    connect(pdfAction, &QAction::triggered, this, [this] { pdfClick(); });
    connect(excelAction, &QAction::triggered, this, [this] { excelClick(); });
    connect(clearSupplierAction, &QAction::triggered, this, [this] { clearSupplierClick(); });
    connect(departmentPages, &QTabWidget::currentChanged, this, [this](int page) { departmentPageChanged(page); });
    connect(addSuggestedButton, &QPushButton::clicked, this, [this] { addSuggestedClick(); });
    connect(branchCombo, &QComboBox::currentIndexChanged, this, [this] { branchChanged(); });
    // The countdown is drawn from the clock each second (no statement); the
    // settings are read again once a minute (see updateCutOffNotice).
    cutOffTimer = new QTimer(this);
    cutOffTimer->setObjectName(QStringLiteral("cutOffTimer"));
    cutOffTimer->setInterval(1000);
    connect(cutOffTimer, &QTimer::timeout, this, [this] { updateCutOffNotice(false); });
}

// The date box holds no time, so the time set with the order is kept beside it. An order taken at
// 14:32 whose date is moved from the 5th to the 6th becomes the 6th at 14:32; without a valid time
// it is midnight.
QDateTime TYeniSiparis::orderDate() const
{
    return QDateTime(orderDateEdit->date(), m_orderTime.isValid() ? m_orderTime : QTime(0, 0));
}

void TYeniSiparis::setOrderDate(const QDateTime& value)
{
    m_orderTime = value.time();
    orderDateEdit->setDate(value.date());
}

// To be run once, since LoadDepartmentTabs only appends tabs. The branch list comes before
// newOrderClick because the order number is made with the branch name on screen. The kept order is
// offered last because it replaces the empty order just started.
void TYeniSiparis::FormCreate()
{
    // Shown only; each save asks the context again.
    const QTime cutOff = m_business.refresh().cutOff;
    if (cutOff.isValid())
        cutOffTimeEdit->setTime(cutOff);
    m_cutOff = cutOff;
    m_cutOffReadMinute = m_business.now().toSecsSinceEpoch() / 60;
    // Before the buttons, which show its suggestions; the line table takes its fields from it.
    loadHistory(m_login.BranchId);
    m_lines->useFields(m_history.lineFields());
    LoadDepartmentTabs();
    // Nothing is on screen yet, so newOrderClick below must find the order saved or it would ask
    // about saving it.
    m_orderSaved = true;
    m_singleSupplierId = -1;
    m_orderId = -1;
    Sorgu->setSql(QStringLiteral("SELECT ID,SUBE FROM SUBELER ORDER BY %1 ASC")
                      .arg(m_data.dialect().textOrder(QStringLiteral("SUBE"))));
    Sorgu->open();
    // Filling the box would otherwise fire branchChanged for the first branch added and read that
    // branch's history. The blocker holds to the end of the method, so choosing the login's branch
    // is silent too; loadHistory has already read that one.
    const QSignalBlocker quiet(branchCombo);
    branchCombo->clear();
    int loginBranch = -1;
    for (int i = 0; i < Sorgu->recordCount(); ++i) {
        Sorgu->setCurrentRow(i);
        branchCombo->addItem(Sorgu->text(f("SUBE")), Sorgu->integer(f("ID")));
        // The first match wins; when the login's branch is not in the table the index stays -1 and
        // the box shows no branch.
        if (Sorgu->integer(f("ID")) == m_login.BranchId && loginBranch < 0)
            loginBranch = i;
    }
    branchCombo->setCurrentIndex(loginBranch);
    if (m_login.Role != codes::RoleAdministrator) {
        branchCombo->setEnabled(false);
        orderDateEdit->setEnabled(false);
    }
    newOrderClick();
    updateCutOffNotice(false);
    OfferKeptOrder();
}

// Replaces the whole history and remembers whose it is. m_historyBranch is set after the read, so
// that a branch whose read threw is not mistaken for one already loaded. Elsewhere a negative
// m_historyBranch means that no history is there yet.
void TYeniSiparis::loadHistory(int branchId)
{
    m_history = BranchHistory::read(m_data, branchId, m_business.today());
    m_historyBranch = branchId;
    addSuggestedButton->setEnabled(!m_history.isEmpty());
}

// Refreshes the buttons already on a page in place. Empty texts matter too: they remove the former
// branch's suggestion from a product that has none here. Pages other than the current one need no
// call, because their buttons are rebuilt from m_history when their tab is opened.
void TYeniSiparis::showSuggestions(int page)
{
    for (QAbstractButton* b : productButtons(page)) {
        auto* button = qobject_cast<ProductButton*>(b);
        if (!button)
            continue;
        const std::optional<Suggestion> s = m_history.suggestion(button->property("Tag").toInt());
        button->setSuggestion(s ? s->quantityText() : QString(), s ? s->reason() : QString());
    }
}

// Does nothing when no branch is chosen, when the history already belongs to the chosen branch, or
// before the first history is loaded. Otherwise the suggestions and the same-day notice depend on
// the new branch and are both drawn again.
void TYeniSiparis::branchChanged()
{
    guarded(this, [&] {
        const QVariant id = branchCombo->currentData();
        if (!id.isValid() || id.toInt() == m_historyBranch || m_historyBranch < 0)
            return;
        loadHistory(id.toInt());
        showSuggestions(departmentPages->currentIndex());
        updateSameDayNotice();
    });
}

// Adds the suggested products with their quantities, without the keypad. Products the order
// already holds are passed over, so pressing twice does not double a quantity: with 4 suggested
// and 1 already there, at most 3 lines are added and the existing one keeps the user's quantity. A
// suggestion whose product the history cannot supply is skipped.
void TYeniSiparis::addSuggestedClick()
{
    guarded(this, [&] {
        // A line still being typed is posted first, so that the additions do not run into an open
        // edit.
        if (lineRows->isActive() && lineRows->state() != db::RowSet::State::Browse)
            m_lines->postPending();
        for (const Suggestion& s : m_history.suggestions()) {
            if (m_lines->holds(s.productId))
                continue;
            const std::optional<ProductFacts> p = m_history.product(s.productId);
            if (!p)
                continue;
            const double quantity = s.quantity;
            m_lines->addProduct(
                s.productId, [quantity] { return std::optional<double>(quantity); },
                OrderLines::Product{p->name, p->unit, p->supplierId, p->supplierTitle});
        }
    });
}

// Builds one entry for each different product, however many lines it has, naming the branch's
// other orders of the day that hold it. The ID of the order on screen is passed along so that a
// reopened order is not reported against itself.
void TYeniSiparis::updateSameDayNotice()
{
    QStringList found;
    const int product = lineRows->fieldIndex(f("URUNID"));
    const int name = lineRows->fieldIndex(f("URUNADI"));
    // Only an order of the day the history was read for.
    if (product >= 0 && name >= 0 && lineRows->isActive() && orderDate().date() == m_history.today()) {
        QList<int> seen;
        for (int r = 0; r < lineRows->recordCount(); ++r) {
            const QVariant id = lineRows->valueAt(r, product);
            if (id.isNull() || seen.contains(id.toInt()))
                continue;
            seen << id.toInt();
            const QVector<SameDayOrder> others = m_history.sameDay(id.toInt(), m_orderId);
            QStringList orders;
            for (const SameDayOrder& o : others)
                orders << QStringLiteral("Fiş No %1: %2").arg(o.number, output::SupplierQuantityText(o.quantity));
            // A product found in two other orders reads like "Süt (Fiş No A1: ...; Fiş No A2:
            // ...)". Both values go in with one arg call, so a name that contains %2 is left as it
            // is.
            if (!orders.isEmpty())
                found << QStringLiteral("%1 (%2)").arg(lineRows->valueAt(r, name).toString(),
                                                       orders.join(QStringLiteral("; ")));
        }
    }
    if (found.isEmpty()) {
        sameDayNotice->hide();
        return;
    }
    sameDayNotice->setText(QStringLiteral("ℹ Bu şubenin bugünkü başka bir siparişinde de var: %1. Aynı ürünü iki kez "
                                          "istemiyorsanız satırı silin ya da miktarını değiştirin; kayıt bundan "
                                          "etkilenmez.")
                               .arg(found.join(QStringLiteral(", "))));
    sameDayNotice->show();
}

// Runs each second from the timer but reads by the minute. The minute is seconds since the epoch
// divided by 60 in whole numbers: after a read at 10:14:05 the ticks up to 10:14:59 use the stored
// cut-off, and the one at 10:15:00 reads again. Passing true asks for a read regardless of the
// minute, though not during a save or a modal box.
void TYeniSiparis::updateCutOffNotice(bool reread)
{
    if (!BoundByCutOff(m_login.Role)) {
        setCutOffNotice({});
        return;
    }
    const QDateTime now = m_business.now();
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    // Read again at most once a minute, and never while the connection is lent
    // to a save or a modal box waits on the user.
    if ((reread || minute != m_cutOffReadMinute) && !m_saving && !QApplication::activeModalWidget()) {
        // Noted before the read, so a failing read is tried again in the next minute and not at
        // the next tick. When the read is put off for a save or a modal box the minute stays open,
        // and the first free tick catches up.
        m_cutOffReadMinute = minute;
        try {
            m_cutOff = m_business.refresh().cutOff;
        } catch (const db::DbError& e) {
            // Only a notice: the countdown goes on with the cut-off read before.
            qCWarning(lcDatabase, "Sipariş kapanış saati okunamadı: %s", qUtf8Printable(e.message()));
        }
    }
    setCutOffNotice(CutOffNoticeAt(m_login.Role, m_cutOff, now));
}

// Shows the notice in the window and passes it on through the signal. The comparison has to come
// before m_cutOffNotice is overwritten; it limits the signal to real changes although the timer
// calls this each second, so a countdown in whole minutes is sent about once a minute.
void TYeniSiparis::setCutOffNotice(const CutOffNotice& notice)
{
    const bool changed = notice.text != m_cutOffNotice.text || notice.state != m_cutOffNotice.state;
    m_cutOffNotice = notice;
    // A countdown on one line; the longer word after the cut-off may wrap.
    cutOffLabel->setWordWrap(notice.state == CutOffNotice::State::Passed);
    cutOffLabel->setText(notice.text);
    cutOffLabel->setVisible(notice.state != CutOffNotice::State::None);
    switch (notice.state) {
    case CutOffNotice::State::Ahead:
        cutOffLabel->setStyleSheet(QStringLiteral("QLabel { color: #1b5e20; font-size: 13px; padding: 2px 6px; }"));
        break;
    case CutOffNotice::State::Urgent:
        cutOffLabel->setStyleSheet(
            QStringLiteral("QLabel { background: #ffcc80; color: #b71c1c; font-size: 13px; font-weight: bold; "
                           "padding: 2px 6px; }"));
        break;
    case CutOffNotice::State::Passed:
        cutOffLabel->setStyleSheet(
            QStringLiteral("QLabel { background: #c62828; color: white; font-weight: bold; padding: 2px 6px; }"));
        break;
    case CutOffNotice::State::None:
        break;
    }
    if (changed)
        Q_EMIT cutOffNoticeChanged(notice.text, notice.urgent());
}

// The countdown runs for roles the cut-off binds, and not before FormCreate has loaded a history.
// The notice is brought up to date at once instead of a second later, with a new read if the
// minute of the last one is over.
void TYeniSiparis::showEvent(QShowEvent* event)
{
    EmbeddedWindow::showEvent(event);
    if (BoundByCutOff(m_login.Role) && m_historyBranch >= 0) {
        cutOffTimer->start();
        guarded(this, [&] { updateCutOffNotice(false); });
    }
}

void TYeniSiparis::hideEvent(QHideEvent* event)
{
    cutOffTimer->stop();
    // The status bar speaks only for an open order window.
    if (m_cutOffNotice.state != CutOffNotice::State::None)
        Q_EMIT cutOffNoticeChanged(QString(), false);
    // Forgetting the notice makes the next show count as a change, so the signal is sent again
    // even when the text is the same as before.
    m_cutOffNotice = {};
    EmbeddedWindow::hideEvent(event);
}

// Brings back an order that could not reach the server and tries to save it straight away. Its ID
// and save key come back with it, so an earlier attempt that did arrive can be recognised. The
// kept copy is not removed here: SaveOrder drops it after a successful save, so a refusal or a new
// failure leaves it for the next opening.
void TYeniSiparis::OfferKeptOrder()
{
    const std::optional<KeptOrder> kept = OrderDrafts(m_draftFolder).first(m_login.BranchId, m_login.UserName);
    if (!kept)
        return;
    const PromptButton answer = Prompts::instance().message(
        this,
        QStringLiteral("Bu bilgisayarda, sunucuya ulaşılamadığı için kaydedilemeyen bir sipariş saklanıyor "
                       "(Fiş No: %1, %2, %3 satır). Ekrana getirilip şimdi kaydedilsin mi?\n\n\"Hayır\" derseniz "
                       "sipariş saklanmaya devam eder ve sipariş ekranı açılınca yeniden sorulur.")
            .arg(kept->order.number, dateText(kept->order.date.date()))
            .arg(kept->order.lines.size()),
        titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No);
    if (answer != PromptButton::Yes)
        return;
    m_singleSupplierId = -1;
    supplierEdit->clear();
    m_orderId = kept->order.id;
    m_saveKey = kept->order.saveKey;
    orderNumberEdit->setText(kept->order.number);
    setOrderDate(kept->order.date);
    // A branch renamed or deleted since is not found by its name; the box then keeps the branch it
    // had.
    const int branch = branchCombo->findText(kept->order.branchName, Qt::MatchExactly);
    if (branch >= 0)
        branchCombo->setCurrentIndex(branch);
    noteEdit->setPlainText(kept->order.note);
    m_lines->loadKept(kept->order.lines, kept->shown);
    m_orderSaved = false;
    updateNoSupplierNotice();
    SaveOrder();
}

// Keeps what SaveOrder would have sent, read again from the controls, plus the texts shown with
// the lines, which loadKept takes back. SaveOrder has set m_saveKey by the time it calls this, and
// the key has to go into the copy. A false result means nothing was kept, with the reason in
// error.
bool TYeniSiparis::keepOnWorkstation(QString* error)
{
    KeptOrder kept;
    kept.order.id = m_orderId;
    kept.order.saveKey = m_saveKey;
    kept.order.number = orderNumberEdit->text();
    kept.order.date = orderDate();
    kept.order.branchName = branchCombo->currentText();
    kept.order.note = noteEdit->toPlainText();
    kept.order.savedBy = m_login.UserName;
    kept.order.lines = m_lines->drafts();
    kept.shown = m_lines->shown();
    // The login's branch and user, not the branch chosen in the box: OfferKeptOrder looks copies
    // up by these two.
    kept.branchId = m_login.BranchId;
    kept.userName = m_login.UserName;
    return OrderDrafts(m_draftFolder).keep(kept, error);
}

void TYeniSiparis::resizeEvent(QResizeEvent* event)
{
    EmbeddedWindow::resizeEvent(event);
    FormResize();
}

// Gives the product tabs half the window less 20 pixels and the lines the rest. At a width of 825
// the tabs get 825 / 2 - 20 = 392, and of the 814 left beside the 11-pixel handle the lines get
// 422. A handle moved by the user goes back to this split at the next resize.
void TYeniSiparis::FormResize()
{
    const int pages = qMax(0, width() / 2 - 20);
    const int total = bodySplitter->width() - bodySplitter->handleWidth();
    bodySplitter->setSizes({qMax(0, total - pages), pages});
}

// Averages each channel with a random one. From a white base a channel lies between (0 + 255) / 2
// = 127 and 255, so the tabs come out in light tones.
QColor TYeniSiparis::RandomTabColor(const QColor& base, QRandomGenerator& random)
{
    const auto mix = [&random](int channel) { return (int(random.bounded(256)) + channel) / 2; };
    return QColor(mix(base.red()), mix(base.green()), mix(base.blue()));
}

QRect TYeniSiparis::departmentTabRect(int page) const
{
    return static_cast<DepartmentPages*>(departmentPages)->colouredTabBar()->rowTabRect(page);
}

QColor TYeniSiparis::tabColor(int page) const
{
    return departmentPages->tabBar()->tabData(page).value<QColor>();
}

void TYeniSiparis::LoadDepartmentTabs()
{
    urungrup->close();
    urungrup->open();
    // Adding the first tab makes it current, which would load its buttons from the signal; the
    // block leaves that to the explicit call below, once the tabs are complete.
    const QSignalBlocker block(departmentPages);
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 0; i < urungrup->recordCount(); ++i) {
        urungrup->setCurrentRow(i);
        auto* page = new QWidget;
        const int index = departmentPages->addTab(page, urungrup->text(f("ADI")));
        departmentPages->tabBar()->setTabData(index, RandomTabColor(Qt::white, *random));
    }
    if (departmentPages->count() > 0) {
        departmentPages->setCurrentIndex(0);
        LoadProductButtons(0);
    }
}

// Rebuilds a page from the product table when its tab is opened, so changes made to products
// meanwhile show up. The page is hidden while its old widgets are replaced. An index without a
// page, such as -1, does nothing.
void TYeniSiparis::LoadProductButtons(int pageIndex)
{
    QWidget* page = departmentPages->widget(pageIndex);
    if (!page)
        return;
    page->hide();
    // Deleting the direct children takes the scroll area and the buttons inside it along. The old
    // layout is not a widget and goes separately; while it is there, the page would refuse a new
    // one.
    qDeleteAll(page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete page->layout();
    urunler->close();
    // The tab's text doubles as the key for the department, so a tab must show the name exactly as
    // stored.
    urunler->setParam(f("D"), departmentPages->tabText(pageIndex));
    urunler->open();

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* flow = new QWidget;
    QPalette palette = flow->palette();
    palette.setColor(QPalette::Window,
                     tabColor(pageIndex).isValid() ? tabColor(pageIndex) : palette.color(QPalette::Window));
    flow->setPalette(palette);
    flow->setAutoFillBackground(true);
    auto* flowLayout = new FlowLayout(flow);
    for (int i = 0; i < urunler->recordCount(); ++i) {
        urunler->setCurrentRow(i);
        auto* button = new ProductButton(urunler->text(f("ADI")), urunler->integer(f("ID")), flow);
        // A press adds its line from these, without a statement of its own.
        button->setProperty("URUNADI", urunler->value(f("ADI")));
        button->setProperty("BIRIM", urunler->value(f("BIRIM")));
        button->setProperty("TED_ID", urunler->value(f("TED_ID")));
        button->setProperty("TEDARIKCISI", urunler->value(f("TEDARIKCISI")));
        if (const std::optional<Suggestion> s = m_history.suggestion(urunler->integer(f("ID"))))
            button->setSuggestion(s->quantityText(), s->reason());
        connect(button, &QPushButton::clicked, this,
                [this, button] { guarded(this, [&] { AddProductLine(button); }); });
        flowLayout->addWidget(button);
    }
    scroll->setWidget(flow);
    pageLayout->addWidget(scroll);
    page->show();
}

// Searches the page at all depths, since the buttons sit inside the scroll area, and keeps those
// carrying a Tag property, the product's ID. A page not opened yet gives an empty list.
QList<QAbstractButton*> TYeniSiparis::productButtons(int page) const
{
    QList<QAbstractButton*> out;
    if (QWidget* w = departmentPages->widget(page)) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->property("Tag").isValid())
                out << b;
        }
    }
    return out;
}

void TYeniSiparis::departmentPageChanged(int page)
{
    guarded(this, [&] { LoadProductButtons(page); });
}

bool TYeniSiparis::hasLine() const
{
    return m_lines->hasLine();
}

// Turns a press on a product button into a line: the Tag gives the product, the other properties
// its name, unit and supplier. The keypad is not opened here but through the function passed to
// addProduct, with the history's suggestion when there is one; an empty answer stands for no
// quantity given.
void TYeniSiparis::AddProductLine(QObject* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button || !button->property("Tag").isValid())
        return;
    // Takes effect on the ways out from here on, errors included. With the focus on the bar, a
    // later press of the space key does not press the same product again.
    const auto focusBar = qScopeGuard([this] { topBar->setFocus(); });
    std::optional<OrderLines::Product> known;
    if (button->property("URUNADI").isValid())
        known = OrderLines::Product{button->property("URUNADI"), button->property("BIRIM"), button->property("TED_ID"),
                                    button->property("TEDARIKCISI")};
    std::optional<KeypadSuggestion> offer;
    if (const std::optional<Suggestion> s = m_history.suggestion(button->property("Tag").toInt()))
        offer = KeypadSuggestion{s->quantity, s->reason()};
    m_lines->addProduct(
        button->property("Tag").toInt(), [this, offer] { return AskQuantity(this, 0, true, offer); }, known);
}

// Whether one supplier holds for the whole order is told by the supplier box, not by
// m_singleSupplierId. With the box empty, the picked rows go in without a supplier to override
// theirs.
void TYeniSiparis::AddPickedProducts(const QList<masterdata::PickedProduct>& rows)
{
    std::optional<masterdata::PickedSupplier> single;
    if (!supplierEdit->text().isEmpty())
        single = masterdata::PickedSupplier{m_singleSupplierId, supplierEdit->text()};
    m_lines->addPicked(rows, single);
}

void TYeniSiparis::productNameButtonClick()
{
    guarded(this, [&] {
        const auto picked = masterdata::PickProducts(this, m_data);
        if (picked)
            AddPickedProducts(*picked);
    });
}

// Records the supplier for products picked later and also redirects the lines already there;
// clearSupplierClick takes back both.
void TYeniSiparis::ApplySingleSupplier(int supplierId, const QString& name)
{
    m_singleSupplierId = supplierId;
    supplierEdit->setText(name);
    m_lines->applySingleSupplier({supplierId, name});
}

void TYeniSiparis::supplierPickClick()
{
    guarded(this, [&] {
        const PromptButton answer = Prompts::instance().message(
            this,
            QStringLiteral("Bu işlem siparişteki tüm ürünleri tek tedarikçiye yönlendirecektir. Onaylıyor musunuz?"),
            titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer != PromptButton::Yes)
            return;
        const auto supplier = masterdata::PickSupplier(this, m_data);
        if (supplier)
            ApplySingleSupplier(supplier->id, supplier->title);
    });
}

void TYeniSiparis::clearSupplierClick()
{
    guarded(this, [&] {
        const PromptButton answer = Prompts::instance().message(
            this,
            QStringLiteral("Siparişteki tüm ürünler kendi tedarikçilerine yönlendirilecektir. Onaylıyor musunuz?"),
            titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer != PromptButton::Yes)
            return;
        m_singleSupplierId = -1;
        supplierEdit->clear();
        m_lines->revertSuppliers();
        Prompts::instance().information(this, QStringLiteral("İşlem başarıyla tamamlandı"), titles::success);
    });
}

// Columns share the grid's width in proportion to their design widths.
void TYeniSiparis::fitGridColumns()
{
    // The design widths add up to 398. In a viewport of 796 pixels each column doubles, to 204,
    // 156, 152, 124 and 160, unless its caption needs more. The names have to match those given to
    // setColumns in buildUi.
    static const QList<QPair<const char*, int>> designWidths{{"URUNADI", 102},
                                                             {"MIKTAR", 78},
                                                             {"BIRIM", 76},
                                                             {"UNVAN", 62},
                                                             {"DURUM", 80}};
    if (lineRows->fieldCount() == 0)
        return;
    int total = 0;
    for (const auto& column : designWidths)
        total += column.second;
    const int available = linesGrid->view()->viewport()->width();
    QHeaderView* header = linesGrid->view()->horizontalHeader();
    for (const auto& column : designWidths) {
        const int index = lineRows->fieldIndex(f(column.first));
        // The share never cuts the caption; a narrow window scrolls instead.
        if (index >= 0)
            header->resizeSection(index, qMax(header->sectionSizeHint(index), available * column.second / total));
    }
}

// Handles both events before the view sees them and passes them on, so the view's own handling
// goes on as usual. The resize matters beyond window changes: a vertical scroll bar that appears
// narrows the viewport too. A press may start the first line, which then exists when the view
// works out what was clicked.
bool TYeniSiparis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == linesGrid->view()->viewport() && event->type() == QEvent::Resize)
        fitGridColumns();
    if (watched == linesGrid->view()->viewport() && event->type() == QEvent::MouseButtonPress)
        linesGridMouseDown();
    return EmbeddedWindow::eventFilter(watched, event);
}

void TYeniSiparis::linesGridMouseDown()
{
    guarded(this, [&] { m_lines->startLineWhenEmpty(); });
}

// The keypad opens with the line's present quantity; leaving it without an answer keeps that
// quantity.
void TYeniSiparis::lineDoubleClick()
{
    guarded(this, [&] {
        if (!m_lines->hasCurrentLine())
            return;
        const std::optional<double> quantity = AskQuantity(this, m_lines->currentQuantity(), false);
        if (quantity)
            m_lines->setQuantity(*quantity);
    });
}

void TYeniSiparis::plusOneClick()
{
    guarded(this, [&] { m_lines->increment(); });
}

void TYeniSiparis::minusOneClick()
{
    guarded(this, [&] { m_lines->decrement(); });
}

void TYeniSiparis::deleteLineClick()
{
    guarded(this, [&] { m_lines->removeCurrent(); });
}

// The orders:: prefix is needed: without it the call would find this method itself. The number
// takes the login's branch ID but the name of the branch on screen, so the branch box has to be
// filled before.
QString TYeniSiparis::NextOrderNumber()
{
    return orders::NextOrderNumber(m_data, m_login.BranchId, branchCombo->currentText(), m_login.UserName);
}

void TYeniSiparis::emptyLineTable()
{
    m_lines->startEmpty();
    // Installed once, and not before the table has its fields, because the column is found by
    // field name. The view does not own a delegate set for a column; making it the view's child is
    // what frees it.
    if (!m_nameCellReady) {
        linesGrid->view()->setItemDelegateForColumn(
            lineRows->fieldIndex(f("URUNADI")),
            new ButtonCellDelegate([this] { productNameButtonClick(); }, linesGrid->view()));
        m_nameCellReady = true;
    }
    updateNoSupplierNotice();
    fitGridColumns();
}

// Returns an empty list as long as the table lacks one of the three fields. A line with no product
// yet is passed over, so it raises no warning.
QStringList TYeniSiparis::linesWithoutSupplier() const
{
    QStringList products;
    const int product = lineRows->fieldIndex(f("URUNID"));
    const int title = lineRows->fieldIndex(f("UNVAN"));
    const int name = lineRows->fieldIndex(f("URUNADI"));
    if (product < 0 || title < 0 || name < 0)
        return products;
    // The supplier's title is read with the line: none means no supplier, or one deleted since.
    for (int r = 0; r < lineRows->recordCount(); ++r) {
        if (!lineRows->valueAt(r, product).isNull() && lineRows->valueAt(r, title).toString().trimmed().isEmpty())
            products << lineRows->valueAt(r, name).toString();
    }
    return products;
}

void TYeniSiparis::updateNoSupplierNotice()
{
    const QStringList products = linesWithoutSupplier();
    if (products.isEmpty()) {
        NoSupplierNotice->hide();
        return;
    }
    NoSupplierNotice->setText(
        products.size() == 1
            ? QStringLiteral("⚠ %1 ürününün tedarikçisi yok. Bu satır, ürün kartında tedarikçi seçilene kadar "
                             "tedarikçiye iletilmez.")
                  .arg(products.first())
            : QStringLiteral("⚠ Şu ürünlerin tedarikçisi yok: %1. Bu satırlar, ürün kartında tedarikçi seçilene "
                             "kadar tedarikçiye iletilmez.")
                  .arg(products.join(QStringLiteral(", "))));
    NoSupplierNotice->show();
}

// Resets the order's identity along with its fields. Clearing the save key is essential: with the
// former key, the new order could be taken for the one already stored under it. m_orderSaved is
// false from the start, so newOrderClick asks even before a line is entered, while closeClick also
// looks at hasLine.
void TYeniSiparis::startNewOrder()
{
    m_saveKey.clear();
    m_singleSupplierId = -1;
    m_orderId = -1;
    m_orderSaved = false;
    setOrderDate(now());
    orderNumberEdit->setText(NextOrderNumber());
    noteEdit->clear();
    supplierEdit->clear();
    emptyLineTable();
}

// False means stay: the user cancelled or closed the box. An error thrown by SaveOrder passes
// through to the caller's guard, so the step that would clear the screen is not reached.
bool TYeniSiparis::askSaveUnsaved()
{
    const PromptButton answer =
        Prompts::instance().message(this, unsavedQuestion, unsavedTitle, PromptIcon::Question,
                                    PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
    if (answer == PromptButton::Cancel || answer == PromptButton::None)
        return false;
    if (answer == PromptButton::Yes)
        SaveOrder();
    return true;
}

void TYeniSiparis::newOrderClick()
{
    guarded(this, [&] {
        if (!m_orderSaved && !askSaveUnsaved())
            return;
        startNewOrder();
    });
}

void TYeniSiparis::saveClick()
{
    guarded(this, [&] { SaveOrder(); });
}

void TYeniSiparis::selectOrderClick()
{
    guarded(this, [&] { SelectStoredOrder(*this, m_login); });
}

void TYeniSiparis::closeClick()
{
    guarded(this, [&] {
        if (!m_orderSaved && hasLine() && !askSaveUnsaved())
            return;
        Kapat();
    });
}

// Checks the fields, gathers the order, stores it and acts on the result. When the connection is
// lost on both attempts it keeps a copy on the workstation, tells the user and returns; other
// database errors are thrown to the caller. m_orderSaved is set in the Saved case alone.
void TYeniSiparis::SaveOrder()
{
    if (!masterdata::checkField(this, masterdata::fields::orderNumber, orderNumberEdit->text())
        || !masterdata::checkField(this, masterdata::fields::orderNote, noteEdit->toPlainText()))
        return;
    // Puts an edit still open into the table first, so that the draft below holds the line as the
    // user sees it.
    if (lineRows->isActive() && lineRows->state() != db::RowSet::State::Browse)
        m_lines->postPending();
    OrderDraft order;
    order.id = m_orderId;
    order.number = orderNumberEdit->text();
    order.date = orderDate();
    order.branchName = branchCombo->currentText();
    order.note = noteEdit->toPlainText();
    order.savedBy = m_login.UserName;
    order.lines = m_lines->drafts();
    // Handed to the store, which decides whether the question comes up. Closing the box without an
    // answer counts as Cancel.
    const auto askResend = [this] {
        const PromptButton answer = Prompts::instance().message(
            this,
            QStringLiteral("Düzeltilen fiş içinde tedarikçiye bildirilmiş ürünler mevcut. Bunları tekrar bildirmek "
                           "ister misiniz?"),
            QStringLiteral("Bildirim"), PromptIcon::Question,
            PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Yes)
            return ResendAnswer::Yes;
        if (answer == PromptButton::No)
            return ResendAnswer::No;
        return ResendAnswer::Cancel;
    };
    // Made once for the order and sent with every attempt to store it: a save
    // repeated after its answer was lost finds the order instead of storing it
    // again (also after the program was closed, from the kept copy).
    if (m_saveKey.isEmpty())
        m_saveKey = NewSaveKey();
    order.saveKey = m_saveKey;
    SaveResult result;
    // Keeps updateCutOffNotice from using the connection while it is lent to the background save,
    // since the timer may go on ticking during that time. The guard clears the flag on return and
    // on exceptions alike.
    m_saving = true;
    const auto notSaving = qScopeGuard([this] { m_saving = false; });
    // One attempt, used twice below. Each attempt reads the cut-off anew; roles it does not bind
    // get an invalid time, which stands for none.
    const auto store = [&] {
        try {
            // The cut-off as it stands now, not as it was when the window
            // opened: one changed in "Ayarlar" since (on any workstation) applies.
            const QTime cutOff = BoundByCutOff(m_login.Role) ? m_business.refresh().cutOff : QTime();
            result = StoreOrderInBackground(window(), m_data, order, m_login.Role, cutOff, askResend);
        } catch (const db::DbError& e) {
            if (!e.isBusy())
                throw;
            // Nothing was written. Told like every database error, which also stops
            // "Yeni", "Kapat" and "Seç" from going on: the order stays on screen.
            throw db::DbError(e.message(), SaveBusyCause(m_data.dialect()));
        }
    };
    // When the first attempt loses its link and the second goes through, the user sees just the
    // result of the second. If the second fails for another reason than the link, that error is
    // the one reported. A cancelled first attempt is not tried again.
    try {
        store();
    } catch (const db::DbError& lost) {
        if (!lost.isConnectionLost() || lost.isCancelled())
            throw;
        // The link broke: once more on a new connection. When the first
        // attempt reached the server its order is found under the save key.
        try {
            store();
        } catch (const db::DbError& again) {
            if (!again.isConnectionLost())
                throw;
            // The kept copy and m_saveKey hold the same key, so a new try from the screen or from
            // the copy can be matched with an attempt that did arrive.
            QString error;
            const bool kept = keepOnWorkstation(&error);
            QString text = kept
                ? QStringLiteral("Sunucuya ulaşılamadığı için sipariş kaydedilemedi. Sipariş ekranda duruyor ve bu "
                                 "bilgisayarda kaydedilmemiş sipariş olarak saklandı. Bağlantı düzelince \"Kaydet\" "
                                 "düğmesine yeniden basın; program kapansa da sipariş ekranı bir sonraki açılışta bu "
                                 "siparişi kaydetmeyi önerir.")
                : QStringLiteral("Sunucuya ulaşılamadığı için sipariş kaydedilemedi ve bu bilgisayarda da "
                                 "saklanamadı (%1). Sipariş ekranda duruyor; ekranı kapatmadan bağlantı düzelince "
                                 "\"Kaydet\" düğmesine yeniden basın.")
                      .arg(error);
            // Either attempt counts: the second may have failed before sending anything while the
            // first had already been sent.
            if (lost.outcomeUnknown() || again.outcomeUnknown())
                text += QStringLiteral("\n\nSon deneme sunucuya ulaşmış olabilir; yeniden kaydettiğinizde program "
                                       "bunu denetler ve sipariş iki kez kaydedilmez.");
            qCWarning(lcDatabase, "Sipariş sunucuya kaydedilemedi (%s): %s",
                      kept ? "bilgisayarda saklandı" : "saklanamadı", qUtf8Printable(again.message()));
            Prompts::instance().warning(this, text, titles::warning);
            return;
        }
    }
    // The refusals leave the ID, the save key and the lines untouched, so the user can correct the
    // order and save again. NoLines and Cancelled end without a message from here.
    switch (result.status) {
    case SaveStatus::CutOffPassed:
        Prompts::instance().message(this,
                                    QStringLiteral("Sipariş saatinden sonra işlem yapılamaz. Lütfen şube müdürü ya da "
                                                   "satınalma yöneticisi ile iletişime geçiniz."),
                                    titles::noPermission, PromptIcon::Error, PromptButton::Ok);
        break;
    case SaveStatus::NumberInUse:
        Prompts::instance().warning(
            this, QStringLiteral("Sipariş numarası başka işlemde kullanışmış. Lütfen Değiştiriniz."), titles::warning);
        break;
    case SaveStatus::Saved:
        // From now on a save carries this ID and means the stored order, and the print actions
        // have an order to show. m_saveKey stays for later saves until another order comes on
        // screen.
        m_orderId = result.orderId;
        m_orderSaved = true;
        OrderDrafts(m_draftFolder).forget(m_saveKey);
        updateSameDayNotice();
        Prompts::instance().information(this, QStringLiteral("Sipariş başarıyla kaydedildi."), titles::success);
        break;
    case SaveStatus::NoLines:
    case SaveStatus::Cancelled:
        break;
    }
}

// This and the two actions below work from the stored order's ID; unsaved changes on screen are
// not handed to them.
void TYeniSiparis::printerClick()
{
    guarded(this, [&] { PrintOrderSheet(this, m_data, m_orderId); });
}

void TYeniSiparis::pdfClick()
{
    guarded(this, [&] { SaveOrderSheetPdf(this, m_data, m_orderId); });
}

void TYeniSiparis::excelClick()
{
    guarded(this, [&] { SaveOrderSheetExcel(this, m_data, m_orderId); });
}

// Brings a stored order on screen, for editing or as the pattern of a new one. The question about
// unsaved work comes first because SaveOrder still needs the fields, ID and save key of the order
// now shown. chosen has to stay open throughout, as its fields are read after that question.
void TYeniSiparis::ShowStoredOrder(const db::Query& chosen, bool repeat)
{
    if (lineRows->isActive() && lineRows->recordCount() > 0 && !m_orderSaved) {
        const PromptButton answer = Prompts::instance().message(
            this, QStringLiteral("Ekrandaki işlem kayıt edilmemiş. Kayıt etmek ister misiniz?"), titles::confirm,
            PromptIcon::None, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel || answer == PromptButton::None)
            return;
        if (answer == PromptButton::Yes)
            SaveOrder();
    }

    const int orderId = chosen.integer(QStringLiteral("ID"));
    // Another order comes on screen: the next save makes its own key.
    m_saveKey.clear();
    if (repeat) {
        // A repeat is a new order for the branch on screen; branch and note stay.
        m_orderSaved = false;
        m_orderId = -1;
        m_singleSupplierId = -1;
        setOrderDate(now());
        orderNumberEdit->setText(NextOrderNumber());
    } else {
        // Set before the lines load, so that a notice raised by loading already leaves this order
        // out.
        m_orderId = orderId;
        orderNumberEdit->setText(chosen.text(QStringLiteral("SIPARISNO")));
        setOrderDate(SqlDialect::readDateTime(chosen.value(QStringLiteral("TARIH"))));
        // Choosing another branch here fires branchChanged, which reads that branch's history. A
        // name no longer in the list gives -1: the box shows no branch and the history stays as it
        // was.
        branchCombo->setCurrentIndex(branchCombo->findText(chosen.text(QStringLiteral("SUBE")), Qt::MatchExactly));
        noteEdit->setPlainText(chosen.text(QStringLiteral("NOTLAR")));
    }
    // The lines come from the chosen order in both cases, even though m_orderId is -1 for a
    // repeat.
    m_lines->loadOrder(orderId, repeat);
    // Loading lines is no change of an opened order; a repeat is unsaved until stored.
    m_orderSaved = !repeat;
    updateSameDayNotice();
}

} // namespace vt::orders
