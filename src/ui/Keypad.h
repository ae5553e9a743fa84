#pragma once

#include <QChar>
#include <QString>

namespace vt {

// The quantity keypad's text editing, without the window: the window feeds its
// key presses through here and shows `display`.
struct KeypadState {
    QString display = QStringLiteral("1");
    // The caller's start value; while the display still shows it (or "0") the
    // first digit replaces the display instead of being appended.
    QString fiyati = QStringLiteral("1");
    // Set when the keypad opens, cleared by the first replacing digit, never set again.
    bool firstDigit = true;

    void pressDigit(QChar digit);
    void pressComma();
    void pressDelete();
    // "Onayla": false when the keypad must stay open ("0" or empty display);
    // otherwise completes a trailing comma with "0" and returns true.
    bool pressConfirm();
};

// The one rule every caller applies to the confirmed keypad text: a decimal
// number with the comma as separator, a trailing comma meaning no fraction;
// anything that does not convert (two commas, empty text) gives 1.
double QuantityFromKeypadText(const QString& text);

// A quantity as the keypad's start text: shortest decimal form with the comma
// as separator (5 -> "5", 2.5 -> "2,5").
QString QuantityToKeypadText(double quantity);

} // namespace vt
