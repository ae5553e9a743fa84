/*
 * Builds the common frame of the entry dialogs and steers focus, Enter and the save loop for them.
 * A derived constructor makes its fields with the helpers here, lays them out with the two
 * buttons, then sets the tab chain, the first field and the Enter actions. At run time
 * execUntilValid shows the dialog, onSaveClicked accepts it, and the caller's check decides
 * whether it is shown again.
 */
#include "masterdata/EntryDialog.h"

#include "masterdata/FieldEditors.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
        // A push button inside a QDialog is auto-default unless told otherwise, so Enter in a
        // field would click it.
        if (enterKey == EnterKey::NeverCloses) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void EntryDialog::useSmallFont()
{
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
}

QLabel* EntryDialog::makeLabel(const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // The default QRect() is not valid, so a label made without a geometry is left to the layout.
    if (geometry.isValid()) {
        label->setGeometry(geometry);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

QLineEdit* EntryDialog::makeLineEdit(const QString& name, const TextField& field)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    bindToField(edit, field);
    return edit;
}

void EntryDialog::layOutWithButtons(QLayout* fields, const QMargins& margins)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void EntryDialog::setTabChain(const QList<QWidget*>& fields)
{
    QList<QWidget*> chain = fields;
    chain << m_saveButton << m_cancelButton;
    // Links neighbours in pairs: fields A and B give A to B, B to "Kaydet", "Kaydet" to "Vazgeç".
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

// The same dialog object serves each round, so its widgets still hold the entries when it is shown
// again. A cancelled round returns before the check runs.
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
    // A second call for the same control replaces its earlier action.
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
        // Cleared before the focus moves, so that later activations leave the focus alone.
        m_focusFirstFieldOnActivation = false;
        focusFirstField();
    }
    return QDialog::event(event);
}

void EntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Armed again at each show, so a dialog that comes back after a refused check also starts at
    // its first field.
    m_focusFirstFieldOnActivation = m_firstFocus == FirstFocus::OnShowAndFirstActivation;
    focusFirstField();
}

void EntryDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would click the default button here; accepting the event also keeps it from
    // travelling on to a parent.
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
            // Returning true ends the key press here. Passed on, it could reach the dialog's own
            // Enter handling and press a button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vt::masterdata
