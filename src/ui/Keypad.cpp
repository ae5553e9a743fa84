/*
 * Holds the arithmetic-free text rules of a number keypad and the conversion between its comma
 * text and a double. Key presses edit the display string, and the number is read from it at the
 * end.
 */
#include "ui/Keypad.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace vt {

void KeypadState::pressDigit(QChar digit)
{
    // Starting from "1", pressing 1 then 2 gives "1" and then "12". Without firstDigit the 2 would
    // replace the 1, because the display again equals the start value.
    const bool replaces = display == QStringLiteral("0") || display == fiyati;
    if (replaces && firstDigit) {
        display = QString(digit);
        firstDigit = false;
        return;
    }
    display += digit;
}

void KeypadState::pressComma()
{
    if (!display.isEmpty() && !display.endsWith(QLatin1Char(',')))
        display += QLatin1Char(',');
}

void KeypadState::pressDelete()
{
    display.chop(1);
    if (display.isEmpty())
        display = QStringLiteral("0");
}

bool KeypadState::pressConfirm()
{
    // Compares the exact text, so "0,5" passes.
    if (display.isEmpty() || display == QStringLiteral("0"))
        return false;
    if (display.endsWith(QLatin1Char(',')))
        display += QLatin1Char('0');
    return true;
}

double QuantityFromKeypadText(const QString& text)
{
    // Only the comma separates decimals; a dot is not part of the Turkish input form.
    static const QRegularExpression form(QStringLiteral("^\\s*([+-]?)(\\d*)(?:,(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return 1;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // A lone comma or sign has no digits and counts as unreadable, while ",5" becomes "0.5" and
    // "3," becomes "3".
    if (whole.isEmpty() && fraction.isEmpty())
        return 1;
    QString plain = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return 1;
    return value;
}

QString QuantityToKeypadText(double quantity)
{
    // Fifteen significant digits hide the binary noise that +1/-1 leave on
    // decimals (1.1 - 1 shows as 0,1).
    QString text = QString::number(quantity, 'g', 15);
    // The 'g' format turns to exponents for very large or small values, such as 1e+15, which
    // QuantityFromKeypadText() would not accept; fixed notation keeps the text readable by it.
    if (text.contains(QLatin1Char('e')))
        text = QString::number(quantity, 'f', QLocale::FloatingPointShortest);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace vt
