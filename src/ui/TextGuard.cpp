#include "ui/TextGuard.h"

#include "ui/Prompts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace vt {

namespace {

// Whether a change from `before` to `after` may stay.
bool mayStay(const TextCheck& check, const QString& before, const QString& after)
{
    if (!check(after))
        return true;
    // Shortening a text that already failed (a value stored before the rules).
    return after.size() < before.size() && check(before).has_value();
}

class LineGuard : public QObject {
public:
    LineGuard(QLineEdit* edit, TextCheck check)
        : QObject(edit), m_edit(edit), m_check(std::move(check)), m_last(edit->text())
    {
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_reverting)
                m_last = m_edit->text();
        });
    }

private:
    void edited(const QString& text)
    {
        if (mayStay(m_check, m_last, text))
            return;
        const QString message = m_check(text).value_or(QString());
        const qsizetype caret = m_edit->cursorPosition() - (text.size() - m_last.size());
        m_reverting = true;
        m_edit->setText(m_last);
        m_reverting = false;
        m_edit->setCursorPosition(int(qBound<qsizetype>(0, caret, m_last.size())));
        // The box waits until the editor has finished its own key or paste handling.
        QPointer<QLineEdit> edit(m_edit);
        QTimer::singleShot(0, m_edit, [edit, message] {
            if (!edit)
                return;
            Prompts::instance().error(edit->window(), message);
            edit->setFocus(Qt::OtherFocusReason);
        });
    }

    QLineEdit* m_edit;
    TextCheck m_check;
    QString m_last;
    bool m_reverting = false;
};

class MemoGuard : public QObject {
public:
    MemoGuard(QPlainTextEdit* memo, TextCheck check)
        : QObject(memo), m_memo(memo), m_check(std::move(check)), m_last(memo->toPlainText())
    {
        // The document is not changed again while it reports a change: the
        // review runs once the editor is done.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (m_pending)
                return;
            m_pending = true;
            QMetaObject::invokeMethod(
                this, [this] { review(); }, Qt::QueuedConnection);
        });
    }

private:
    void review()
    {
        m_pending = false;
        const QString text = m_memo->toPlainText();
        if (text == m_last)
            return;
        // Text set by the program replaces the document and leaves nothing to undo.
        const bool typed = m_memo->document()->isUndoAvailable();
        if (!typed || mayStay(m_check, m_last, text)) {
            m_last = text;
            return;
        }
        const QString message = m_check(text).value_or(QString());
        const qsizetype caret = m_memo->textCursor().position() - (text.size() - m_last.size());
        m_memo->setPlainText(m_last);
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(int(qBound<qsizetype>(0, caret, m_last.size())));
        m_memo->setTextCursor(cursor);
        Prompts::instance().error(m_memo->window(), message);
        m_memo->setFocus(Qt::OtherFocusReason);
    }

    QPlainTextEdit* m_memo;
    TextCheck m_check;
    QString m_last;
    bool m_pending = false;
};

} // namespace

void guardText(QLineEdit* edit, TextCheck check)
{
    // The editor's own length limit would cut a paste silently; the check refuses it instead.
    edit->setMaxLength(32767);
    new LineGuard(edit, std::move(check));
}

void guardText(QPlainTextEdit* memo, TextCheck check)
{
    new MemoGuard(memo, std::move(check));
}

} // namespace vt
