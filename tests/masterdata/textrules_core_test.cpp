/*
 * Pins down the rules for stored master data text: which characters may be kept, how long a field
 * may be, how an order number is fitted to its column and which pasted phone numbers are taken.
 * The tests are plain calls on strings, with no window, no database and no state carried between
 * them. FirstUnprintable is tested on its own first and then serves as a tool: the order number
 * test uses it to show that a cut leaves no half character behind. TextProblem turns the same
 * kinds of finding into messages for the user, so its Turkish wording is compared in full.
 */
#include "masterdata/TextRules.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vt::masterdata;

namespace {

struct PrintableCase {
    const char* label;
    QString text;
    bool multiLine;
    // An index from 0 in UTF-16 units, not in visible characters. In "emoji joined" the last
    // joiner is at 18: five units for "AİLE ", eight for the family (2+1+2+1+2), one for the space
    // and four for the thumb with its skin tone.
    qsizetype firstBad; // -1: every character may be stored
};

class Printable : public ::testing::TestWithParam<PrintableCase> { };

TEST_P(Printable, FindsTheFirstCharacterAListWouldNotShowAsItIs)
{
    const PrintableCase& c = GetParam();
    EXPECT_EQ(FirstUnprintable(c.text, c.multiLine), c.firstBad) << c.label;
}

// Several cases mark the two sides of one rule. A joiner passes between emoji but not between
// letters or at the end, and line breaks pass only with multiLine set, while a tab, a line
// separator or a direction mark is refused there too. The tests are named by index because
// GoogleTest allows no spaces or brackets in a name.
INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    ::testing::Values(
        PrintableCase{"turkish", QStringLiteral("ÇARŞI İĞNE ÖĞÜŞ ığüşöç"), false, -1},
        PrintableCase{"quotes", QStringLiteral("O'NEİL \"X\"; DROP TABLE--"), false, -1},
        PrintableCase{"emoji", QStringLiteral("ŞUBE 🍎"), false, -1},
        PrintableCase{"emoji joined", QStringLiteral("AİLE 👨\u200D👩\u200D👧 👍🏽\u200D"), false, 18},
        PrintableCase{"flag and keycap", QStringLiteral("🇹🇷 1\uFE0F\u20E3"), false, -1},
        PrintableCase{"nul", QStringLiteral("AB") + QChar(0) + QStringLiteral("C"), false, 2},
        PrintableCase{"tab", QStringLiteral("A\tB"), false, 1},
        PrintableCase{"escape", QStringLiteral("A\x1b[31mB"), false, 1},
        PrintableCase{"next line (C1)", QStringLiteral("AB\u0085"), false, 2},
        PrintableCase{"delete", QStringLiteral("A\u007F"), false, 1},
        PrintableCase{"line break in a name", QStringLiteral("A\r\nB"), false, 1},
        PrintableCase{"line break in a memo", QStringLiteral("A\r\nB\nC"), true, -1},
        PrintableCase{"tab in a memo", QStringLiteral("A\n\tB"), true, 2},
        PrintableCase{"right-to-left override", QStringLiteral("ALİ\u202EFDP.EXE"), false, 3},
        PrintableCase{"isolate", QStringLiteral("\u2067ALİ"), false, 0},
        PrintableCase{"right-to-left mark", QStringLiteral("ALİ\u200F"), true, 3},
        PrintableCase{"zero width space", QStringLiteral("AL\u200Bİ"), false, 2},
        PrintableCase{"joiner between letters", QStringLiteral("AL\u200Dİ"), false, 2},
        PrintableCase{"byte order mark", QStringLiteral("\uFEFFALİ"), false, 0},
        PrintableCase{"soft hyphen", QStringLiteral("AL\u00ADİ"), false, 2},
        PrintableCase{"line separator", QStringLiteral("A\u2028B"), true, 1},
        PrintableCase{"lone surrogate", QStringLiteral("A") + QChar(0xD83C) + QStringLiteral("B"), false, 1},
        PrintableCase{"non-character", QStringLiteral("A\uFFFF"), false, 1},
        PrintableCase{"tag characters", QStringLiteral("A") + QString::fromUcs4(U"\U000E0041"), false, 1}),
    [](const ::testing::TestParamInfo<PrintableCase>& info) { return std::to_string(info.index); });

TEST(TextProblem, NamesTheFieldTheLimitAndWhatToDo)
{
    // The limit is inclusive: 200 characters give no problem, 201 give the message with both
    // numbers in it.
    EXPECT_FALSE(TextProblem(fields::branchName, QString(200, QLatin1Char('A'))));
    EXPECT_EQ(TextProblem(fields::branchName, QString(201, QLatin1Char('A'))).value_or(QString()),
              QStringLiteral("Şube adı en fazla 200 karakter olabilir; girilen metin 201 karakter. "
                             "Metni kısaltıp yeniden deneyin."));
    // The message counts from 1, so the mark at index 3 is reported as the 4th character.
    EXPECT_EQ(TextProblem(fields::userName, QStringLiteral("ALİ\u202EFDP")).value_or(QString()),
              QStringLiteral("Kullanıcı adı görünmeyen veya yazı yönünü değiştiren karakter içeremez (4. karakter: "
                             "yazı yönü işareti U+202E). Bu karakteri silin; metni başka bir yerden kopyaladıysanız "
                             "elle yazın."));
    // Positions count characters, an emoji as one.
    EXPECT_EQ(TextProblem(fields::productName, QStringLiteral("🍎🍎") + QChar(0)).value_or(QString()),
              QStringLiteral("Ürün adı görünmeyen veya yazı yönünü değiştiren karakter içeremez (3. karakter: NUL). "
                             "Bu karakteri silin; metni başka bir yerden kopyaladıysanız elle yazın."));
    // A password's characters are never shown.
    EXPECT_EQ(TextProblem(fields::mailPassword, QStringLiteral("gizli\tşifre")).value_or(QString()),
              QStringLiteral("Mail şifresi görünmeyen veya yazı yönünü değiştiren karakter içeremez (6. karakter). "
                             "Bu karakteri silin; metni başka bir yerden kopyaladıysanız elle yazın."));
    // An emoji counts as the two units the server column counts.
    EXPECT_TRUE(TextProblem(fields::smsUser, QString(49, QLatin1Char('A')) + QStringLiteral("🍎")));
}

TEST(TextProblem, AddressCountsItsLineEndsAsStored)
{
    // A break that is already CR LF stays as it is, so converted text does not grow when it is
    // converted again.
    EXPECT_EQ(WithCrLf(QStringLiteral("A\nB\r\nC")), QStringLiteral("A\r\nB\r\nC"));
    // 249 letters, a break and 249 letters are 499 units as typed and 500 as stored, which still
    // fits. One more break makes 502 stored units but only 500 typed ones, so a check on the
    // unconverted text would miss it.
    const QString lines = QString(249, QLatin1Char('A')) + QLatin1Char('\n') + QString(249, QLatin1Char('B'));
    EXPECT_FALSE(TextProblem(fields::address, WithCrLf(lines)));
    EXPECT_TRUE(TextProblem(fields::address, WithCrLf(lines + QLatin1Char('\n'))));
}

TEST(OrderNumber, FullFormWhenItFitsTheColumn)
{
    EXPECT_EQ(FitOrderNumber(QStringLiteral("KÖY ŞUBE"), QStringLiteral("MEHMET"), 1),
              QStringLiteral("KÖY ŞUBE-MEHMET-1"));
    const QString branch(90, QLatin1Char('B'));
    // Exactly at the limit: 90 for the branch, then 1+3+1+5 for "-ALİ-12345", makes 100, so
    // nothing is cut.
    EXPECT_EQ(FitOrderNumber(branch, QStringLiteral("ALİ"), 12345), branch + QStringLiteral("-ALİ-12345"));
    EXPECT_EQ(FitOrderNumber(branch, QStringLiteral("ALİ"), 12345).size(), 100);
}

TEST(OrderNumber, LongNamesAreCutKeepingTheCountAndStayDistinct)
{
    // The two branch names differ only in their 200th character, which no 100-character number can
    // hold. The difference has to reach the number in some other way than through the kept
    // beginning of the name.
    const QString longBranch = QString(199, QChar(0x015E)) + QLatin1Char('1');
    const QString twinBranch = QString(199, QChar(0x015E)) + QLatin1Char('2');
    const QString user = QString(50, QLatin1Char('U'));
    QSet<QString> seen;
    for (const QString& branch : {longBranch, twinBranch}) {
        // Counts of one and of twelve digits: the longer the count, the less room is left for the
        // names, yet the total must stay within 100.
        for (long long n : {1LL, 2LL, 999999999999LL}) {
            const QString number = FitOrderNumber(branch, user, n);
            EXPECT_LE(number.size(), 100) << number.toStdString();
            EXPECT_TRUE(number.startsWith(branch.left(20)));
            EXPECT_TRUE(number.endsWith(QLatin1Char('-') + QString::number(n))) << number.toStdString();
            EXPECT_FALSE(TextProblem(fields::orderNumber, number));
            seen.insert(number);
        }
    }
    EXPECT_EQ(seen.size(), 6); // same cut text, different branches: different numbers
    // The same branch and user always give the same form, so the count goes on.
    EXPECT_EQ(FitOrderNumber(longBranch, user, 7).chopped(1), FitOrderNumber(longBranch, user, 8).chopped(1));
    // An emoji at the cut is never split.
    QString emoji(70, QLatin1Char('A'));
    // 70 letters and 20 emoji are 110 units, so the branch name alone is too long and the cut can
    // fall among the surrogate pairs.
    for (int i = 0; i < 20; ++i)
        emoji += QStringLiteral("🍎");
    const QString cut = FitOrderNumber(emoji, user, 1);
    EXPECT_LE(cut.size(), 100);
    // Half a pair would be found here as a lone surrogate.
    EXPECT_EQ(FirstUnprintable(cut, false), -1) << cut.toStdString();
}

TEST(GsmPaste, TakesAWholeNumberOrNothing)
{
    // A stored number has ten places: ten digits fill them, seven digits get three leading spaces.
    // Spaces, brackets, hyphens and dots are dropped as separators, but another character, such as
    // an apostrophe or a hidden mark, refuses the whole paste instead of being skipped.
    struct Row {
        QString pasted;
        std::optional<QString> stored;
    } rows[] = {
        {QStringLiteral("5321234567"), QStringLiteral("5321234567")},
        {QStringLiteral(" (532) 123-45 67 "), QStringLiteral("5321234567")},
        {QStringLiteral("532.123.45.67"), QStringLiteral("5321234567")},
        {QStringLiteral("1234567"), QStringLiteral("   1234567")},
        {QStringLiteral("05321234567"), std::nullopt}, // trunk prefix: not guessed away
        {QStringLiteral("+905321234567"), std::nullopt},
        {QStringLiteral("53212345678"), std::nullopt}, // one digit too many: never cut
        {QStringLiteral("532123"), std::nullopt},
        {QStringLiteral("532\u202E1234567"), std::nullopt},
        {QStringLiteral("532") + QChar(0) + QStringLiteral("1234567"), std::nullopt},
        {QStringLiteral("٥٣٢١٢٣٤٥٦٧"), std::nullopt}, // other digits than 0-9
        {QStringLiteral("532'1234567"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GsmFromPastedText(r.pasted), r.stored) << r.pasted.toStdString();
}

} // namespace
