#include "masterdata/EntryDialog.h"

#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QKeyEvent>
#include <QPushButton>

namespace vt::masterdata {

bool isEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

EntryDialog::EntryDialog(const QString& name, EnterKey enterKey, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_enterKey(enterKey)
{
    setObjectName(name);
    setWindowTitle(name);

    m_saveButton = new QPushButton(vt::icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_cancelButton = new QPushButton(vt::icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* button : {m_saveButton, m_cancelButton}) {
        button->setFixedSize(75, 25);
        if (enterKey == EnterKey::NeverCloses) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool EntryDialog::execUntilValid(const std::function<bool()>& entriesPass)
{
    for (;;) {
        if (Prompts::instance().execDialog(*this) != QDialog::Accepted)
            return false;
        if (entriesPass())
            return true;
    }
}

void EntryDialog::setFirstField(QWidget* field, FirstFocus when, Qt::FocusReason reason)
{
    m_firstField = field;
    m_firstFocus = when;
    m_firstFocusReason = reason;
}

void EntryDialog::onEnter(QWidget* control, std::function<void()> onEnter)
{
    m_onEnter.insert(control, std::move(onEnter));
    control->installEventFilter(this);
}

void EntryDialog::onSaveClicked()
{
    accept();
}

void EntryDialog::focusFirstField()
{
    if (m_firstField)
        m_firstField->setFocus(m_firstFocusReason);
}

bool EntryDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_focusFirstFieldOnActivation) {
        m_focusFirstFieldOnActivation = false;
        focusFirstField();
    }
    return QDialog::event(event);
}

void EntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_focusFirstFieldOnActivation = m_firstFocus == FirstFocus::OnShowAndFirstActivation;
    focusFirstField();
}

void EntryDialog::keyPressEvent(QKeyEvent* event)
{
    if (m_enterKey == EnterKey::NeverCloses && isEnterKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool EntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event))) {
        const auto action = m_onEnter.constFind(watched);
        if (action != m_onEnter.constEnd()) {
            (*action)();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vt::masterdata
