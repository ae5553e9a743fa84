#pragma once

#include "masterdata/TextRules.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vt::masterdata {

// Binds an editor to its column: what the user types or pastes must fit and be
// printable, or it is refused whole with the field's message.
void bindToField(QLineEdit* edit, const TextField& field);
// A memo whose lines are stored joined by CR LF counts them so.
void bindToField(QPlainTextEdit* memo, const TextField& field, bool storedWithCrLf);

// The field's message for `text` shown as an error box; false when shown.
bool checkField(QWidget* parent, const TextField& field, const QString& text);

} // namespace vt::masterdata
