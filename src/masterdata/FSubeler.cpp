/*
 * Builds the branches window and carries out what its buttons ask. Sube holds the branch rows and
 * is the master of Hareket, so the row that is current in the left grid decides which orders the
 * right grid lists. Adding and editing share one path: runDialog repeats the dialog until its
 * checks pass, then assignRow copies the entries into the row between insert() or edit() and
 * post(). The row set is not changed before the dialog is accepted, so cancelling leaves nothing
 * to undo. The constructor opens no query; the lists stay empty until FormCreate has run.
 */
#include "masterdata/FSubeler.h"

#include "db/DateText.h"
#include "masterdata/BranchName.h"
#include "masterdata/DeleteFlow.h"
#include "masterdata/FKullanicilar.h"
#include "masterdata/FSubeEkle.h"
#include "masterdata/FieldEditors.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {

// The values go in by position, so their order must match the members of DataGrid::Column. Without
// a formatter the column gets an empty one.
DataGrid::Column gridColumn(const QString& field, const QString& caption, int width, bool check = false,
                            db::RowSetModel::Formatter format = {})
{
    return DataGrid::Column{field, caption, width, check, std::move(format), {}};
}

// Takes a copy, so the caller's text stays as typed. Every plain space goes, inner ones too: "A B"
// gives "AB" and three spaces give an empty text.
QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString orderDateText(const QVariant& value)
{
    return dateTimeTextOf(value);
}

} // namespace

// The queries are initialised from the parameter, not from m_data: m_data is declared after them
// in the class, so it is not yet constructed when they are.
TSubeler::TSubeler(const db::Connection& data, QWidget* parent)
    : EmbeddedWindow(parent), Sube(data), Hareket(data), m_data(data)
{
    setObjectName(QStringLiteral("Subeler"));
    setWindowTitle(QStringLiteral("Subeler"));

    Sube.setSql(QStringLiteral("SELECT * FROM SUBELER ORDER BY ID"));
    Sube.setUpdateTable(QStringLiteral("SUBELER"));
    const SqlDialect& dialect = data.dialect();
    // DURUM is worked out by the database: ISLENDI 0 gives "Aktarılmadı", anything else gives
    // "Aktarıldı". NULL=0 is not true in SQL, so a row without a value also takes the else branch.
    // The :ID parameter is the ID of the current branch, supplied through the master set below.
    Hareket.setSql(QStringLiteral("SELECT ID, SUBEID, TARIH, TEKRARSAYI, NOTLAR, (CASE WHEN ISLENDI=0 THEN ")
                   + dialect.textLiteral(QStringLiteral("Aktarılmadı")) + QStringLiteral(" else ")
                   + dialect.textLiteral(QStringLiteral("Aktarıldı"))
                   + QStringLiteral(" END) as DURUM FROM SIPARIS WHERE SUBEID=:ID"));
    Hareket.setMaster(&Sube);

    Sube.setObjectName(QStringLiteral("Sube"));
    // A member may have the window as its parent: members are destroyed before the QObject base
    // deletes its children, and each takes itself off the child list as it goes, so nothing is
    // deleted twice. As children the queries can also be found by object name.
    Sube.setParent(this);
    Hareket.setObjectName(QStringLiteral("Hareket"));
    Hareket.setParent(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildButtonPanel());
    layout->addWidget(buildListPanel(), 1);
}

// "Yeni Şube", "Düzenle", "Sil", "Kullanıcı Tanımla" on the left, "Kapat" on the right.
QWidget* TSubeler::buildButtonPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("buttonPanel"));
    // The height follows from the buttons: a margin of 4, a button of 33 and a margin of 4 make
    // 41. Change one of them and the others must follow.
    panel->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(2);
    // Makes one button and connects it. The slot is passed as a member function pointer, so a
    // handler with another signature fails to compile instead of failing at run time.
    auto button = [this, panel](const QString& name, const QString& text, const QString& picture, int width,
                                void (TSubeler::*onClicked)()) {
        auto* b = new QPushButton(icon(picture), text, panel);
        b->setObjectName(name);
        // The captions decide the width where the font is larger than the designer's.
        b->setMinimumWidth(width);
        b->setFixedHeight(33);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, onClicked);
        return b;
    };
    buttons->addWidget(button(QStringLiteral("newButton"), QStringLiteral("Yeni Şube"), QStringLiteral("add"), 75,
                              &TSubeler::onNewClicked));
    buttons->addWidget(button(QStringLiteral("editButton"), QStringLiteral("Düzenle"), QStringLiteral("edit"), 75,
                              &TSubeler::onEditClicked));
    buttons->addWidget(button(QStringLiteral("deleteButton"), QStringLiteral("Sil"), QStringLiteral("delete"), 75,
                              &TSubeler::onDeleteClicked));
    buttons->addWidget(button(QStringLiteral("usersButton"), QStringLiteral("Kullanıcı Tanımla"),
                              QStringLiteral("users"), 114, &TSubeler::onUsersClicked));
    buttons->addStretch(1);
    buttons->addWidget(
        button(QStringLiteral("closeButton"), QStringLiteral("Kapat"), QStringLiteral("close"), 75, &TSubeler::Kapat));
    return panel;
}

// The branches ("Şubeler") beside the current branch's orders ("Hareketler").
QWidget* TSubeler::buildListPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("listPanel"));
    m_splitter = new QSplitter(Qt::Horizontal, panel);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(8);
    // Neither list can be dragged down to nothing, so both stay reachable.
    m_splitter->setChildrenCollapsible(false);

    m_branchesBox = new QGroupBox(QStringLiteral("Şubeler"), m_splitter);
    m_branchesBox->setObjectName(QStringLiteral("branchesBox"));
    m_branchesBox->setAlignment(Qt::AlignHCenter);
    m_listGrid = new DataGrid(m_branchesBox);
    m_listGrid->setObjectName(QStringLiteral("listGrid"));
    m_listGrid->setRowSet(&Sube);
    m_listGrid->setColumns({
        gridColumn(QStringLiteral("SUBE"), QStringLiteral("Şube Adı"), 100),
        gridColumn(QStringLiteral("BASKAGOR"), QStringLiteral("Başka Şubenin Siparişlerini Görebilir"), 183, true),
        gridColumn(QStringLiteral("BASKATEKRAR"), QStringLiteral("Başka Şubenin Siparişlerini Kopyalayabilir"), 199,
                   true),
    });
    auto* branches = new QVBoxLayout(m_branchesBox);
    branches->setContentsMargins(2, 2, 2, 2);
    branches->addWidget(m_listGrid);

    auto* movementsBox = new QGroupBox(QStringLiteral("Hareketler"), m_splitter);
    movementsBox->setObjectName(QStringLiteral("movementsBox"));
    movementsBox->setAlignment(Qt::AlignHCenter);
    auto* movementsGrid = new DataGrid(movementsBox);
    movementsGrid->setObjectName(QStringLiteral("movementsGrid"));
    movementsGrid->setRowSet(&Hareket);
    movementsGrid->setColumns({
        gridColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"), -1, false, orderDateText),
        gridColumn(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), 132),
        gridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), -1),
        gridColumn(QStringLiteral("TEKRARSAYI"), QStringLiteral("Tekrarlanma Sayısı"), 105),
    });
    movementsGrid->setFooter(QStringLiteral("TARIH"), DataGrid::Summary::Count);
    auto* movements = new QVBoxLayout(movementsBox);
    movements->setContentsMargins(2, 2, 2, 2);
    movements->addWidget(movementsGrid);

    // The boxes are already children of the splitter. Adding them here fixes their order, branches
    // at index 0 and orders at index 1, which the stretch factors and both setSizes calls rely on.
    m_splitter->addWidget(m_branchesBox);
    m_splitter->addWidget(movementsBox);
    // When the window grows, the extra width goes to the orders and the branch list keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Starting widths; fitBranchList replaces them once FormCreate has opened the rows.
    m_splitter->setSizes({501, 500});
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    return panel;
}

void TSubeler::FormCreate()
{
    // Closed first so that a repeated call reads the branches afresh.
    Sube.close();
    Sube.open(); // Hareket follows
    fitBranchList();
}

// The branch list is as wide as its columns (501 pixels at least), so the two
// long permission captions show whole; the orders take the rest.
void TSubeler::fitBranchList()
{
    constexpr int designWidth = 501;
    // The grid sits inside two frames of space, the margins of the group box itself and those of
    // its layout (2 on each side). Both must be added to the column width, or the last caption
    // would be cut by that amount.
    const QMargins box = m_branchesBox->contentsMargins() + m_branchesBox->layout()->contentsMargins();
    const int left = qMax(designWidth, m_listGrid->fullWidth() + box.left() + box.right());
    // The orders are given at least 501 as well. With columns and margins needing 566, a splitter
    // 1200 wide gets {566, 634}. One 900 wide gets {566, 501}, more than it has, and QSplitter
    // then fits the sizes to its real width.
    const int total = qMax(m_splitter->width(), left + designWidth);
    m_splitter->setSizes({left, total - left});
}

bool TSubeler::nameClashes(const QString& name, std::optional<int> editedId) const
{
    // Read by position so that neither the current row nor the orders list moves.
    const QString reduced = NormalizeBranchName(name);
    const int idColumn = Sube.fieldIndex(QStringLiteral("ID"));
    const int nameColumn = Sube.fieldIndex(QStringLiteral("SUBE"));
    for (int r = 0; r < Sube.recordCount(); ++r) {
        // For a new branch editedId is empty, so each row is compared. When branch 7 is edited its
        // own row is passed over, so it can be saved with its name unchanged.
        if (editedId && Sube.valueAt(r, idColumn).toInt() == *editedId)
            continue;
        // Both names are reduced in the same way before comparing, so spellings that reduce to the
        // same text count as one name.
        if (NormalizeBranchName(Sube.valueAt(r, nameColumn).toString()) == reduced)
            return true;
    }
    return false;
}

// The checks run in order: blank, the field's own rule, then a clash with another branch. Each
// returns at the first failure, so one round shows one message.
bool TSubeler::runDialog(TSubeEkle& dialog, std::optional<int> editedId)
{
    // A failed check shows its message and the same dialog again, entries kept.
    return dialog.execUntilValid([&] {
        const QString name = dialog.entries().name;
        // The spaces are removed for this test alone; the name that is checked further and stored
        // is the one typed.
        if (withoutSpaces(name).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Şube adı boş geçilemez"));
            return false;
        }
        if (!checkField(this, fields::branchName, name))
            return false;
        if (nameClashes(name, editedId)) {
            Prompts::instance().error(this, QStringLiteral("Şube adı uygun değil"));
            return false;
        }
        return true;
    });
}

// Neither starts nor posts the change: the caller must have called insert() or edit() before and
// must call post() after. The ID is not set here.
void TSubeler::assignRow(const TSubeEkle& dialog)
{
    const BranchEntries entries = dialog.entries();
    Sube.setValue(QStringLiteral("SUBE"), entries.name);
    Sube.setValue(QStringLiteral("BASKAGOR"), entries.maySeeOtherOrders);
    Sube.setValue(QStringLiteral("BASKATEKRAR"), entries.mayUseOtherOrders);
}

void TSubeler::onNewClicked()
{
    guarded(this, [this] {
        TSubeEkle dialog(this);
        dialog.setWindowTitle(QStringLiteral("Yeni şube ekleniyor"));
        if (!runDialog(dialog, std::nullopt))
            return;
        // The dialog can be used while the list is closed, but a row can be inserted only into an
        // open set.
        if (!Sube.isActive())
            Sube.open();
        Sube.insert();
        assignRow(dialog);
        Sube.post();
        // Comes after post(), so a post that throws does not reach the success message.
        Prompts::instance().information(this, QStringLiteral("Şube eklendi."), titles::success);
    });
}

void TSubeler::onEditClicked()
{
    guarded(this, [this] {
        // Without a current row there is nothing to load into the dialog.
        if (!Sube.isActive() || Sube.isEmpty())
            return;
        const int id = Sube.integer(QStringLiteral("ID"));
        TSubeEkle dialog(this);
        // The braces fill BranchEntries by position. The two permissions are both bool, so
        // swapping them would compile and exchange the rights without a sign.
        dialog.setEntries({Sube.text(QStringLiteral("SUBE")), Sube.boolean(QStringLiteral("BASKAGOR")),
                           Sube.boolean(QStringLiteral("BASKATEKRAR"))});
        dialog.setWindowTitle(
            captionFitting(QStringLiteral("Şube Düzenleniyor : "), Sube.text(QStringLiteral("SUBE")), dialog.width()));
        if (!runDialog(dialog, id))
            return;
        // Editing starts only now, so the row is not held in edit state while the dialog is open.
        Sube.edit();
        assignRow(dialog);
        Sube.post();
        Prompts::instance().information(this, QStringLiteral("Şube düzenlendi."), titles::success);
    });
}

void TSubeler::onDeleteClicked()
{
    // The delete flow is told that orders are what can refer to a branch.
    guarded(this, [this] { DeleteCurrentRow(this, Sube, ReferencedRowFlow(m_data, Referrer::OrdersOfBranch)); });
}

void TSubeler::onUsersClicked()
{
    guarded(this, [this] {
        if (!Sube.isActive() || Sube.isEmpty())
            return;
        const int id = Sube.integer(QStringLiteral("ID"));
        TKullanicilar users(m_data, this);
        // The branch is set before the window is shown, so it opens on the users of the row
        // selected here.
        users.showBranch(id, Sube.text(QStringLiteral("SUBE")));
        Prompts::instance().execDialog(users);
    });
}

} // namespace vt::masterdata
