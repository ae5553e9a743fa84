#include "orders/FYeniSiparis.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "db/DateText.h"
#include "db/MemTable.h"
#include "db/Query.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "ui/MiktarForm.h"
#include "orders/OrderDrafts.h"
#include "orders/OrderLines.h"
#include "orders/OrderSaving.h"
#include "orders/OrderSelection.h"
#include "orders/OrderSheet.h"
#include "orders/OrderSheetOutput.h"
#include "orders/SaveInBackground.h"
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
    const int needed = edit->style()
                           ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->height()), edit)
                           .width();
    edit->setFixedWidth(qBound(designWidth, needed, widest));
    // A number put in by the window (not typed) that is longer even than that shows its start.
    if (!edit->isModified())
        edit->setCursorPosition(0);
}

} // namespace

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
    urunler = new db::Query(m_data,
                            QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCISI "
                                           "FROM URUNLER WHERE DEPARTMAN=:D ORDER BY %1 ASC")
                                .arg(dialect.textOrder(QStringLiteral("ADI"))),
                            this);
    Sorgu = new db::Query(m_data, this);
    m_lines = new OrderLines(m_data, this);
    DxHar = &m_lines->table();
    connect(m_lines, &OrderLines::changed, this, [this] {
        m_orderSaved = false;
        updateNoSupplierNotice();
    });
    buildUi();
}

TYeniSiparis::~TYeniSiparis() = default;

void TYeniSiparis::buildUi()
{
    resize(825, 456);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top bar.
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(44);
    Panel1->setFocusPolicy(Qt::ClickFocus);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(3, 3, 3, 3);
    auto topButton = [this, top](const QString& caption, const QString& picture, int width = 91) {
        auto* b = new QPushButton(vt::icon(picture), caption, Panel1);
        b->setFixedSize(width, 38);
        b->setIconSize(QSize(32, 32));
        top->addWidget(b);
        return b;
    };
    cxButton1 = topButton(QStringLiteral("Yeni"), QStringLiteral("new"));
    cxButton2 = topButton(QStringLiteral("Kaydet"), QStringLiteral("save"));
    cxButton3 = topButton(QStringLiteral("Seç"), QStringLiteral("open"));
    cxButton4 = topButton(QStringLiteral("Yazdır"), QStringLiteral("print"));
    cxButton6 = topButton(QStringLiteral("Gelişmiş"), QStringLiteral("details"), 106);
    top->addStretch(1);
    cxButton5 = topButton(QStringLiteral("Kapat"), QStringLiteral("close"));

    PopupMenu1 = new QMenu(this);
    Y1 = PopupMenu1->addAction(vt::icon(QStringLiteral("print")), QStringLiteral("Yazıcı"));
    P1 = PopupMenu1->addAction(vt::icon(QStringLiteral("pdf")), QStringLiteral("Pdf Yazdır"));
    E1 = PopupMenu1->addAction(vt::icon(QStringLiteral("excel")), QStringLiteral("Excel Yazdır"));
    cxButton4->setMenu(PopupMenu1);
    PopupMenu2 = new QMenu(this);
    T1 = PopupMenu2->addAction(QStringLiteral("Tedarikçi Seçimini İptal Et"));
    cxButton6->setMenu(PopupMenu2);
    cxButton6->setVisible(false);
    root->addWidget(Panel1);

    // Header strip.
    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(68);
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(4, 4, 4, 4);
    auto* fields = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Fiş No :"), Panel2));
    cxTextEdit1 = new QLineEdit(Panel2);
    cxTextEdit1->setFixedSize(121, 23);
    KeyRuleFilter::install(cxTextEdit1, &UpperCaseNameKey);
    masterdata::bindToField(cxTextEdit1, masterdata::fields::orderNumber);
    connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] { fitOrderNumberBox(cxTextEdit1); });
    row->addWidget(cxTextEdit1);
    row->addWidget(new QLabel(QStringLiteral("Tarih :"), Panel2));
    cxDateEdit1 = new QDateEdit(Panel2);
    cxDateEdit1->setDisplayFormat(dateFormat());
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setFixedSize(121, 23);
    row->addWidget(cxDateEdit1);
    row->addWidget(new QLabel(QStringLiteral("Şubesi :"), Panel2));
    cxComboBox1 = new QComboBox(Panel2);
    cxComboBox1->setEditable(false);
    cxComboBox1->setFixedSize(193, 23);
    row->addWidget(cxComboBox1);
    row->addWidget(new QLabel(QStringLiteral("Sipariş Notu :"), Panel2));
    fields->addLayout(row);
    auto* hidden = new QHBoxLayout;
    cxLabelTedarikci = new QLabel(QStringLiteral("Tedarikçi :"), Panel2);
    cxButtonEdit1 = new QLineEdit(Panel2);
    cxButtonEdit1->setReadOnly(true);
    cxButtonEdit1->setFixedWidth(179);
    cxButtonEdit1->setToolTip(QStringLiteral("Tüm siparişi tek tedarikçiden sipariş vermek için seçiniz"));
    QAction* pick = cxButtonEdit1->addAction(vt::icon(QStringLiteral("search")), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this] { cxButtonEdit1PropertiesButtonClick(); });
    cxDBTimeEdit1 = new QTimeEdit(Panel2);
    cxDBTimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    hidden->addWidget(cxLabelTedarikci);
    hidden->addWidget(cxButtonEdit1);
    hidden->addWidget(cxDBTimeEdit1);
    hidden->addStretch(1);
    cxLabelTedarikci->setVisible(false);
    cxButtonEdit1->setVisible(false);
    cxDBTimeEdit1->setVisible(false);
    fields->addLayout(hidden);
    fields->addStretch(1);
    strip->addLayout(fields);
    cxMemo1 = new QPlainTextEdit(Panel2);
    MemoKeyFilter::install(cxMemo1, &UpperCaseNameKey);
    masterdata::bindToField(cxMemo1, masterdata::fields::orderNote, false);
    strip->addWidget(cxMemo1, 1);
    root->addWidget(Panel2);

    // Body: lines at the left, department tabs at the right.
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setHandleWidth(11);
    cxSplitter1->setChildrenCollapsible(false);
    Panel3 = new QWidget(cxSplitter1);
    auto* left = new QVBoxLayout(Panel3);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto* bar = new QWidget(Panel3);
    bar->setFixedHeight(35);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(3, 3, 3, 3);
    auto barButton = [bar, barLayout](const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setFixedSize(75, 29);
        barLayout->addWidget(b);
        return b;
    };
    cxButton7 = barButton(QStringLiteral("+1"));
    cxButton8 = barButton(QStringLiteral("-1"));
    cxButton9 = barButton(QStringLiteral("Satır Sil"));
    barLayout->addStretch(1);
    left->addWidget(bar);
    // Says, without stopping the user, which lines will not reach any supplier.
    NoSupplierNotice = new QLabel(Panel3);
    NoSupplierNotice->setWordWrap(true);
    NoSupplierNotice->setTextFormat(Qt::PlainText);
    NoSupplierNotice->setContentsMargins(6, 4, 6, 4);
    NoSupplierNotice->setStyleSheet(QStringLiteral("QLabel { background: #ffe082; color: black; }"));
    NoSupplierNotice->hide();
    left->addWidget(NoSupplierNotice);
    cxGrid1 = new DataGrid(Panel3);
    left->addWidget(cxGrid1, 1);
    cxPageControl1 = new DepartmentPages(cxSplitter1);
    cxSplitter1->addWidget(Panel3);
    cxSplitter1->addWidget(cxPageControl1);
    cxSplitter1->setStretchFactor(0, 1);
    root->addWidget(cxSplitter1, 1);

    // The line grid.
    cxGrid1->setRowSet(DxHar);
    const auto quantity = [](const QVariant& v) {
        return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'g', 15);
    };
    cxGrid1->setColumns({{f("URUNADI"), QStringLiteral("Ürün Adı"), 102, false, {}, {}, true},
                         {f("MIKTAR"), QStringLiteral("Sipariş Miktarı"), 78, false, quantity},
                         {f("BIRIM"), QStringLiteral("Ürün Birimi"), 76},
                         {f("UNVAN"), QStringLiteral("Tedarikçi"), 62},
                         {f("DURUM"), QStringLiteral("Bildirildi"), 80, true}});
    // After the grid has put its columns back to their design widths.
    connect(DxHar, &db::RowSet::reset, this, [this] { fitGridColumns(); });
    cxGrid1->setFooter(f("URUNADI"), DataGrid::Summary::Count);
    cxGrid1->setFooter(f("MIKTAR"), DataGrid::Summary::Sum, quantity);
    QTableView* view = cxGrid1->view();
    view->setWordWrap(true);
    // Typing into the product name cell only renames the line on screen.
    view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->viewport()->installEventFilter(this);
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { cxGrid1DBTableView1CellDblClick(); });

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cxButton5, &QPushButton::clicked, this, [this] { cxButton5Click(); });
    connect(cxButton7, &QPushButton::clicked, this, [this] { cxButton7Click(); });
    connect(cxButton8, &QPushButton::clicked, this, [this] { cxButton8Click(); });
    connect(cxButton9, &QPushButton::clicked, this, [this] { cxButton9Click(); });
    connect(Y1, &QAction::triggered, this, [this] { Y1Click(); });
    connect(P1, &QAction::triggered, this, [this] { P1Click(); });
    connect(E1, &QAction::triggered, this, [this] { E1Click(); });
    connect(T1, &QAction::triggered, this, [this] { T1Click(); });
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) { cxPageControl1Change(page); });

    // The names the order entry window's documents use.
    const QList<QPair<QObject*, const char*>> names{
        {Panel1, "Panel1"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}, {cxButton3, "cxButton3"},
        {cxButton4, "cxButton4"}, {cxButton5, "cxButton5"}, {cxButton6, "cxButton6"}, {PopupMenu1, "PopupMenu1"},
        {Y1, "Y1"}, {P1, "P1"}, {E1, "E1"}, {PopupMenu2, "PopupMenu2"}, {T1, "T1"}, {Panel2, "Panel2"},
        {cxTextEdit1, "cxTextEdit1"}, {cxDateEdit1, "cxDateEdit1"}, {cxComboBox1, "cxComboBox1"},
        {cxMemo1, "cxMemo1"}, {cxDBTimeEdit1, "cxDBTimeEdit1"}, {cxLabelTedarikci, "cxLabelTedarikci"},
        {cxButtonEdit1, "cxButtonEdit1"}, {Panel3, "Panel3"}, {NoSupplierNotice, "NoSupplierNotice"}, {cxButton7, "cxButton7"}, {cxButton8, "cxButton8"},
        {cxButton9, "cxButton9"}, {cxGrid1, "cxGrid1"}, {cxSplitter1, "cxSplitter1"},
        {cxPageControl1, "cxPageControl1"}, {urungrup, "urungrup"}, {urunler, "urunler"},
        {Sorgu, "Sorgu"}, {DxHar, "DxHar"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

QDateTime TYeniSiparis::orderDate() const
{
    return QDateTime(cxDateEdit1->date(), m_orderTime.isValid() ? m_orderTime : QTime(0, 0));
}

void TYeniSiparis::setOrderDate(const QDateTime& value)
{
    m_orderTime = value.time();
    cxDateEdit1->setDate(value.date());
}

void TYeniSiparis::FormCreate()
{
    // Shown only; each save asks the context again.
    const QTime cutOff = m_business.refresh().cutOff;
    if (cutOff.isValid())
        cxDBTimeEdit1->setTime(cutOff);
    LoadDepartmentTabs();
    m_orderSaved = true;
    m_singleSupplierId = -1;
    m_orderId = -1;
    Sorgu->setSql(QStringLiteral("SELECT ID,SUBE FROM SUBELER ORDER BY %1 ASC")
                      .arg(m_data.dialect().textOrder(QStringLiteral("SUBE"))));
    Sorgu->open();
    cxComboBox1->clear();
    int loginBranch = -1;
    for (int i = 0; i < Sorgu->recordCount(); ++i) {
        Sorgu->setCurrentRow(i);
        cxComboBox1->addItem(Sorgu->text(f("SUBE")));
        if (Sorgu->integer(f("ID")) == m_login.BranchId && loginBranch < 0)
            loginBranch = i;
    }
    cxComboBox1->setCurrentIndex(loginBranch);
    if (m_login.Role != codes::RoleAdministrator) {
        cxComboBox1->setEnabled(false);
        cxDateEdit1->setEnabled(false);
    }
    cxButton1Click();
    OfferKeptOrder();
}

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
    cxButtonEdit1->clear();
    m_orderId = kept->order.id;
    m_saveKey = kept->order.saveKey;
    cxTextEdit1->setText(kept->order.number);
    setOrderDate(kept->order.date);
    const int branch = cxComboBox1->findText(kept->order.branchName, Qt::MatchExactly);
    if (branch >= 0)
        cxComboBox1->setCurrentIndex(branch);
    cxMemo1->setPlainText(kept->order.note);
    m_lines->loadKept(kept->order.lines, kept->shown);
    m_orderSaved = false;
    updateNoSupplierNotice();
    SaveOrder();
}

bool TYeniSiparis::keepOnWorkstation(QString* error)
{
    KeptOrder kept;
    kept.order.id = m_orderId;
    kept.order.saveKey = m_saveKey;
    kept.order.number = cxTextEdit1->text();
    kept.order.date = orderDate();
    kept.order.branchName = cxComboBox1->currentText();
    kept.order.note = cxMemo1->toPlainText();
    kept.order.savedBy = m_login.UserName;
    kept.order.lines = m_lines->drafts();
    kept.shown = m_lines->shown();
    kept.branchId = m_login.BranchId;
    kept.userName = m_login.UserName;
    return OrderDrafts(m_draftFolder).keep(kept, error);
}

void TYeniSiparis::resizeEvent(QResizeEvent* event)
{
    EmbeddedWindow::resizeEvent(event);
    FormResize();
}

void TYeniSiparis::FormResize()
{
    const int pages = qMax(0, width() / 2 - 20);
    const int total = cxSplitter1->width() - cxSplitter1->handleWidth();
    cxSplitter1->setSizes({qMax(0, total - pages), pages});
}

QColor TYeniSiparis::RandomTabColor(const QColor& base, QRandomGenerator& random)
{
    const auto mix = [&random](int channel) { return (int(random.bounded(256)) + channel) / 2; };
    return QColor(mix(base.red()), mix(base.green()), mix(base.blue()));
}

QRect TYeniSiparis::departmentTabRect(int page) const
{
    return static_cast<DepartmentPages*>(cxPageControl1)->colouredTabBar()->rowTabRect(page);
}

QColor TYeniSiparis::tabColor(int page) const
{
    return cxPageControl1->tabBar()->tabData(page).value<QColor>();
}

void TYeniSiparis::LoadDepartmentTabs()
{
    urungrup->close();
    urungrup->open();
    const QSignalBlocker block(cxPageControl1);
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 0; i < urungrup->recordCount(); ++i) {
        urungrup->setCurrentRow(i);
        auto* page = new QWidget;
        const int index = cxPageControl1->addTab(page, urungrup->text(f("ADI")));
        cxPageControl1->tabBar()->setTabData(index, RandomTabColor(Qt::white, *random));
    }
    if (cxPageControl1->count() > 0) {
        cxPageControl1->setCurrentIndex(0);
        LoadProductButtons(0);
    }
}

void TYeniSiparis::LoadProductButtons(int pageIndex)
{
    QWidget* page = cxPageControl1->widget(pageIndex);
    if (!page)
        return;
    page->hide();
    qDeleteAll(page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete page->layout();
    urunler->close();
    urunler->setParam(f("D"), cxPageControl1->tabText(pageIndex));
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
    palette.setColor(QPalette::Window, tabColor(pageIndex).isValid() ? tabColor(pageIndex) : palette.color(QPalette::Window));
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
        connect(button, &QPushButton::clicked, this, [this, button] {
            guarded(this, [&] { AddProductLine(button); });
        });
        flowLayout->addWidget(button);
    }
    scroll->setWidget(flow);
    pageLayout->addWidget(scroll);
    page->show();
}

QList<QAbstractButton*> TYeniSiparis::productButtons(int page) const
{
    QList<QAbstractButton*> out;
    if (QWidget* w = cxPageControl1->widget(page)) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->property("Tag").isValid())
                out << b;
        }
    }
    return out;
}

void TYeniSiparis::cxPageControl1Change(int page)
{
    guarded(this, [&] { LoadProductButtons(page); });
}

bool TYeniSiparis::hasLine() const
{
    return m_lines->hasLine();
}

void TYeniSiparis::AddProductLine(QObject* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button || !button->property("Tag").isValid())
        return;
    const auto focusBar = qScopeGuard([this] { Panel1->setFocus(); });
    std::optional<OrderLines::Product> known;
    if (button->property("URUNADI").isValid())
        known = OrderLines::Product{button->property("URUNADI"), button->property("BIRIM"),
                                    button->property("TED_ID"), button->property("TEDARIKCISI")};
    m_lines->addProduct(button->property("Tag").toInt(), [this] { return AskQuantity(this, 0, true); }, known);
}

void TYeniSiparis::AddPickedProducts(const QList<masterdata::PickedProduct>& rows)
{
    std::optional<masterdata::PickedSupplier> single;
    if (!cxButtonEdit1->text().isEmpty())
        single = masterdata::PickedSupplier{m_singleSupplierId, cxButtonEdit1->text()};
    m_lines->addPicked(rows, single);
}

void TYeniSiparis::cxGrid1DBTableView1URUNADIPropertiesButtonClick()
{
    guarded(this, [&] {
        const auto picked = masterdata::PickProducts(this, m_data);
        if (picked)
            AddPickedProducts(*picked);
    });
}

void TYeniSiparis::ApplySingleSupplier(int supplierId, const QString& name)
{
    m_singleSupplierId = supplierId;
    cxButtonEdit1->setText(name);
    m_lines->applySingleSupplier({supplierId, name});
}

void TYeniSiparis::cxButtonEdit1PropertiesButtonClick()
{
    guarded(this, [&] {
        const PromptButton answer = Prompts::instance().message(
            this, QStringLiteral("Bu işlem siparişteki tüm ürünleri tek tedarikçiye yönlendirecektir. Onaylıyor musunuz?"),
            titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer != PromptButton::Yes)
            return;
        const auto supplier = masterdata::PickSupplier(this, m_data);
        if (supplier)
            ApplySingleSupplier(supplier->id, supplier->title);
    });
}

void TYeniSiparis::T1Click()
{
    guarded(this, [&] {
        const PromptButton answer = Prompts::instance().message(
            this, QStringLiteral("Siparişteki tüm ürünler kendi tedarikçilerine yönlendirilecektir. Onaylıyor musunuz?"),
            titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer != PromptButton::Yes)
            return;
        m_singleSupplierId = -1;
        cxButtonEdit1->clear();
        m_lines->revertSuppliers();
        Prompts::instance().information(this, QStringLiteral("İşlem başarıyla tamamlandı"), titles::success);
    });
}

// Columns share the grid's width in proportion to their design widths.
void TYeniSiparis::fitGridColumns()
{
    static const QList<QPair<const char*, int>> designWidths{
        {"URUNADI", 102}, {"MIKTAR", 78}, {"BIRIM", 76}, {"UNVAN", 62}, {"DURUM", 80}};
    if (DxHar->fieldCount() == 0)
        return;
    int total = 0;
    for (const auto& column : designWidths)
        total += column.second;
    const int available = cxGrid1->view()->viewport()->width();
    QHeaderView* header = cxGrid1->view()->horizontalHeader();
    for (const auto& column : designWidths) {
        const int index = DxHar->fieldIndex(f(column.first));
        // The share never cuts the caption; a narrow window scrolls instead.
        if (index >= 0)
            header->resizeSection(index, qMax(header->sectionSizeHint(index), available * column.second / total));
    }
}

bool TYeniSiparis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxGrid1->view()->viewport() && event->type() == QEvent::Resize)
        fitGridColumns();
    if (watched == cxGrid1->view()->viewport() && event->type() == QEvent::MouseButtonPress)
        cxGrid1DBTableView1MouseDown();
    return EmbeddedWindow::eventFilter(watched, event);
}

void TYeniSiparis::cxGrid1DBTableView1MouseDown()
{
    guarded(this, [&] { m_lines->startLineWhenEmpty(); });
}

void TYeniSiparis::cxGrid1DBTableView1CellDblClick()
{
    guarded(this, [&] {
        if (!m_lines->hasCurrentLine())
            return;
        const std::optional<double> quantity = AskQuantity(this, m_lines->currentQuantity(), false);
        if (quantity)
            m_lines->setQuantity(*quantity);
    });
}

void TYeniSiparis::cxButton7Click()
{
    guarded(this, [&] { m_lines->increment(); });
}

void TYeniSiparis::cxButton8Click()
{
    guarded(this, [&] { m_lines->decrement(); });
}

void TYeniSiparis::cxButton9Click()
{
    guarded(this, [&] { m_lines->removeCurrent(); });
}

QString TYeniSiparis::NextOrderNumber()
{
    return orders::NextOrderNumber(m_data, m_login.BranchId, cxComboBox1->currentText(), m_login.UserName);
}

void TYeniSiparis::emptyLineTable()
{
    m_lines->startEmpty();
    if (!m_nameCellReady) {
        cxGrid1->view()->setItemDelegateForColumn(
            DxHar->fieldIndex(f("URUNADI")),
            new ButtonCellDelegate([this] { cxGrid1DBTableView1URUNADIPropertiesButtonClick(); }, cxGrid1->view()));
        m_nameCellReady = true;
    }
    updateNoSupplierNotice();
    fitGridColumns();
}

QStringList TYeniSiparis::linesWithoutSupplier() const
{
    QStringList products;
    const int product = DxHar->fieldIndex(f("URUNID"));
    const int title = DxHar->fieldIndex(f("UNVAN"));
    const int name = DxHar->fieldIndex(f("URUNADI"));
    if (product < 0 || title < 0 || name < 0)
        return products;
    // The supplier's title is read with the line: none means no supplier, or one deleted since.
    for (int r = 0; r < DxHar->recordCount(); ++r) {
        if (!DxHar->valueAt(r, product).isNull() && DxHar->valueAt(r, title).toString().trimmed().isEmpty())
            products << DxHar->valueAt(r, name).toString();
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

void TYeniSiparis::startNewOrder()
{
    m_saveKey.clear();
    m_singleSupplierId = -1;
    m_orderId = -1;
    m_orderSaved = false;
    setOrderDate(now());
    cxTextEdit1->setText(NextOrderNumber());
    cxMemo1->clear();
    cxButtonEdit1->clear();
    emptyLineTable();
}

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

void TYeniSiparis::cxButton1Click()
{
    guarded(this, [&] {
        if (!m_orderSaved && !askSaveUnsaved())
            return;
        startNewOrder();
    });
}

void TYeniSiparis::cxButton2Click()
{
    guarded(this, [&] { SaveOrder(); });
}

void TYeniSiparis::cxButton3Click()
{
    guarded(this, [&] {
        SelectStoredOrder(*this, m_login);
    });
}

void TYeniSiparis::cxButton5Click()
{
    guarded(this, [&] {
        if (!m_orderSaved && hasLine() && !askSaveUnsaved())
            return;
        Kapat();
    });
}

void TYeniSiparis::SaveOrder()
{
    if (!masterdata::checkField(this, masterdata::fields::orderNumber, cxTextEdit1->text())
        || !masterdata::checkField(this, masterdata::fields::orderNote, cxMemo1->toPlainText()))
        return;
    if (DxHar->isActive() && DxHar->state() != db::RowSet::State::Browse)
        m_lines->postPending();
    OrderDraft order;
    order.id = m_orderId;
    order.number = cxTextEdit1->text();
    order.date = orderDate();
    order.branchName = cxComboBox1->currentText();
    order.note = cxMemo1->toPlainText();
    order.savedBy = m_login.UserName;
    order.lines = m_lines->drafts();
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
            if (lost.outcomeUnknown() || again.outcomeUnknown())
                text += QStringLiteral("\n\nSon deneme sunucuya ulaşmış olabilir; yeniden kaydettiğinizde program "
                                       "bunu denetler ve sipariş iki kez kaydedilmez.");
            qCWarning(lcDatabase, "Sipariş sunucuya kaydedilemedi (%s): %s", kept ? "bilgisayarda saklandı" : "saklanamadı",
                      qUtf8Printable(again.message()));
            Prompts::instance().warning(this, text, titles::warning);
            return;
        }
    }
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
        m_orderId = result.orderId;
        m_orderSaved = true;
        OrderDrafts(m_draftFolder).forget(m_saveKey);
        Prompts::instance().information(this, QStringLiteral("Sipariş başarıyla kaydedildi."), titles::success);
        break;
    case SaveStatus::NoLines:
    case SaveStatus::Cancelled:
        break;
    }
}

void TYeniSiparis::Y1Click()
{
    guarded(this, [&] { PrintOrderSheet(this, m_data, m_orderId); });
}

void TYeniSiparis::P1Click()
{
    guarded(this, [&] { SaveOrderSheetPdf(this, m_data, m_orderId); });
}

void TYeniSiparis::E1Click()
{
    guarded(this, [&] { SaveOrderSheetExcel(this, m_data, m_orderId); });
}

void TYeniSiparis::ShowStoredOrder(const db::Query& chosen, bool repeat)
{
    if (DxHar->isActive() && DxHar->recordCount() > 0 && !m_orderSaved) {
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
        cxTextEdit1->setText(NextOrderNumber());
    } else {
        m_orderId = orderId;
        cxTextEdit1->setText(chosen.text(QStringLiteral("SIPARISNO")));
        setOrderDate(SqlDialect::readDateTime(chosen.value(QStringLiteral("TARIH"))));
        cxComboBox1->setCurrentIndex(cxComboBox1->findText(chosen.text(QStringLiteral("SUBE")), Qt::MatchExactly));
        cxMemo1->setPlainText(chosen.text(QStringLiteral("NOTLAR")));
    }
    m_lines->loadOrder(orderId, repeat);
    // Loading lines is no change of an opened order; a repeat is unsaved until stored.
    m_orderSaved = !repeat;
}

} // namespace vt::orders
