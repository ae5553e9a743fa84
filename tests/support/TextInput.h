#pragma once

#include <QString>

class QWidget;

namespace vt::test {

// Lets queued events (a refused paste's box, a focus change) run.
void settle();
// Ctrl+V into the editor, as a user pastes from another program.
void paste(QWidget* editor, const QString& text);
// Ctrl+A and Ctrl+V: the pasted text replaces what the editor holds.
void pasteOver(QWidget* editor, const QString& text);

// The messages of the text rules, as a user reads them.
// The refusal of a text with an invisible or direction character: as it is
// typed or pasted (refused whole), or on saving a value already in the editor.
QString unprintable(const QString& caption, const QString& where, bool entering = true);
QString tooLong(const QString& caption, int limit, int length);

} // namespace vt::test
