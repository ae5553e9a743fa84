/*
 * Drives an editor through the clipboard and key events, and builds the Turkish messages that
 * tests compare against. Both paste helpers replace the clipboard's text, focus the editor, send
 * the keys and end in settle(), so that whatever the paste queued has run before the caller
 * checks.
 */
#include "TextInput.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace vt::test {

void settle()
{
    // Handling one event can queue another, such as a box opened by a queued call, so a single
    // pass may not be enough.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void paste(QWidget* editor, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    settle();
}

void pasteOver(QWidget* editor, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    settle();
}

QString unprintable(const QString& caption, const QString& where, bool entering)
{
    return caption + QStringLiteral(" görünmeyen veya yazı yönünü değiştiren karakter içeremez (") + where
        + (entering ? QStringLiteral("). Metin alınmadı; bu karakter olmadan yeniden yazın ya da yapıştırın.")
                    : QStringLiteral("). Bu karakteri silin; metni başka bir yerden kopyaladıysanız elle yazın."));
}

QString tooLong(const QString& caption, int limit, int length)
{
    return QStringLiteral("%1 en fazla %2 karakter olabilir; girilen metin %3 karakter. Metni kısaltıp yeniden "
                          "deneyin.")
        .arg(caption)
        .arg(limit)
        .arg(length);
}

} // namespace vt::test
