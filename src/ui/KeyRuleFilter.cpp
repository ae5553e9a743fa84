/*
 * Rewrites single characters as they are typed into a line edit, and can take over Enter. The
 * filter sees each key press before the edit does: returning false lets the edit handle the key
 * itself, returning true means the filter has done the work. A separate helper switches an edit to
 * masked input.
 */
#include "ui/KeyRuleFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>

namespace vt {

// The edit becomes the parent, so the filter is destroyed with it and m_edit does not outlive its
// target.
KeyRuleFilter::KeyRuleFilter(QLineEdit* edit, Rule rule, std::function<void()> onEnter)
    : QObject(edit), m_edit(edit), m_rule(std::move(rule)), m_onEnter(std::move(onEnter))
{ }

KeyRuleFilter* KeyRuleFilter::install(QLineEdit* edit, Rule rule, std::function<void()> onEnter)
{
    auto* filter = new KeyRuleFilter(edit, std::move(rule), std::move(onEnter));
    edit->installEventFilter(filter);
    return filter;
}

bool KeyRuleFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Handled before the read-only test, so Enter also works on an edit that cannot be typed
        // into.
        if (!m_onEnter)
            return false;
        m_onEnter();
        return true;
    }
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint() || m_edit->isReadOnly())
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QChar converted = m_rule ? m_rule(text.at(0)) : text.at(0);
    if (converted == text.at(0))
        return false;
    // insert() replaces the selection and respects the validator, as ordinary typing would.
    m_edit->insert(QString(converted));
    return true;
}

namespace {
class AsteriskStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // No delay, so the last typed character is not shown in clear for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void setPasswordMode(QLineEdit* edit)
{
    auto* style = new AsteriskStyle;
    // setStyle() does not take ownership; without a parent the style would leak.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

} // namespace vt
