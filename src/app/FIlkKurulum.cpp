/*
 * Asks for a branch name, an administrator name and a password typed twice, and closes as accepted
 * only when check() finds nothing wrong. Kaydet leads to the overridden accept(), which shows the
 * first problem and leaves the dialog open. Nothing is written to the database here; after
 * acceptance the entries can be read through the three getters.
 */
#include "app/FIlkKurulum.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "masterdata/PasswordCodec.h"
#include "masterdata/TextRules.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"
#include "ui/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace vt {

namespace {
bool isBlank(const QString& text)
{
    // Only the ordinary space is removed, and from a copy: "   " counts as blank, while a text
    // holding a tab does not.
    return QString(text).remove(QLatin1Char(' ')).isEmpty();
}
} // namespace

TIlkKurulum::TIlkKurulum(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Velmora Tedarik - İlk Kurulum"));
    auto* intro =
        new QLabel(QStringLiteral("Veritabanında henüz kullanıcı yok. İlk şubeyi ve yöneticisini tanımlayın."), this);
    intro->setWordWrap(true);

    branchEdit = new QLineEdit(this);
    administratorEdit = new QLineEdit(this);
    passwordEdit = new QLineEdit(this);
    passwordAgainEdit = new QLineEdit(this);
    // Bounded by their columns: what does not fit is refused whole, never cut.
    masterdata::bindToField(branchEdit, masterdata::fields::branchName);
    masterdata::bindToField(administratorEdit, masterdata::fields::userName);
    masterdata::bindToField(passwordEdit, masterdata::fields::userPassword);
    // Both password editors are bound to the same field, so the repetition accepts and refuses the
    // same texts as the first entry.
    masterdata::bindToField(passwordAgainEdit, masterdata::fields::userPassword);
    setPasswordMode(passwordEdit);
    setPasswordMode(passwordAgainEdit);
    KeyRuleFilter::install(branchEdit, UpperCaseNameKey, [this] { administratorEdit->setFocus(); });
    KeyRuleFilter::install(administratorEdit, UpperCaseNameKey, [this] { passwordEdit->setFocus(); });
    KeyRuleFilter::install(passwordEdit, UpperCasePasswordKey, [this] { passwordAgainEdit->setFocus(); });
    // The callbacks form a chain from the branch down to Kaydet. They capture this and read the
    // member only when called, which is why this one may name saveButton although the button is
    // created further down.
    KeyRuleFilter::install(passwordAgainEdit, UpperCasePasswordKey, [this] { saveButton->setFocus(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Şube Adı :"), branchEdit);
    form->addRow(QStringLiteral("Yönetici Adı :"), administratorEdit);
    form->addRow(QStringLiteral("Program Şifresi :"), passwordEdit);
    form->addRow(QStringLiteral("Şifre (Tekrar) :"), passwordAgainEdit);

    saveButton = new QPushButton(icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cancelButton = new QPushButton(icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    // The QObject base lets line edits and buttons share one table.
    const std::pair<QObject*, const char*> named[] = {
        {branchEdit, "branchEdit"},     {administratorEdit, "administratorEdit"},
        {passwordEdit, "passwordEdit"}, {passwordAgainEdit, "passwordAgainEdit"},
        {saveButton, "saveButton"},     {cancelButton, "cancelButton"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
    // An auto-default button would be clicked by Enter in a line edit, submitting the dialog
    // before all fields are filled.
    saveButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &TIlkKurulum::accept);
    connect(cancelButton, &QPushButton::clicked, this, &TIlkKurulum::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

// Returned as typed: isBlank() tests a stripped copy, so spaces around the name are still there
// for whoever reads it. The same holds for userName().
QString TIlkKurulum::branchName() const
{
    return branchEdit->text();
}

QString TIlkKurulum::userName() const
{
    return administratorEdit->text();
}

QString TIlkKurulum::password() const
{
    return passwordEdit->text();
}

// The order decides which message appears when several entries are wrong: blank names first, then
// texts that break their field's rule, then the password comparison, and last the password's
// characters.
QString TIlkKurulum::check() const
{
    if (isBlank(branchName()))
        return QStringLiteral("Şube adı boş geçilemez.");
    if (isBlank(userName()))
        return QStringLiteral("Kullanıcı adı boş geçilemez.");
    // Only the first password entry is tested here; the comparison below ties the repetition to
    // it, so a second test would add nothing.
    for (const auto& [field, text] : {std::pair(&masterdata::fields::branchName, branchName()),
                                      std::pair(&masterdata::fields::userName, userName()),
                                      std::pair(&masterdata::fields::userPassword, password())}) {
        if (const std::optional<QString> problem = masterdata::TextProblem(*field, text))
            return *problem;
    }
    if (passwordEdit->text() != passwordAgainEdit->text())
        return QStringLiteral("Şifreler aynı değil.");
    // insertUser() in FirstRun.cpp raises this same message when the password cannot be encoded.
    // Testing here tells the user while the entry can still be corrected.
    if (!IsEncodablePassword(password()))
        return PasswordCharactersProblem();
    return {};
}

void TIlkKurulum::accept()
{
    const QString problem = check();
    if (!problem.isEmpty()) {
        // Returning without calling QDialog::accept() is what keeps the dialog open with its
        // entries intact.
        Prompts::instance().error(this, problem);
        return;
    }
    QDialog::accept();
}

} // namespace vt
