#pragma once

#include <QChar>

namespace vt {

// The key rule of every name editor: "i" becomes "İ", "ı" becomes "I", any other
// character its simple upper-case form when it has one.
QChar UpperCaseNameKey(QChar c);

} // namespace vt
