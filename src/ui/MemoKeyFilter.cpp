/*
 * Rewrites single characters typed into a multi-line memo. A character the rule changes is
 * inserted by the filter and its key press is swallowed; anything else goes on to the memo
 * untouched.
 */
#include "ui/MemoKeyFilter.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace vt {

MemoKeyFilter::MemoKeyFilter(QPlainTextEdit* memo, Rule rule) : QObject(memo), m_memo(memo), m_rule(std::move(rule))
{ }

MemoKeyFilter* MemoKeyFilter::install(QPlainTextEdit* memo, Rule rule)
{
    auto* filter = new MemoKeyFilter(memo, std::move(rule));
    memo->installEventFilter(filter);
    return filter;
}

bool MemoKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_memo || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // The rule is called without a test for empty, so install() needs a callable one.
    const QChar changed = m_rule(text.at(0));
    if (changed == text.at(0))
        return false;
    // Inserts at the cursor and replaces a selection, as typing would.
    m_memo->insertPlainText(QString(changed));
    return true;
}

} // namespace vt
