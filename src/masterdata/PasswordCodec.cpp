#include "masterdata/PasswordCodec.h"

#include <QLocale>

namespace vt {

const QString& PasswordAlphabet()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    return alphabet;
}

bool IsEncodablePassword(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QString PasswordCharactersProblem()
{
    return QStringLiteral(
        "Şifrede yalnızca Latin harfleri (Ç, Ö, Ü dahil), rakamlar ve klavyedeki işaretler kullanılabilir; Ş, Ğ, İ "
        "gibi harfler, emoji ve başka alfabelerin harfleri kullanılamaz. Şifreyi bunlar olmadan yazın.");
}

std::optional<QString> EncodePassword(const QString& text)
{
    if (!IsEncodablePassword(text))
        return std::nullopt;
    const QString& alphabet = PasswordAlphabet();
    QString result;
    result.reserve((text.size() * 8 + 5) / 6);
    quint32 bits = 0;
    int count = 0;
    for (QChar c : text) {
        bits = (bits << 8) | c.unicode();
        count += 8;
        while (count >= 6) {
            count -= 6;
            result += alphabet.at((bits >> count) & 0x3F);
            bits &= (1u << count) - 1;
        }
    }
    if (count > 0)
        result += alphabet.at((bits << (6 - count)) & 0x3F);
    return result;
}

QString DecodePassword(const QString& text)
{
    const QString& alphabet = PasswordAlphabet();
    QString result;
    quint32 bits = 0;
    int count = 0;
    for (QChar c : text) {
        const qsizetype position = alphabet.indexOf(c, 0, Qt::CaseSensitive);
        if (position < 0)
            break;
        bits = (bits << 6) | quint32(position);
        count += 6;
        if (count >= 8) {
            count -= 8;
            result += QChar(char16_t((bits >> count) & 0xFF));
            bits &= (1u << count) - 1;
        }
    }
    return result;
}

QChar UpperCasePasswordKey(QChar c)
{
    if (c == QLatin1Char('i') || c == QChar(0x0131))
        return QLatin1Char('I');
    const QString upper = QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(QString(c));
    return upper.isEmpty() ? c : upper.at(0);
}

} // namespace vt
