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
    return QString(text).remove(QLatin1Char(' ')).isEmpty();
}
} // namespace

TIlkKurulum::TIlkKurulum(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Velmora Tedarik - İlk Kurulum"));
    auto* intro =
        new QLabel(QStringLiteral("Veritabanında henüz kullanıcı yok. İlk şubeyi ve yöneticisini tanımlayın."), this);
    intro->setWordWrap(true);

    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit2 = new QLineEdit(this);
    cxTextEdit3 = new QLineEdit(this);
    cxTextEdit4 = new QLineEdit(this);
    // Bounded by their columns: what does not fit is refused whole, never cut.
    masterdata::bindToField(cxTextEdit1, masterdata::fields::branchName);
    masterdata::bindToField(cxTextEdit2, masterdata::fields::userName);
    masterdata::bindToField(cxTextEdit3, masterdata::fields::userPassword);
    masterdata::bindToField(cxTextEdit4, masterdata::fields::userPassword);
    setPasswordMode(cxTextEdit3);
    setPasswordMode(cxTextEdit4);
    KeyRuleFilter::install(cxTextEdit1, UpperCaseNameKey, [this] { cxTextEdit2->setFocus(); });
    KeyRuleFilter::install(cxTextEdit2, UpperCaseNameKey, [this] { cxTextEdit3->setFocus(); });
    KeyRuleFilter::install(cxTextEdit3, UpperCasePasswordKey, [this] { cxTextEdit4->setFocus(); });
    KeyRuleFilter::install(cxTextEdit4, UpperCasePasswordKey, [this] { cxButton1->setFocus(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Şube Adı :"), cxTextEdit1);
    form->addRow(QStringLiteral("Yönetici Adı :"), cxTextEdit2);
    form->addRow(QStringLiteral("Program Şifresi :"), cxTextEdit3);
    form->addRow(QStringLiteral("Şifre (Tekrar) :"), cxTextEdit4);

    cxButton1 = new QPushButton(icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cxButton2 = new QPushButton(icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    const std::pair<QObject*, const char*> named[] = {
        {cxTextEdit1, "cxTextEdit1"}, {cxTextEdit2, "cxTextEdit2"}, {cxTextEdit3, "cxTextEdit3"},
        {cxTextEdit4, "cxTextEdit4"}, {cxButton1, "cxButton1"},     {cxButton2, "cxButton2"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
    cxButton1->setAutoDefault(false);
    cxButton2->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, &TIlkKurulum::accept);
    connect(cxButton2, &QPushButton::clicked, this, &TIlkKurulum::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

QString TIlkKurulum::branchName() const
{
    return cxTextEdit1->text();
}

QString TIlkKurulum::userName() const
{
    return cxTextEdit2->text();
}

QString TIlkKurulum::password() const
{
    return cxTextEdit3->text();
}

QString TIlkKurulum::check() const
{
    if (isBlank(branchName()))
        return QStringLiteral("Şube adı boş geçilemez.");
    if (isBlank(userName()))
        return QStringLiteral("Kullanıcı adı boş geçilemez.");
    for (const auto& [field, text] : {std::pair(&masterdata::fields::branchName, branchName()),
                                      std::pair(&masterdata::fields::userName, userName()),
                                      std::pair(&masterdata::fields::userPassword, password())}) {
        if (const std::optional<QString> problem = masterdata::TextProblem(*field, text))
            return *problem;
    }
    if (cxTextEdit3->text() != cxTextEdit4->text())
        return QStringLiteral("Şifreler aynı değil.");
    if (!IsEncodablePassword(password()))
        return PasswordCharactersProblem();
    return {};
}

void TIlkKurulum::accept()
{
    const QString problem = check();
    if (!problem.isEmpty()) {
        Prompts::instance().error(this, problem);
        return;
    }
    QDialog::accept();
}

} // namespace vt
