#include "orders/FSipSec.h"

#include "db/DateText.h"
#include "db/Query.h"
#include "orders/FSipDetay.h"
#include "orders/OrderRights.h"
#include "schema/Codes.h"
#include "schema/SqlDialect.h"
#include "masterdata/PickerBar.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace vt::orders {

namespace {

QPushButton* barButton(QWidget* bar, const QString& name, const QString& caption, const QString& picture)
{
    auto* button = new QPushButton(vt::icon(picture), caption, bar);
    button->setObjectName(name);
    button->setFixedSize(100, 35);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TSipSec::TSipSec(const db::Connection& data, const vt::CurrentLogin& login, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_login(login)
{
    setObjectName(QStringLiteral("SipSec"));
    setWindowTitle(QStringLiteral("Sipariş Seçimi"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(807, 526);
    setModal(true);

    SipQ = new db::Query(data, this);
    SipQ->setObjectName(QStringLiteral("SipQ"));
    SSorgu = new db::Query(data, this);
    SSorgu->setObjectName(QStringLiteral("SSorgu"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    cxButton3 = barButton(Panel1, QStringLiteral("cxButton3"), QStringLiteral("Detaylar"), QStringLiteral("details"));
    cxButton4 = barButton(Panel1, QStringLiteral("cxButton4"), QStringLiteral("Tekrarla"), QStringLiteral("repeat"));
    cxButton1 = barButton(Panel1, QStringLiteral("cxButton1"), QStringLiteral("Seç"), QStringLiteral("ok"));
    cxButton2 = barButton(Panel1, QStringLiteral("cxButton2"), QStringLiteral("Vazgeç"), QStringLiteral("cancel"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(3, 3, 3, 3);
    bar->addWidget(cxButton3);
    bar->addWidget(cxButton4);
    bar->addStretch(1);
    bar->addWidget(cxButton1);
    bar->addWidget(cxButton2);

    DataGrid::Column date = masterdata::gridColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 100);
    date.format = [](const QVariant& v) { return dateTextOf(v); };
    DataGrid::Column notes = masterdata::gridColumn(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), 100);
    notes.format = [](const QVariant& v) {
        return v.toString().simplified();
    };
    DataGrid::Column sent = masterdata::gridColumn(QStringLiteral("ISLENDI"), QStringLiteral("Tamamı Bildirildi"), 100);
    sent.check = true;

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setRowSet(SipQ);
    cxGrid1->setColumns({
        masterdata::gridColumn(QStringLiteral("SUBE"), QStringLiteral("Şube"), 139),
        date,
        masterdata::gridColumn(QStringLiteral("SIPARISNO"), QStringLiteral("Sipariş No"), 155),
        notes,
        masterdata::gridColumn(QStringLiteral("TEKRARSAYI"), QStringLiteral("Tekrar Sayısı"), 100),
        sent,
        masterdata::gridColumn(QStringLiteral("KAYDEDEN"), QStringLiteral("Son İşlem Yapan"), 100),
    });
    cxGrid1->setFooter(QStringLiteral("SUBE"), DataGrid::Summary::Count);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
    connect(cxGrid1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == SipQ->fieldIndex(QStringLiteral("NOTLAR")))
            ShowNotes(cxGrid1->sourceRow(index.row()));
    });

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSipSec::FormCreate()
{
    tekrarla = false;
    bool all = m_login.Role == codes::RoleAdministrator;
    if (!all) {
        SSorgu->close();
        SSorgu->setSql(QStringLiteral("SELECT BASKAGOR FROM SUBELER WHERE ID=:ID"));
        SSorgu->setParam(QStringLiteral("ID"), m_login.BranchId);
        SSorgu->open();
        all = ListsAllBranches(m_login, SSorgu->boolean(QStringLiteral("BASKAGOR")));
    }
    SipQ->close();
    SipQ->setSql(OrderListStatement(all));
    if (!all)
        SipQ->setParam(QStringLiteral("SUBEID"), m_login.BranchId);
    SipQ->open();
    cxGrid1->fitToContent();
}

void TSipSec::keyPressEvent(QKeyEvent* event)
{
    // No title-bar buttons: Escape does not close the picker either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSipSec::ShowNotes(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= SipQ->recordCount())
        return;
    if (NotesPopup)
        NotesPopup->close();
    NotesPopup = new QFrame(this, Qt::Popup);
    NotesPopup->setObjectName(QStringLiteral("NotesPopup"));
    NotesPopup->setAttribute(Qt::WA_DeleteOnClose);
    NotesPopup->setFrameShape(QFrame::Box);
    auto* text = new QPlainTextEdit(NotesPopup);
    text->setObjectName(QStringLiteral("NotesText"));
    text->setReadOnly(true);
    text->setPlainText(SipQ->valueAt(sourceRow, SipQ->fieldIndex(QStringLiteral("NOTLAR"))).toString());
    auto* layout = new QVBoxLayout(NotesPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(text);
    NotesPopup->resize(300, 150);
    const QTableView* view = cxGrid1->view();
    const QModelIndex index = view->model()->index(cxGrid1->viewRow(sourceRow), SipQ->fieldIndex(QStringLiteral("NOTLAR")));
    NotesPopup->move(view->viewport()->mapToGlobal(view->visualRect(index).bottomLeft()));
    NotesPopup->show();
}

void TSipSec::cxButton1Click()
{
    guarded(this, [&] {
        tekrarla = false;
        // Nothing to choose in an empty list.
        if (SipQ->isEmpty())
            return;
        if (!CanEditOrder(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this,
                                        QStringLiteral("Başka şubenin siparişini düzenleme yetkiniz bulunmamaktadır."),
                                        titles::noRight, PromptIcon::Error, PromptButton::Ok);
            return;
        }
        accept();
    });
}

void TSipSec::cxButton2Click()
{
    reject();
}

void TSipSec::cxButton3Click()
{
    guarded(this, [&] {
        if (SipQ->isEmpty())
            return;
        if (!CanSeeOrderDetails(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this,
                                        QStringLiteral("Başka şubenin siparişini görme yetkiniz bulunmamaktadır"),
                                        QStringLiteral("İzin yok"), PromptIcon::Error, PromptButton::Ok);
            return;
        }
        auto details = std::make_unique<TSipDetay>(m_data, this);
        details->ShowOrder(SipQ->integer(QStringLiteral("ID")));
        Prompts::instance().execDialog(*details);
    });
}

void TSipSec::cxButton4Click()
{
    guarded(this, [&] {
        if (SipQ->isEmpty())
            return;
        if (!CanRepeatOrder(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this, QStringLiteral("Başka şubenin siparişini tekrarlama izniniz yok."),
                                        titles::error, PromptIcon::Error, PromptButton::Ok);
            return;
        }
        tekrarla = true;
        accept();
    });
}

} // namespace vt::orders
