/*
 * Drives the quantity keypad through its buttons and key events and checks the display, the
 * caption and the number handed back. AskQuantity returns only once its dialog is answered, so a
 * test first queues a handler with ScriptedPrompts; the handler runs while the keypad is open and
 * works it, and in the table-driven test it also copies what it sees into locals. The assertions
 * on those locals and on the returned optional follow after the call. The last two tests open no
 * dialog and check the conversions between text and number directly.
 */
#include "ui/MiktarForm.h"

#include "Find.h"
#include "ScriptedPrompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using vt::AskQuantity;
using vt::TMiktar;
using vt::test::ScriptedPrompts;

namespace {

// Works the keypad like a user: digits and ',' press their keys, 'S' is "Sil",
// 'O' is "Onayla", 'V' is "Vazgeç", 'E' is Enter and 'X' is Escape on the display.
void press(TMiktar& keypad, const QString& keys)
{
    for (const QChar key : keys) {
        // A key that closes the dialog ends the script, so nothing is sent to a hidden keypad.
        if (!keypad.isVisible())
            break;
        QPushButton* button = nullptr;
        if (key.isDigit())
            button = keypad.digitButton(key);
        else if (key == QLatin1Char(','))
            button = vt::test::child<QPushButton>(&keypad, "commaButton");
        else if (key == QLatin1Char('S'))
            button = vt::test::child<QPushButton>(&keypad, "deleteButton");
        else if (key == QLatin1Char('O'))
            button = vt::test::child<QPushButton>(&keypad, "confirmButton");
        else if (key == QLatin1Char('V'))
            button = vt::test::child<QPushButton>(&keypad, "cancelButton");
        // 'E' and 'X' have no button, so the pointer is still null for them and they go to the
        // display as key events.
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (key == QLatin1Char('E')) {
            QTest::keyClick(vt::test::child<QLineEdit>(&keypad, "display"), Qt::Key_Return);
        } else if (key == QLatin1Char('X')) {
            QTest::keyClick(vt::test::child<QLineEdit>(&keypad, "display"), Qt::Key_Escape);
        } else {
            ADD_FAILURE() << "unknown key in script: " << QString(key).toStdString();
        }
    }
}

struct Sequence {
    const char* name;
    double current;
    // True starts the display at "1" whatever the current value is; false starts it with the
    // current value in comma form.
    bool newLine;
    const char* startDisplay;
    const char* keys;
    const char* endDisplay;
    // Empty when AskQuantity must return nothing, either because the keys cancel or because the
    // keypad is still open after the last one.
    std::optional<double> value;
};

class WorkedSequence : public ::testing::TestWithParam<Sequence> { };

TEST_P(WorkedSequence, PressesTheRealKeys)
{
    const Sequence& s = GetParam();
    QString startShown, endShown, caption, fiyati;
    bool stillOpen = false;
    ScriptedPrompts prompts;
    prompts.expectDialog<TMiktar>([&](TMiktar& keypad) {
        caption = keypad.windowTitle();
        fiyati = keypad.startValue();
        startShown = vt::test::child<QLineEdit>(&keypad, "display")->text();
        press(keypad, QString::fromUtf8(s.keys));
        endShown = vt::test::child<QLineEdit>(&keypad, "display")->text();
        stillOpen = keypad.isVisible();
        // A keypad left open would keep AskQuantity from returning, so it is cancelled here, after
        // its state has been recorded.
        if (stillOpen)
            QTest::mouseClick(vt::test::child<QPushButton>(&keypad, "cancelButton"), Qt::LeftButton);
    });

    const std::optional<double> value = AskQuantity(nullptr, s.current, s.newLine);

    EXPECT_EQ(caption.toStdString(), "MİKTAR");
    // The start value is "1" even in rows whose display starts with "5" or "2,5".
    EXPECT_EQ(fiyati.toStdString(), "1");
    EXPECT_EQ(startShown.toStdString(), s.startDisplay);
    EXPECT_EQ(endShown.toStdString(), s.endDisplay);
    if (s.value) {
        EXPECT_FALSE(stillOpen) << "keypad should have closed";
        ASSERT_TRUE(value.has_value());
        EXPECT_DOUBLE_EQ(*value, *s.value);
    } else {
        EXPECT_FALSE(value.has_value());
    }
}

// On a new line the first digit replaces the 1: "25" gives 2, then 25. A comma keeps it: ",5"
// gives 1,5. In "7S4", 7 replaces the 1, "Sil" leaves 0, and 4 is then appended as "04", worth 4.
// "Onayla" completes "1," to "1,0" and refuses 0; Enter leaves "4," as it is and accepts 0. A
// second comma later in the text is taken, and the unreadable "2,5,5" comes back as 1.
INSTANTIATE_TEST_SUITE_P(Keypad, WorkedSequence,
                         ::testing::Values(
                             // The worked sequences of the keypad.
                             Sequence{"TwoFive", 0, true, "1", "25O", "25", 25.0},
                             Sequence{"OneOne", 0, true, "1", "11O", "11", 11.0},
                             Sequence{"CommaFive", 0, true, "1", ",5O", "1,5", 1.5},
                             Sequence{"TrailingComma", 0, true, "1", ",O", "1,0", 1.0},
                             Sequence{"AppendsToCurrent", 5, false, "5", "3O", "53", 53.0},
                             Sequence{"SilThenDigit", 5, false, "5", "S3O", "3", 3.0},
                             Sequence{"ZeroAfterFirstDigit", 0, true, "1", "7S4O", "04", 4.0},
                             Sequence{"TwoCommas", 2.5, false, "2,5", ",5O", "2,5,5", 1.0},
                             Sequence{"EnterOnZero", 0, true, "1", "SE", "0", 0.0},
                             // Keys and keyboard around them.
                             Sequence{"OnaylaOnZeroStaysOpen", 0, true, "1", "SO", "0", std::nullopt},
                             Sequence{"SilOnOneCharacterShowsZero", 7, false, "7", "S", "0", std::nullopt},
                             Sequence{"CommaAfterCommaRefused", 0, true, "1", ",,5O", "1,5", 1.5},
                             Sequence{"EnterKeepsTrailingComma", 0, true, "1", "4,E", "4,", 4.0},
                             Sequence{"EscapeCancels", 3, false, "3", "9X", "39", std::nullopt},
                             Sequence{"VazgecCancels", 0, true, "1", "8V", "8", std::nullopt},
                             Sequence{"DecimalCurrent", 0.1 + 1.0 - 1.0, false, "0,1", "SSS2O", "2", 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keypad, EscapeWithoutFocusOnTheDisplayCancels)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TMiktar>([](TMiktar& keypad) {
        // With the focus gone and Escape sent to the dialog itself, cancelling cannot depend on
        // the display receiving the key.
        vt::test::child<QLineEdit>(&keypad, "display")->clearFocus();
        QTest::keyClick(&keypad, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskQuantity(nullptr, 1, true).has_value());
}

TEST(Keypad, KeysTakeNoFocusSoEnterStaysWithTheDisplay)
{
    ScriptedPrompts prompts;
    prompts.expectDialog<TMiktar>([](TMiktar& keypad) {
        QTest::mouseClick(keypad.digitButton(QLatin1Char('6')), Qt::LeftButton);
        // The keyboard's digits do not reach the read-only display.
        QTest::keyClick(vt::test::child<QLineEdit>(&keypad, "display"), Qt::Key_9);
        // Key_Enter is the number pad's key, while press() sends Key_Return; both must confirm.
        // The result 6, not 69, also shows that the typed 9 was ignored.
        QTest::keyClick(vt::test::child<QLineEdit>(&keypad, "display"), Qt::Key_Enter);
    });
    const auto value = AskQuantity(nullptr, 1, true);
    ASSERT_TRUE(value.has_value());
    EXPECT_DOUBLE_EQ(*value, 6.0);
}

TEST(Keypad, CallerRuleReadsTheCommaForm)
{
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"25", 25},   {"1,5", 1.5}, {"5,", 5},    {"12,0", 12}, {"04", 4}, {"0", 0},   {",5", 0.5},
        {"1.000", 1}, {"1.5", 1},   {"2,5,5", 1}, {"", 1},      {",", 1},  {"abc", 1}, {"-2,25", -2.25},
    };
    // The comma is the only decimal separator. Text that cannot be read falls back to 1, so
    // "1.000" is 1 and not a thousand, and an empty text is 1 as well, while "0" stays 0.
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(vt::QuantityFromKeypadText(QString::fromUtf8(row.text)), row.value)
            << "text \"" << row.text << "\"";
}

TEST(Keypad, StartTextIsTheShortestCommaForm)
{
    // 1.1 - 1.0 is not exactly 0.1 in binary, yet the text must be "0,1" without the rounding
    // noise. Large values get neither group separators nor an exponent.
    const struct {
        double value;
        const char* text;
    } rows[] = {{5, "5"}, {2.5, "2,5"}, {1000, "1000"}, {0, "0"}, {1.1 - 1.0, "0,1"}, {1234567.125, "1234567,125"}};
    for (const auto& row : rows)
        EXPECT_EQ(vt::QuantityToKeypadText(row.value).toStdString(), row.text);
}

} // namespace
