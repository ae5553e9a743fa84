/*
 * Lets the user type a name and a password and pick a role, and hands the three back as plain
 * values. The constructor builds the fields on the EntryDialog frame and chains them for Tab and
 * Enter. Nothing is checked or encoded here: a caller may fill the fields with setEntries, shows
 * the dialog, and reads entries() after it was accepted.
 */
#include "masterdata/FKullaniciEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "masterdata/PasswordCodec.h"
#include "schema/Codes.h"
#include "ui/KeyRuleFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt::masterdata {

TKullaniciEkle::TKullaniciEkle(QWidget* parent)
    : EntryDialog(QStringLiteral("KullaniciEkle"), EnterKey::PressesButton, parent)
{
    setFixedSize(237, 170);
    useSmallFont();

    m_userNameEdit = makeLineEdit(QStringLiteral("userNameEdit"), fields::userName);
    m_passwordEdit = makeLineEdit(QStringLiteral("passwordEdit"), fields::userPassword);
    setPasswordMode(m_passwordEdit);
    m_roleCombo = new QComboBox(this);
    m_roleCombo->setObjectName(QStringLiteral("roleCombo"));
    m_roleCombo->addItems(codes::roleCaptions());
    // The role constant serves as a box position, and entries() returns the position as the role.
    // The order of roleCaptions() must therefore match the role codes.
    m_roleCombo->setCurrentIndex(codes::RoleStandard);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    const QList<QPair<QLabel*, QWidget*>> rows{
        {makeLabel(QStringLiteral("userNameLabel"), QStringLiteral("Kullanıcı Adı :")), m_userNameEdit},
        {makeLabel(QStringLiteral("passwordLabel"), QStringLiteral("Program Şifresi :")), m_passwordEdit},
        {makeLabel(QStringLiteral("roleLabel"), QStringLiteral("Yetki :")), m_roleCombo},
    };
    for (int row = 0; row < int(rows.size()); ++row) {
        grid->addWidget(rows.at(row).first, row, 0, Qt::AlignRight);
        grid->addWidget(rows.at(row).second, row, 1);
        rows.at(row).second->setMaximumWidth(133);
    }
    layOutWithButtons(grid, QMargins(4, 12, 4, 10));
    setTabChain({m_userNameEdit, m_passwordEdit, m_roleCombo});

    // Enter moves along name, password and role to "Kaydet".
    setFirstField(m_userNameEdit, FirstFocus::OnShowAndFirstActivation, Qt::OtherFocusReason);
    // The line edits take Enter through their key rule filter, while the combo box needs onEnter.
    KeyRuleFilter::install(m_userNameEdit, UpperCaseNameKey, [this] { m_passwordEdit->setFocus(); });
    KeyRuleFilter::install(m_passwordEdit, UpperCasePasswordKey, [this] { m_roleCombo->setFocus(); });
    onEnter(m_roleCombo, [this] { saveButton()->setFocus(); });
}

UserEntries TKullaniciEkle::entries() const
{
    return {m_userNameEdit->text(), m_passwordEdit->text(), m_roleCombo->currentIndex()};
}

void TKullaniciEkle::setEntries(const QString& userName, const QString& password, const QString& roleCaption)
{
    m_userNameEdit->setText(userName);
    m_passwordEdit->setText(password);
    // findText also gives -1 for a caption that is not in the box, so an unknown role, like an
    // empty one, leaves nothing selected and entries() reports -1.
    m_roleCombo->setCurrentIndex(roleCaption.isEmpty() ? -1 : m_roleCombo->findText(roleCaption));
}

} // namespace vt::masterdata
