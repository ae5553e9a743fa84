/*
 * Lets the user enter a branch name and tick two permissions about other branches' orders, and
 * exchanges them with the caller as one BranchEntries value. The constructor builds the fields on
 * the EntryDialog frame and gives Tab and Enter the same path through them. The entries are not
 * checked here; that is left to whoever shows the dialog.
 */
#include "masterdata/FSubeEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "ui/KeyRuleFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt::masterdata {

TSubeEkle::TSubeEkle(QWidget* parent) : EntryDialog(QStringLiteral("SubeEkle"), EnterKey::PressesButton, parent)
{
    setFixedSize(369, 183);
    useSmallFont();

    m_branchNameEdit = makeLineEdit(QStringLiteral("branchNameEdit"), fields::branchName);
    m_branchNameEdit->setFixedWidth(217);
    m_seeOtherOrdersCheck = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Görebilir"), this);
    m_seeOtherOrdersCheck->setObjectName(QStringLiteral("seeOtherOrdersCheck"));
    m_useOtherOrdersCheck = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Kullanabilir"), this);
    m_useOtherOrdersCheck->setObjectName(QStringLiteral("useOtherOrdersCheck"));

    // The name beside its label, the permissions under it.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(makeLabel(QStringLiteral("branchNameLabel"), QStringLiteral("Şube Adı :")), 0, 0, Qt::AlignRight);
    // Left-aligned because the check boxes below share this column and may make it wider than the
    // edit.
    grid->addWidget(m_branchNameEdit, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_seeOtherOrdersCheck, 1, 1);
    grid->addWidget(m_useOtherOrdersCheck, 2, 1);
    layOutWithButtons(grid, QMargins(16, 16, 16, 12));
    setTabChain({m_branchNameEdit, m_seeOtherOrdersCheck, m_useOtherOrdersCheck});

    // Enter moves along the name and the two permissions to "Kaydet".
    setFirstField(m_branchNameEdit, FirstFocus::OnShowAndFirstActivation, Qt::OtherFocusReason);
    KeyRuleFilter::install(m_branchNameEdit, UpperCaseNameKey, [this] { m_seeOtherOrdersCheck->setFocus(); });
    // Only Return and Enter are caught, so the space bar still toggles a check box.
    onEnter(m_seeOtherOrdersCheck, [this] { m_useOtherOrdersCheck->setFocus(); });
    onEnter(m_useOtherOrdersCheck, [this] { saveButton()->setFocus(); });
}

BranchEntries TSubeEkle::entries() const
{
    // The values fill BranchEntries by position, so swapping the two check boxes would still
    // compile but exchange the permissions.
    return {m_branchNameEdit->text(), m_seeOtherOrdersCheck->isChecked(), m_useOtherOrdersCheck->isChecked()};
}

// The two permissions are set independently; ticking one does not change the other.
void TSubeEkle::setEntries(const BranchEntries& entries)
{
    m_branchNameEdit->setText(entries.name);
    m_seeOtherOrdersCheck->setChecked(entries.maySeeOtherOrders);
    m_useOtherOrdersCheck->setChecked(entries.mayUseOtherOrders);
}

} // namespace vt::masterdata
