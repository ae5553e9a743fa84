/*
 * Checks supplier e-mail addresses character by character and converts GSM numbers between stored
 * and masked form.
 */
#include "masterdata/ContactRules.h"

namespace vt::masterdata {

bool IsValidEmail(const QString& address)
{
    int at = -1;
    bool dotAfterAt = false;
    for (int i = 0; i < address.size(); ++i) {
        const char16_t c = address.at(i).unicode();
        if (c == u'@') {
            if (at >= 0)
                return false;
            at = i;
            continue;
        }
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-' || c == u'.';
        if (!allowed)
            return false;
        if (c == u'.' && at >= 0)
            dotAfterAt = true;
    }
    return at >= 0 && dotAfterAt && !address.endsWith(QLatin1Char('.'));
}

QString GsmDigits(const QString& maskText)
{
    QString digits = maskText;
    digits.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('-'));
    return digits;
}

QString GsmMaskText(const QString& stored)
{
    // Pads or cuts to exactly ten characters, so the slices below always exist; "532" becomes
    // "(532)   -    ".
    const QString ten = stored.leftJustified(10, QLatin1Char(' '), true);
    return QLatin1Char('(') + ten.left(3) + QLatin1Char(')') + ten.mid(3, 3) + QLatin1Char('-') + ten.mid(6, 4);
}

} // namespace vt::masterdata
