#include "masterdata/FKullaniciEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "masterdata/PasswordCodec.h"
#include "schema/Codes.h"
#include "ui/KeyRuleFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt::masterdata {

TKullaniciEkle::TKullaniciEkle(QWidget* parent)
    : EntryDialog(QStringLiteral("KullaniciEkle"), EnterKey::PressesButton, parent)
{
    setFixedSize(237, 170);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    auto* userNameLabel = new QLabel(QStringLiteral("Kullanıcı Adı :"), this);
    userNameLabel->setObjectName(QStringLiteral("userNameLabel"));
    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("userNameEdit"));
    bindToField(m_userNameEdit, fields::userName);
    auto* passwordLabel = new QLabel(QStringLiteral("Program Şifresi :"), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    bindToField(m_passwordEdit, fields::userPassword);
    setPasswordMode(m_passwordEdit);
    auto* roleLabel = new QLabel(QStringLiteral("Yetki :"), this);
    roleLabel->setObjectName(QStringLiteral("roleLabel"));
    m_roleCombo = new QComboBox(this);
    m_roleCombo->setObjectName(QStringLiteral("roleCombo"));
    m_roleCombo->addItems(codes::roleCaptions());
    m_roleCombo->setCurrentIndex(codes::RoleStandard);
    for (QWidget* field : {static_cast<QWidget*>(m_userNameEdit), static_cast<QWidget*>(m_passwordEdit),
                           static_cast<QWidget*>(m_roleCombo)})
        field->setMaximumWidth(133);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->addWidget(userNameLabel, 0, 0, Qt::AlignRight);
    fields->addWidget(m_userNameEdit, 0, 1);
    fields->addWidget(passwordLabel, 1, 0, Qt::AlignRight);
    fields->addWidget(m_passwordEdit, 1, 1);
    fields->addWidget(roleLabel, 2, 0, Qt::AlignRight);
    fields->addWidget(m_roleCombo, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton());
    buttons->addWidget(cancelButton());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 12, 4, 10);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(m_userNameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_roleCombo);
    setTabOrder(m_roleCombo, saveButton());
    setTabOrder(saveButton(), cancelButton());

    // Enter moves along name, password and role to "Kaydet".
    setFirstField(m_userNameEdit, FirstFocus::OnShowAndFirstActivation, Qt::OtherFocusReason);
    KeyRuleFilter::install(m_userNameEdit, UpperCaseNameKey, [this] { m_passwordEdit->setFocus(); });
    KeyRuleFilter::install(m_passwordEdit, UpperCasePasswordKey, [this] { m_roleCombo->setFocus(); });
    onEnter(m_roleCombo, [this] { saveButton()->setFocus(); });
}

QString TKullaniciEkle::userName() const
{
    return m_userNameEdit->text();
}

QString TKullaniciEkle::password() const
{
    return m_passwordEdit->text();
}

int TKullaniciEkle::role() const
{
    return m_roleCombo->currentIndex();
}

void TKullaniciEkle::setEntries(const QString& userName, const QString& password, const QString& roleCaption)
{
    m_userNameEdit->setText(userName);
    m_passwordEdit->setText(password);
    m_roleCombo->setCurrentIndex(roleCaption.isEmpty() ? -1 : m_roleCombo->findText(roleCaption));
}

} // namespace vt::masterdata
