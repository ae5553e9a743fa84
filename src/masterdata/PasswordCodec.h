#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace vt {

// The stored form of user passwords (KULLANICILAR.PASSW): the character codes
// taken as bytes, grouped six bits at a time, most significant first, written
// with the fixed password alphabet and without fill characters. The format is
// shared with the other workstations, so it stays reversible.
//
// Only codes U+0000 to U+00FF can be encoded; a text holding a larger code has
// no stored form (nullopt), never matches at login and cannot be saved.
std::optional<QString> EncodePassword(const QString& text);

// The inverse: stops at the first character outside the alphabet and drops
// leftover bits.
QString DecodePassword(const QString& text);

// True when every character of `text` can be encoded.
bool IsEncodablePassword(const QString& text);
// What the user reads when a password is not encodable: what may be used.
QString PasswordCharactersProblem();

// The key rule of every password editor: "i" and "ı" become "I"; any other
// character its upper-case form under the Turkish locale (first character).
QChar UpperCasePasswordKey(QChar c);

// The 64 characters of the password alphabet, position 0 first.
const QString& PasswordAlphabet();

} // namespace vt
