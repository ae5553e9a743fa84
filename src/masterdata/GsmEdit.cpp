/*
 * A line edit for mobile numbers whose input mask fixes thirteen places: brackets at 0 and 4, a
 * dash at 8, digits elsewhere. Paste by key, context menu, middle click and drop from outside are
 * all routed to pasteNumber, which replaces the whole number or refuses the text. maskText and
 * setMaskText translate between the mask shown on screen and the text with spaces for empty
 * places.
 */
#include "masterdata/GsmEdit.h"

#include "masterdata/ContactRules.h"
#include "masterdata/TextRules.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace vt::masterdata {

namespace {
constexpr char16_t kBlank = u'_';
// Qt reads "0" as an optional digit and "9" as a required one.
const QString kMask = QStringLiteral("(000)999-9999;_");
} // namespace

GsmEdit::GsmEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(kMask);
}

QString GsmEdit::maskText() const
{
    const QString shown = displayText();
    QString area;
    for (int i = 1; i <= 3 && i < shown.size(); ++i)
        if (shown.at(i).isDigit())
            area += shown.at(i);
    // Area digits are gathered without their gaps and pushed right: "(12_)555-1234" on screen
    // becomes "( 12)555-1234".
    QString text = QLatin1Char('(') + area.rightJustified(3, QLatin1Char(' ')) + QLatin1Char(')');
    for (int i = 5; i < 13; ++i) {
        const QChar c = i < shown.size() ? shown.at(i) : QChar(kBlank);
        text += (c == QChar(kBlank)) ? QLatin1Char(' ') : c;
    }
    return text;
}

void GsmEdit::setMaskText(const QString& text)
{
    clear();
    // Shorter text is padded and longer text cut to 13 places, so the index below stays in range.
    const QString padded = text.leftJustified(13, QLatin1Char(' '), true);
    for (int i = 0; i < 13; ++i) {
        const QChar c = padded.at(i);
        if (!c.isDigit() || i == 0 || i == 4 || i == 8)
            continue;
        // The cursor is placed for each digit so that it lands in its own position; inserting in
        // one run would close up the empty places.
        setCursorPosition(i);
        insert(QString(c));
    }
    setCursorPosition(1);
    // Inserting marks the editor as modified, but filling it from code is not a change by the
    // user.
    setModified(false);
}

void GsmEdit::pasteNumber(const QString& text)
{
    if (isReadOnly())
        return;
    const std::optional<QString> stored = GsmFromPastedText(text);
    if (!stored) {
        Prompts::instance().error(window(), GsmPasteRefused());
        return;
    }
    setMaskText(GsmMaskText(*stored));
    // Set after setMaskText, which clears the flag: a paste does count as a user's change.
    setModified(true);
}

void GsmEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        pasteNumber(QGuiApplication::clipboard()->text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void GsmEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Newer Qt names the menu's actions; older ones are known by their caption,
    // translated as the line edit translates it.
    const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        // The caption may carry its shortcut after a tab, as in "&Paste", tab, "Ctrl+V", so just
        // the part before the tab is compared.
        if (action->objectName() != QLatin1String("edit-paste")
            && action->text().section(QLatin1Char('\t'), 0, 0) != pasteCaption)
            continue;
        // Without this, the built-in paste would run as well and push the clipboard text through
        // the mask.
        disconnect(action, nullptr, this, nullptr); // the line edit's own paste
        connect(action, &QAction::triggered, this, [this] { pasteNumber(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(event->globalPos());
}

void GsmEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Middle-click paste uses the selection clipboard, which not every platform has; elsewhere the
    // click is handled as usual.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        event->accept();
        pasteNumber(clipboard->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void GsmEdit::dropEvent(QDropEvent* event)
{
    // A drag that starts in this editor is left to the base class.
    if (event->mimeData()->hasText() && event->source() != this) {
        event->acceptProposedAction();
        pasteNumber(event->mimeData()->text());
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace vt::masterdata
