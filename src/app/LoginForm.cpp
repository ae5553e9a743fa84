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

TLoginForm::TLoginForm(TMain& main, const db::Connection& data, QWidget* parent)
    : TLoginForm([&main]() -> TMain& { return main; }, data, parent)
{ }

TLoginForm::TLoginForm(MainWindow main, const db::Connection& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      branchesQuery(data), usersQuery(data), m_main(std::move(main))
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(caption());
    setFixedSize(409, 324);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    cxImage1 = new QLabel(this);
    cxImage1->setFixedHeight(209);
    cxImage1->setAlignment(Qt::AlignCenter);
    // The banner is drawn at this size (assets/banner.png): shown as it is.
    cxImage1->setPixmap(picture(QStringLiteral("banner")));
    cxImage1->setFocusPolicy(Qt::NoFocus);
    cxImage1->setAttribute(Qt::WA_TranslucentBackground);

    Label1 = new QLabel(QStringLiteral("Şube :"), this);
    cxComboBox1 = new QComboBox(this);
    Label2 = new QLabel(QStringLiteral("Kullanıcı :"), this);
    cxComboBox2 = new QComboBox(this);
    Label3 = new QLabel(QStringLiteral("Program Şifresi :"), this);
    cxTextEdit1 = new QLineEdit(this);
    setPasswordMode(cxTextEdit1);
    cxButton1 = new QPushButton(QStringLiteral("GİRİŞ"), this);
    cxButton2 = new QPushButton(QStringLiteral("KAPAT"), this);
    const std::pair<QObject*, const char*> named[] = {
        {cxImage1, "cxImage1"},       {Label1, "Label1"},           {cxComboBox1, "cxComboBox1"},
        {Label2, "Label2"},           {cxComboBox2, "cxComboBox2"}, {Label3, "Label3"},
        {cxTextEdit1, "cxTextEdit1"}, {cxButton1, "cxButton1"},     {cxButton2, "cxButton2"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
    for (QPushButton* b : {cxButton1, cxButton2}) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        b->setAutoDefault(false);
        b->setMinimumHeight(28);
    }

    auto* fields = new QGridLayout;
    fields->setContentsMargins(24, 8, 24, 4);
    fields->setHorizontalSpacing(8);
    fields->addWidget(Label1, 0, 0, Qt::AlignRight);
    fields->addWidget(cxComboBox1, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignRight);
    fields->addWidget(cxComboBox2, 1, 1);
    fields->addWidget(Label3, 2, 0, Qt::AlignRight);
    fields->addWidget(cxTextEdit1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 8);
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cxImage1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, [this] { cxComboBox1PropertiesChange(); });
    // A choice from the opened list, by the mouse or Enter in it, moves on as a click does.
    for (QComboBox* list : {cxComboBox1, cxComboBox2}) {
        list->installEventFilter(this);
        connect(list, &QComboBox::activated, this, [this, list] {
            if (list->view()->isVisible() || !m_searching) {
                m_searching = false;
                if (list == cxComboBox2)
                    cxTextEdit1->setFocus();
            }
        });
    }
    connect(cxComboBox2, &QComboBox::currentIndexChanged, this, [this] { cxComboBox2PropertiesChange(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    KeyRuleFilter::install(cxTextEdit1, UpperCasePasswordKey, [this] { cxButton1->click(); });

    FormCreate();
}

void TLoginForm::FormCreate()
{
    BranchesLoaded = false;
    guarded(this, [this] {
        branchesQuery.close();
        branchesQuery.setSql(QStringLiteral("SELECT * FROM SUBELER order BY %1 ASC")
                                 .arg(branchesQuery.connection().dialect().textOrder(QStringLiteral("SUBE"))));
        branchesQuery.open();
        for (branchesQuery.first(); !branchesQuery.eof(); branchesQuery.next())
            cxComboBox1->addItem(branchesQuery.text(QStringLiteral("SUBE")));
        if (cxComboBox1->count() > 0)
            cxComboBox1->setCurrentIndex(0);
    });
    BranchesLoaded = true;
    // The users of the branch shown at opening are listed at once; otherwise a
    // single-branch database could never log in.
    if (cxComboBox1->count() > 0)
        cxComboBox1PropertiesChange();
}

void TLoginForm::cxComboBox1PropertiesChange()
{
    if (!BranchesLoaded)
        return;
    guarded(this, [this] { fillUsers(); });
}

void TLoginForm::fillUsers()
{
    usersQuery.close();
    usersQuery.setSql(QStringLiteral("SELECT * FROM KULLANICILAR WHERE SUBEID=:ID"));
    if (!branchesQuery.locate(QStringLiteral("SUBE"), cxComboBox1->currentText()))
        return;
    usersQuery.setParam(QStringLiteral("ID"), branchesQuery.integer(QStringLiteral("ID")));
    usersQuery.open();
    cxComboBox2->clear();
    for (usersQuery.first(); !usersQuery.eof(); usersQuery.next())
        cxComboBox2->addItem(usersQuery.text(QStringLiteral("ADI")));
    if (cxComboBox2->count() > 0) {
        cxComboBox2->setCurrentIndex(0);
        cxComboBox2PropertiesChange();
    }
}

void TLoginForm::cxComboBox2PropertiesChange()
{
    if (!m_searching)
        cxTextEdit1->setFocus();
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != cxComboBox1 && watched != cxComboBox2)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_searching = false; // a choice from the opened list
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The entry found is the choice: on to the next field.
            m_searching = false;
            cxTextEdit1->setFocus(Qt::TabFocusReason);
            return true;
        }
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home
            || key->key() == Qt::Key_End || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        if (arrow || !key->text().trimmed().isEmpty())
            m_searching = true;
    } else if (event->type() == QEvent::FocusOut) {
        m_searching = false;
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::cxButton1Click()
{
    guarded(this, [this] {
        if (!usersQuery.isActive() || !usersQuery.locate(QStringLiteral("ADI"), cxComboBox2->currentText()))
            return;
        const std::optional<QString> typed = EncodePassword(cxTextEdit1->text());
        const QString branch = cxComboBox1->currentText();
        if (!typed || *typed != usersQuery.text(QStringLiteral("PASSW"))) {
            qCWarning(lcApp, "Giriş reddedildi (şifre hatalı): %s, şube %s", qUtf8Printable(cxComboBox2->currentText()),
                      qUtf8Printable(branch));
            Prompts::instance().message(this, QStringLiteral("Şifre Hatalı"), QStringLiteral("Hatalı Giriş"),
                                        PromptIcon::Error, PromptButton::Ok);
            cxTextEdit1->clear();
            cxTextEdit1->setFocus();
            return;
        }
        vt::CurrentLogin login;
        login.Role = codes::roleOf(usersQuery.integer(QStringLiteral("YETKI")));
        login.BranchId = usersQuery.integer(QStringLiteral("SUBEID"));
        login.UserName = cxComboBox2->currentText();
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
        main.setCurrentLogin(login);
        if (login.Role != codes::RoleAdministrator)
            main.SetAdministratorTabVisible(false);
        main.ShowMainWindow();
        m_closing = true;
        accept();
    });
}

void TLoginForm::cxButton2Click()
{
    m_closing = true;
    reject();
}

void TLoginForm::keyPressEvent(QKeyEvent* event)
{
    // Closes only through its two buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLoginForm::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vt
