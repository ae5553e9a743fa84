/*
 * Shows the login window and hands a successful login to the main window. The constructor builds
 * the widgets and connects them, then FormCreate lists the branches; choosing a branch refills the
 * user list, and logIn checks the password and fills in the CurrentLogin. The two queries stay
 * open as shared state: fillUsers leaves branchesQuery on the chosen branch, and logIn reads the
 * branch's rights from that row. m_searching keeps the focus in a list while it is searched by
 * keyboard, and m_closing lets the window close only through login or the close button.
 */
#include "app/LoginForm.h"

#include "app/MainForm.h"
#include "db/Logging.h"
#include "masterdata/PasswordCodec.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"
#include "ui/Prompts.h"
#include "ui/Ribbon.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

// Wraps an existing main window in a callable for the other constructor. The window is held by
// reference and must outlive this form.
TLoginForm::TLoginForm(TMain& main, const db::Connection& data, QWidget* parent)
    : TLoginForm([&main]() -> TMain& { return main; }, data, parent)
{ }

// `main` is a callable, not a window: logIn calls it after the password has been accepted, so the
// main window need not exist while the form is shown. The flags ask for a title bar without a
// close button.
TLoginForm::TLoginForm(MainWindow main, const db::Connection& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      branchesQuery(data), usersQuery(data), m_main(std::move(main))
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(caption());
    // The banner takes 209 of the 324 pixels, which leaves 115 for the three fields and the button
    // row.
    setFixedSize(409, 324);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    banner = new QLabel(this);
    banner->setFixedHeight(209);
    banner->setAlignment(Qt::AlignCenter);
    // The banner is drawn at this size (assets/banner.png): shown as it is.
    banner->setPixmap(picture(QStringLiteral("banner")));
    banner->setFocusPolicy(Qt::NoFocus);
    banner->setAttribute(Qt::WA_TranslucentBackground);

    branchLabel = new QLabel(QStringLiteral("Şube :"), this);
    branchList = new QComboBox(this);
    userLabel = new QLabel(QStringLiteral("Kullanıcı :"), this);
    userList = new QComboBox(this);
    passwordLabel = new QLabel(QStringLiteral("Program Şifresi :"), this);
    passwordEdit = new QLineEdit(this);
    setPasswordMode(passwordEdit);
    loginButton = new QPushButton(QStringLiteral("GİRİŞ"), this);
    closeButton = new QPushButton(QStringLiteral("KAPAT"), this);
    const std::pair<QObject*, const char*> named[] = {
        {banner, "banner"},
        {branchLabel, "branchLabel"},
        {branchList, "branchList"},
        {userLabel, "userLabel"},
        {userList, "userList"},
        {passwordLabel, "passwordLabel"},
        {passwordEdit, "passwordEdit"},
        {loginButton, "loginButton"},
        {closeButton, "closeButton"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
    for (QPushButton* b : {loginButton, closeButton}) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        // Otherwise QDialog would make one of these buttons react to Enter in any field.
        b->setAutoDefault(false);
        b->setMinimumHeight(28);
    }

    auto* fields = new QGridLayout;
    fields->setContentsMargins(24, 8, 24, 4);
    fields->setHorizontalSpacing(8);
    fields->addWidget(branchLabel, 0, 0, Qt::AlignRight);
    fields->addWidget(branchList, 0, 1);
    fields->addWidget(userLabel, 1, 0, Qt::AlignRight);
    fields->addWidget(userList, 1, 1);
    fields->addWidget(passwordLabel, 2, 0, Qt::AlignRight);
    fields->addWidget(passwordEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 8);
    buttons->addStretch(1);
    buttons->addWidget(loginButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(branchList, &QComboBox::currentIndexChanged, this, [this] { branchChanged(); });
    // A choice from the opened list, by the mouse or Enter in it, moves on as a click does.
    for (QComboBox* list : {branchList, userList}) {
        list->installEventFilter(this);
        // activated also fires for arrow keys and letters on a closed list. Those have set
        // m_searching and the view is hidden, so the focus stays; a choice from the opened list
        // moves on to the password.
        connect(list, &QComboBox::activated, this, [this, list] {
            if (list->view()->isVisible() || !m_searching) {
                m_searching = false;
                if (list == userList)
                    passwordEdit->setFocus();
            }
        });
    }
    connect(userList, &QComboBox::currentIndexChanged, this, [this] { userChanged(); });
    connect(loginButton, &QPushButton::clicked, this, [this] { logIn(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeRequested(); });
    // Going through click() gives the keyboard the same path into logIn as the mouse.
    KeyRuleFilter::install(passwordEdit, UpperCasePasswordKey, [this] { loginButton->click(); });

    // Last, because it fills the lists and relies on the connections made above.
    FormCreate();
}

void TLoginForm::FormCreate()
{
    // Adding the first branch already changes the current index and calls branchChanged. The flag
    // holds that back until the list is complete.
    BranchesLoaded = false;
    guarded(this, [this] {
        branchesQuery.close();
        branchesQuery.setSql(QStringLiteral("SELECT * FROM SUBELER order BY %1 ASC")
                                 .arg(branchesQuery.connection().dialect().textOrder(QStringLiteral("SUBE"))));
        branchesQuery.open();
        for (branchesQuery.first(); !branchesQuery.eof(); branchesQuery.next())
            branchList->addItem(branchesQuery.text(QStringLiteral("SUBE")));
        if (branchList->count() > 0)
            branchList->setCurrentIndex(0);
    });
    BranchesLoaded = true;
    // The users of the branch shown at opening are listed at once; otherwise a
    // single-branch database could never log in.
    if (branchList->count() > 0)
        branchChanged();
}

void TLoginForm::branchChanged()
{
    if (!BranchesLoaded)
        return;
    guarded(this, [this] { fillUsers(); });
}

// Lists the users of the selected branch. locate() also moves branchesQuery to that branch, and
// logIn depends on it staying there. If the branch is not found, usersQuery stays closed and logIn
// does nothing.
void TLoginForm::fillUsers()
{
    usersQuery.close();
    usersQuery.setSql(QStringLiteral("SELECT * FROM KULLANICILAR WHERE SUBEID=:ID"));
    if (!branchesQuery.locate(QStringLiteral("SUBE"), branchList->currentText()))
        return;
    usersQuery.setParam(QStringLiteral("ID"), branchesQuery.integer(QStringLiteral("ID")));
    usersQuery.open();
    userList->clear();
    for (usersQuery.first(); !usersQuery.eof(); usersQuery.next())
        userList->addItem(usersQuery.text(QStringLiteral("ADI")));
    if (userList->count() > 0) {
        // Index 0 is already current after the first addItem, so this sends no signal; hence the
        // direct call of userChanged().
        userList->setCurrentIndex(0);
        userChanged();
    }
}

// While a list is searched by typing, each key may change the selection. Moving the focus then
// would send the next letter into the password field.
void TLoginForm::userChanged()
{
    if (!m_searching)
        passwordEdit->setFocus();
}

// Tells apart a selection made by searching from a deliberate choice. It sits on the two lists and
// lets their events pass, except Enter, which it consumes.
bool TLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != branchList && watched != userList)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_searching = false; // a choice from the opened list
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The entry found is the choice: on to the next field.
            m_searching = false;
            // With the Tab reason the line edit selects its content, so typing replaces what was
            // there.
            passwordEdit->setFocus(Qt::TabFocusReason);
            return true;
        }
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home
            || key->key() == Qt::Key_End || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // Tab and Space yield text that is empty once trimmed, so they do not count as searching.
        if (arrow || !key->text().trimmed().isEmpty())
            m_searching = true;
    } else if (event->type() == QEvent::FocusOut) {
        m_searching = false;
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::logIn()
{
    guarded(this, [this] {
        // Does nothing while no user list is loaded. locate() puts the cursor on the chosen user,
        // whose password, role and branch are read from that row below.
        if (!usersQuery.isActive() || !usersQuery.locate(QStringLiteral("ADI"), userList->currentText()))
            return;
        // The typed text is encoded and compared in the stored form. An empty result is treated
        // like a wrong password.
        const std::optional<QString> typed = EncodePassword(passwordEdit->text());
        const QString branch = branchList->currentText();
        if (!typed || *typed != usersQuery.text(QStringLiteral("PASSW"))) {
            qCWarning(lcApp, "Giriş reddedildi (şifre hatalı): %s, şube %s", qUtf8Printable(userList->currentText()),
                      qUtf8Printable(branch));
            Prompts::instance().message(this, QStringLiteral("Şifre Hatalı"), QStringLiteral("Hatalı Giriş"),
                                        PromptIcon::Error, PromptButton::Ok);
            passwordEdit->clear();
            passwordEdit->setFocus();
            return;
        }
        vt::CurrentLogin login;
        login.Role = codes::roleOf(usersQuery.integer(QStringLiteral("YETKI")));
        login.BranchId = usersQuery.integer(QStringLiteral("SUBEID"));
        login.UserName = userList->currentText();
        // An administrator gets both rights whatever the branch says. For other roles they come
        // from the branch row fillUsers selected.
        if (login.Role == codes::RoleAdministrator) {
            login.CanSeeOtherBranches = true;
            login.CanRepeatOtherBranches = true;
        } else {
            login.CanSeeOtherBranches = branchesQuery.boolean(QStringLiteral("BASKAGOR"));
            login.CanRepeatOtherBranches = branchesQuery.boolean(QStringLiteral("BASKATEKRAR"));
        }
        qCInfo(lcApp, "Giriş: %s, şube %s, yetki %d", qUtf8Printable(login.UserName), qUtf8Printable(branch),
               int(login.Role));
        TMain& main = m_main();
        // The login is set before the window is shown, so that it opens with the user's role and
        // rights in place.
        main.setCurrentLogin(login);
        if (login.Role != codes::RoleAdministrator)
            main.SetAdministratorTabVisible(false);
        main.ShowMainWindow();
        // Set before accept(), so that closeEvent does not refuse the closing.
        m_closing = true;
        accept();
    });
}

void TLoginForm::closeRequested()
{
    m_closing = true;
    reject();
}

// QDialog answers Escape with reject(), so the key is swallowed here.
void TLoginForm::keyPressEvent(QKeyEvent* event)
{
    // Closes only through its two buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Refuses a close request from the window system, such as Alt+F4, until logIn or closeRequested
// has set m_closing.
void TLoginForm::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vt
