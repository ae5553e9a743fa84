/*
 * Pins down how a password becomes its stored text and back. Each character is taken as one byte,
 * the bytes are written as Base64 without padding, and decoding reverses this. Characters above
 * U+00FF fit no byte, so encoding them returns no value. The last test covers the upper-casing of
 * a single typed key, which can itself yield such a character.
 */
#include "masterdata/PasswordCodec.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(PasswordCodec, EncodesAsUnpaddedBase64OfTheCharacterCodes)
{
    struct Case {
        QString plain;
        QString stored;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("A"), QStringLiteral("QQ")},
        {QStringLiteral("AB"), QStringLiteral("QUI")},
        {QStringLiteral("ABC"), QStringLiteral("QUJD")},
        {QStringLiteral("1234"), QStringLiteral("MTIzNA")},
        {QStringLiteral("Ç"), QStringLiteral("xw")}, // U+00C7 taken as the byte C7
        {QString(QChar(0xFF)), QStringLiteral("/w")},
    };
    for (const Case& c : cases) {
        const auto encoded = EncodePassword(c.plain);
        ASSERT_TRUE(encoded.has_value()) << c.plain.toStdString();
        EXPECT_EQ(*encoded, c.stored) << c.plain.toStdString();
        // Eight bits per character spread over six-bit digits, rounded up: 1 character gives 13 /
        // 6 = 2, 2 give 21 / 6 = 3, 3 give 29 / 6 = 4 and an empty password gives 0.
        EXPECT_EQ(encoded->size(), (c.plain.size() * 8 + 5) / 6);
        EXPECT_EQ(DecodePassword(*encoded), c.plain) << c.plain.toStdString();
    }
}

TEST(PasswordCodec, RoundTripsEveryLatin1Character)
{
    QString all;
    for (int code = 0; code <= 0xFF; ++code)
        all += QChar(char16_t(code));
    // The prefix makes lengths 256 to 260, so the last group holds one, two and three bytes in
    // turn (256 % 3 = 1, 257 % 3 = 2, 258 % 3 = 0).
    for (int len = 0; len < 5; ++len) {
        const QString s = all.mid(200, len) + all;
        EXPECT_EQ(DecodePassword(*EncodePassword(s)), s);
    }
}

TEST(PasswordCodec, CharactersAboveLatin1HaveNoStoredForm)
{
    // Ş, Ğ and İ are what the key rule produces from ş, ğ and a typed İ.
    for (const QString& s : {QStringLiteral("ŞİFRE"), QStringLiteral("AĞ"), QStringLiteral("İ"), QStringLiteral("€")}) {
        EXPECT_FALSE(IsEncodablePassword(s)) << s.toStdString();
        EXPECT_FALSE(EncodePassword(s).has_value()) << s.toStdString();
    }
}

TEST(PasswordCodec, DecodeStopsAtACharacterOutsideTheAlphabet)
{
    EXPECT_EQ(DecodePassword(QString()), QString());
    EXPECT_EQ(DecodePassword(QStringLiteral("QUJD*QUJD")), QStringLiteral("ABC"));
    // Two digits carry 12 bits: the byte 41 for A, then four spare bits that are dropped.
    EXPECT_EQ(DecodePassword(QStringLiteral("QU=")), QStringLiteral("A"));
    EXPECT_EQ(DecodePassword(QStringLiteral("Q")), QString()); // leftover bits dropped
    EXPECT_EQ(DecodePassword(QStringLiteral("ŞQUJD")), QString());
}

TEST(PasswordCodec, KeyRuleUpperCasesTypedCharacters)
{
    const std::pair<QChar, QChar> cases[] = {
        {QLatin1Char('i'), QLatin1Char('I')},
        {QChar(0x0131), QLatin1Char('I')}, // i, ı
        {QChar(0x015F), QChar(0x015E)},
        {QChar(0x011F), QChar(0x011E)}, // ş, ğ
        {QChar(0x00E7), QChar(0x00C7)},
        {QChar(0x0130), QChar(0x0130)}, // ç, İ
        {QChar(0x00FC), QChar(0x00DC)},
        {QChar(0x00F6), QChar(0x00D6)}, // ü, ö
        {QLatin1Char('a'), QLatin1Char('A')},
        {QLatin1Char('7'), QLatin1Char('7')},
        {QLatin1Char(' '), QLatin1Char(' ')},
        {QLatin1Char('*'), QLatin1Char('*')},
        {QChar(13), QChar(13)},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(UpperCasePasswordKey(typed), expected) << int(typed.unicode());
}
