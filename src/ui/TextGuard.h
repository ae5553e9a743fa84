#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace vt {

// Why a text cannot be taken, as the message the user reads; nothing when it can.
using TextCheck = std::function<std::optional<QString>(const QString&)>;

// Keeps what the user types, pastes or drops into an editor within `check`: an
// edit that would make the text fail is undone whole and its message is shown
// ("Hata" box), so a paste is taken whole or not at all, never cut. Text that
// the program puts into the editor is left to the save checks, and an edit that
// only shortens a text that already fails goes through, so that a stored value
// that no longer fits can be corrected. A refused edit has still been reported
// by textEdited: listeners read the editor's text, which is restored by then.
void guardText(QLineEdit* edit, TextCheck check);
// The same for a memo. Its text is checked as it stands after each change.
void guardText(QPlainTextEdit* memo, TextCheck check);

} // namespace vt
