#pragma once

#include <QString>

namespace vt::masterdata {

// An e-mail address as the supplier form accepts it: ASCII letters, digits, "_",
// "-" and "." around at most one "@", a "." somewhere after the "@", and no "."
// at the end.
bool IsValidEmail(const QString& address);

// The GSM editor's mask text "(AAA)BBB-CCCC" without its parentheses and dash:
// the ten positions, a space where nothing was typed.
QString GsmDigits(const QString& maskText);

// The mask text the GSM editor shows for a stored value (the inverse of GsmDigits).
QString GsmMaskText(const QString& stored);

} // namespace vt::masterdata
