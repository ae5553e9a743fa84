#include "masterdata/NameKeyRule.h"

namespace vt {

QChar UpperCaseNameKey(QChar c)
{
    if (c == QLatin1Char('i'))
        return QChar(0x0130);
    if (c == QChar(0x0131))
        return QLatin1Char('I');
    return c.toUpper();
}

} // namespace vt
