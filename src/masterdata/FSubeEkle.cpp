#include "masterdata/FSubeEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "ui/KeyRuleFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt::masterdata {

TSubeEkle::TSubeEkle(QWidget* parent) : EntryDialog(QStringLiteral("SubeEkle"), EnterKey::PressesButton, parent)
{
    setFixedSize(369, 183);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    auto* branchNameLabel = new QLabel(QStringLiteral("Şube Adı :"), this);
    branchNameLabel->setObjectName(QStringLiteral("branchNameLabel"));
    m_branchNameEdit = new QLineEdit(this);
    m_branchNameEdit->setObjectName(QStringLiteral("branchNameEdit"));
    m_branchNameEdit->setFixedWidth(217);
    bindToField(m_branchNameEdit, fields::branchName);
    m_seeOtherOrdersCheck = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Görebilir"), this);
    m_seeOtherOrdersCheck->setObjectName(QStringLiteral("seeOtherOrdersCheck"));
    m_useOtherOrdersCheck = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Kullanabilir"), this);
    m_useOtherOrdersCheck->setObjectName(QStringLiteral("useOtherOrdersCheck"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(branchNameLabel, 0, 0, Qt::AlignRight);
    fields->addWidget(m_branchNameEdit, 0, 1, Qt::AlignLeft);
    fields->addWidget(m_seeOtherOrdersCheck, 1, 1);
    fields->addWidget(m_useOtherOrdersCheck, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton());
    buttons->addWidget(cancelButton());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(m_branchNameEdit, m_seeOtherOrdersCheck);
    setTabOrder(m_seeOtherOrdersCheck, m_useOtherOrdersCheck);
    setTabOrder(m_useOtherOrdersCheck, saveButton());
    setTabOrder(saveButton(), cancelButton());

    // Enter moves along the name and the two permissions to "Kaydet".
    setFirstField(m_branchNameEdit, FirstFocus::OnShowAndFirstActivation, Qt::OtherFocusReason);
    KeyRuleFilter::install(m_branchNameEdit, UpperCaseNameKey, [this] { m_seeOtherOrdersCheck->setFocus(); });
    onEnter(m_seeOtherOrdersCheck, [this] { m_useOtherOrdersCheck->setFocus(); });
    onEnter(m_useOtherOrdersCheck, [this] { saveButton()->setFocus(); });
}

QString TSubeEkle::branchName() const
{
    return m_branchNameEdit->text();
}

bool TSubeEkle::maySeeOtherOrders() const
{
    return m_seeOtherOrdersCheck->isChecked();
}

bool TSubeEkle::mayUseOtherOrders() const
{
    return m_useOtherOrdersCheck->isChecked();
}

void TSubeEkle::setEntries(const QString& branchName, bool maySeeOtherOrders, bool mayUseOtherOrders)
{
    m_branchNameEdit->setText(branchName);
    m_seeOtherOrdersCheck->setChecked(maySeeOtherOrders);
    m_useOtherOrdersCheck->setChecked(mayUseOtherOrders);
}

} // namespace vt::masterdata
