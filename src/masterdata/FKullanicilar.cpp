/*
 * Shows the users of one branch in a grid and adds, edits and deletes them. showBranch or
 * readBranch comes first, since it loads the list and sets the branch id written into saved rows.
 * Adding and editing share one path: runDialog repeats the dialog until the entries pass and
 * returns the encoded password, the list goes into insert or edit, and assignRow posts the row and
 * reads the list again. The handlers act on the current row of the shared query Kullanici; a
 * second query tests names without moving it.
 */
#include "masterdata/FKullanicilar.h"

#include "masterdata/DeleteFlow.h"
#include "masterdata/FKullaniciEkle.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/PasswordCodec.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {

DataGrid::Column gridColumn(const QString& field, const QString& caption, int width, bool check = false,
                            db::RowSetModel::Formatter format = {})
{
    return DataGrid::Column{field, caption, width, check, std::move(format), {}};
}

// Draws the password column's cells with a small "..." button at the right end;
// a click on the button runs `onButton` for the row clicked.
class PasswordCellDelegate : public QStyledItemDelegate {
public:
    // The column is asked for through a function at each paint and click, so no column number has
    // to be known when the delegate is made.
    PasswordCellDelegate(std::function<bool(int column)> isPasswordColumn,
                         std::function<void(const QModelIndex&)> onButton, QObject* parent)
        : QStyledItemDelegate(parent), m_isPasswordColumn(std::move(isPasswordColumn)), m_onButton(std::move(onButton))
    { }

    // Used for both drawing and hit testing, so the area that reacts is the one painted. A cell
    // with left 100 and width 143 has right() 242, and its button covers 223 to 242. A cell
    // narrower than 20 pixels becomes all button.
    static QRect buttonRect(const QRect& cell)
    {
        const int w = qMin(20, cell.width());
        return QRect(cell.right() - w + 1, cell.top() + 1, w, cell.height() - 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_isPasswordColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem text(option);
        // The text ends one pixel before the button, at 222 for a button starting at 223, so a
        // long value does not run under it.
        text.rect.setRight(buttonRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* widget = option.widget;
        // The view's own style is preferred; the application's stands in when the option carries
        // no widget.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Acts on the release of the left button only. Returning true marks the event as handled,
        // while clicks beside the button and in other columns get the default treatment.
        if (event->type() == QEvent::MouseButtonRelease && m_isPasswordColumn(index.column())) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_onButton(index);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<bool(int)> m_isPasswordColumn;
    std::function<void(const QModelIndex&)> m_onButton;
};

// Gives one asterisk per character of the stored value, so four characters show as "****" and a
// null or empty value leaves the cell empty.
QString maskedText(const QVariant& value)
{
    return QString(value.toString().size(), QLatin1Char('*'));
}

// Works on its own copy, so the caller's text keeps its spaces. Only the plain space character is
// removed: "A B" gives "AB", and three spaces give an empty text.
QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

TKullanicilar::TKullanicilar(const db::Connection& data, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      Kullanici(data), m_duplicateQuery(data)
{
    setObjectName(QStringLiteral("Kullanicilar"));
    setWindowTitle(caption());
    setFixedSize(482, 381);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Kullanici.setObjectName(QStringLiteral("Kullanici"));
    // The query is a member and also a child of the dialog. Members are destroyed before the
    // QDialog base, and a destroyed child leaves its parent's list, so it is not deleted a second
    // time.
    Kullanici.setParent(this);
    // The parameter named ID is the branch, not the user. YETKISI is computed by the SELECT, so it
    // changes only when the list is read again; the stored role is YETKI.
    Kullanici.setSql(QStringLiteral("SELECT *, ") + data.dialect().roleCaption()
                     + QStringLiteral(" as YETKISI FROM KULLANICILAR where SUBEID=:ID"));
    // Names the table to write to, as the SELECT also yields a column that is not stored.
    Kullanici.setUpdateTable(QStringLiteral("KULLANICILAR"));
    m_duplicateQuery.setObjectName(QStringLiteral("duplicateNameQuery"));
    m_duplicateQuery.setParent(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildList(), 1);
}

// "Yeni Kullanıcı", "Düzenle" and "Sil" on the left, "Kapat" at the right end.
QToolBar* TKullanicilar::buildToolBar()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(29);
    toolBar->setMovable(false);
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setSpacing(0);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto button = [toolBar](const QString& name, const QString& text, const QString& picture) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(icon(picture));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(87);
        b->setAutoRaise(true);
        toolBar->addWidget(b);
        return b;
    };
    auto separator = [toolBar](int width) {
        auto* s = new QWidget(toolBar);
        s->setFixedWidth(width);
        toolBar->addWidget(s);
    };
    QToolButton* newButton =
        button(QStringLiteral("newButton"), QStringLiteral("Yeni Kullanıcı"), QStringLiteral("add"));
    separator(8);
    QToolButton* editButton = button(QStringLiteral("editButton"), QStringLiteral("Düzenle"), QStringLiteral("edit"));
    separator(8);
    QToolButton* deleteButton = button(QStringLiteral("deleteButton"), QStringLiteral("Sil"), QStringLiteral("delete"));
    // Stretches so that "Kapat" stays at the right end whatever the captions need.
    auto* gap = new QWidget(toolBar);
    gap->setMinimumWidth(8);
    gap->setMaximumWidth(116);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(gap);
    QToolButton* closeButton = button(QStringLiteral("closeButton"), QStringLiteral("Kapat"), QStringLiteral("close"));

    connect(newButton, &QToolButton::clicked, this, [this] { onNewClicked(); });
    connect(editButton, &QToolButton::clicked, this, [this] { onEditClicked(); });
    connect(deleteButton, &QToolButton::clicked, this, [this] { onDeleteClicked(); });
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    return toolBar;
}

// Name, masked password with its "..." button, role caption; the count under the names.
DataGrid* TKullanicilar::buildList()
{
    m_listGrid = new DataGrid(this);
    m_listGrid->setObjectName(QStringLiteral("listGrid"));
    m_listGrid->setRowSet(&Kullanici);
    m_listGrid->setColumns({
        gridColumn(QStringLiteral("ADI"), QStringLiteral("Kullanıcı Adı"), 186),
        gridColumn(QStringLiteral("PASSW"), QStringLiteral("Şifre"), 143, false, maskedText),
        gridColumn(QStringLiteral("YETKISI"), QStringLiteral("Yetkisi"), 146),
    });
    m_listGrid->setFooter(QStringLiteral("ADI"), DataGrid::Summary::Count);
    // A view does not take ownership of its delegate, so the grid is given as its parent and
    // deletes it.
    m_listGrid->view()->setItemDelegate(
        new PasswordCellDelegate([this](int column) { return column == Kullanici.fieldIndex(QStringLiteral("PASSW")); },
                                 [this](const QModelIndex& index) {
                                     // The index counts rows as the view shows them; sourceRow
                                     // turns that into the query's row. It must become current
                                     // first, because showPasswordOfCurrentRow reads the current
                                     // row.
                                     Kullanici.setCurrentRow(m_listGrid->sourceRow(index.row()));
                                     showPasswordOfCurrentRow();
                                 },
                                 m_listGrid));
    return m_listGrid;
}

void TKullanicilar::showBranch(int branchId, const QString& branchName)
{
    // The branch whose users these are, named in the caption.
    setWindowTitle(captionFitting(caption() + QStringLiteral(" : "), branchName, width()));
    readBranch(branchId);
}

void TKullanicilar::readBranch(int branchId)
{
    // The query is closed before its parameter changes, then opened to run with the new value.
    Kullanici.close();
    Kullanici.setParam(QStringLiteral("ID"), branchId);
    Kullanici.open();
    // Set last, so if open() throws, the earlier branch id stays.
    m_branchId = branchId;
}

// Looks only through the rows already loaded, without a database call. The comparison is exact, so
// "ALI" and "Ali" count as different names.
bool TKullanicilar::listHoldsName(const QString& name) const
{
    const int column = Kullanici.fieldIndex(QStringLiteral("ADI"));
    for (int r = 0; r < Kullanici.recordCount(); ++r) {
        if (Kullanici.valueAt(r, column).toString() == name)
            return true;
    }
    return false;
}

// Asks the database whether another user of this branch has the name. Leaving out the given ID
// lets a user be saved under an unchanged name: when user 7 is edited, row 7 does not count, but
// row 9 with that name does.
bool TKullanicilar::nameTakenByOther(const QString& name, int id)
{
    m_duplicateQuery.close();
    m_duplicateQuery.setSql(
        QStringLiteral("SELECT ID FROM KULLANICILAR WHERE SUBEID=:SUBEID AND ADI=:ADI AND ID<>:ID"));
    m_duplicateQuery.setParam(QStringLiteral("SUBEID"), branchId());
    m_duplicateQuery.setParam(QStringLiteral("ADI"), name);
    m_duplicateQuery.setParam(QStringLiteral("ID"), id);
    m_duplicateQuery.open();
    const bool taken = !m_duplicateQuery.isEmpty();
    // The answer is taken before closing, because the result goes with the query.
    m_duplicateQuery.close();
    return taken;
}

// The checks run in a fixed order, and the first one that fails shows its message and ends the
// round: blank name, name field, name taken, password field, password encoding. The caller
// supplies the test for a taken name, as adding and editing differ there.
std::optional<QString> TKullanicilar::runDialog(TKullaniciEkle& dialog,
                                                const std::function<bool(const QString&)>& nameTaken,
                                                const QString& takenText)
{
    // A failed check shows its message and the same dialog again, entries kept.
    std::optional<QString> stored;
    const bool saved = dialog.execUntilValid([&] {
        const UserEntries entries = dialog.entries();
        const QString& name = entries.name;
        // A name of spaces alone counts as blank. The spaces are dropped just for this test; the
        // name goes on to the later checks and into the row as typed.
        if (withoutSpaces(name).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Kullanıcı adı boş geçemez."));
            return false;
        }
        if (!checkField(this, fields::userName, name))
            return false;
        if (nameTaken(name)) {
            Prompts::instance().error(this, takenText);
            return false;
        }
        if (!checkField(this, fields::userPassword, entries.password))
            return false;
        // Encoding yields no value for a password it cannot take. The round then fails like the
        // others, and the typed text stays in the dialog.
        stored = EncodePassword(entries.password);
        if (!stored) {
            Prompts::instance().error(this, passwordCharactersError());
            return false;
        }
        return true;
    });
    return saved ? stored : std::nullopt;
}

// The caller must have put Kullanici into insert or edit first, because the values go into that
// pending row. The branch id is written on edits too, where it repeats the branch the list was
// read for.
void TKullanicilar::assignRow(const TKullaniciEkle& dialog, const QString& storedPassword)
{
    const UserEntries entries = dialog.entries();
    Kullanici.setValue(QStringLiteral("ADI"), entries.name);
    Kullanici.setValue(QStringLiteral("PASSW"), storedPassword);
    Kullanici.setValue(QStringLiteral("YETKI"), entries.role);
    Kullanici.setValue(QStringLiteral("SUBEID"), branchId());
    Kullanici.post();
    // Reading again recomputes YETKISI from the role just saved. The parameter set by readBranch
    // still applies, but the current row is not kept, so a caller that needs it must find it
    // again.
    Kullanici.close();
    Kullanici.open();
}

void TKullanicilar::onNewClicked()
{
    guarded(this, [this] {
        TKullaniciEkle dialog(this);
        // A new user has no ID to leave out, so the name is compared with the whole loaded list.
        const std::optional<QString> stored = runDialog(
            dialog, [this](const QString& name) { return listHoldsName(name); },
            QStringLiteral("Kullanıcı adı daha önce kullanılmış."));
        if (!stored)
            return;
        // A row can be inserted only into an open list.
        if (!Kullanici.isActive())
            Kullanici.open();
        Kullanici.insert();
        assignRow(dialog, *stored);
    });
}

void TKullanicilar::onEditClicked()
{
    guarded(this, [this] {
        if (!Kullanici.isActive() || Kullanici.isEmpty())
            return;
        // Taken before the dialog opens, since assignRow reads the list again. It serves both the
        // duplicate test and the search for the row afterwards.
        const int id = Kullanici.integer(QStringLiteral("ID"));
        TKullaniciEkle dialog(this);
        // The dialog works with the password as typed, so the stored form is decoded here and
        // encoded again by runDialog.
        dialog.setEntries(Kullanici.text(QStringLiteral("ADI")),
                          DecodePassword(Kullanici.text(QStringLiteral("PASSW"))),
                          Kullanici.text(QStringLiteral("YETKISI")));
        const std::optional<QString> stored = runDialog(
            dialog, [this, id](const QString& name) { return nameTakenByOther(name, id); },
            QStringLiteral("Kullanıcı adı bu şubede daha önce kullanılmış."));
        if (!stored)
            return;
        Kullanici.edit();
        assignRow(dialog, *stored);
        // Puts the edited user back as the current row after the list was read again.
        Kullanici.locate(QStringLiteral("ID"), id);
    });
}

void TKullanicilar::onDeleteClicked()
{
    guarded(this, [this] {
        // inUse and afterDelete stay empty, so no reference test is made and nothing else is
        // refreshed. The result of DeleteCurrentRow is not needed, as it tells the outcome itself.
        DeleteFlow flow;
        flow.confirmText = QStringLiteral("Kullanıcı siliniyor. Onaylıyor musunuz?");
        flow.doneText = [](const db::Query&) { return QStringLiteral("Kullanıcı silindi."); };
        DeleteCurrentRow(this, Kullanici, flow);
    });
}

void TKullanicilar::showPasswordOfCurrentRow()
{
    // The method is public and can be called with no list open or no user in it; there is then no
    // current row to read.
    if (!Kullanici.isActive() || Kullanici.isEmpty())
        return;
    Prompts::instance().message(this, DecodePassword(Kullanici.text(QStringLiteral("PASSW"))),
                                QStringLiteral("Kullanıcı Şifresi"), PromptIcon::Information, PromptButton::Ok);
}

} // namespace vt::masterdata
