#include "masterdata/TextRules.h"

#include <QCryptographicHash>
#include <QList>

namespace vt::masterdata {

namespace {

struct CodePoint {
    char32_t value = 0;
    qsizetype size = 0; // UTF-16 units; 0 when there is none
};

CodePoint codePointAt(const QString& text, qsizetype i)
{
    if (i < 0 || i >= text.size())
        return {};
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

CodePoint codePointBefore(const QString& text, qsizetype i)
{
    if (i <= 0)
        return {};
    if (text.at(i - 1).isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
        return codePointAt(text, i - 2);
    return codePointAt(text, i - 1);
}

// Pictographs, the emoji presentation selector and the skin-tone modifiers: what
// a zero-width joiner joins inside one emoji.
bool isEmojiPart(const CodePoint& cp)
{
    if (cp.size == 0)
        return false;
    return QChar::category(cp.value) == QChar::Symbol_Other || cp.value == 0xFE0F
        || (cp.value >= 0x1F3FB && cp.value <= 0x1F3FF);
}

bool isDirectionMark(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool printable(const QString& text, qsizetype i, const CodePoint& cp, bool multiLine)
{
    if (QChar::isNonCharacter(cp.value))
        return false;
    switch (QChar::category(cp.value)) {
    case QChar::Other_Control:
        return multiLine && (cp.value == u'\n' || cp.value == u'\r');
    case QChar::Other_Format:
        return cp.value == 0x200D && isEmojiPart(codePointBefore(text, i)) && isEmojiPart(codePointAt(text, i + 1));
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

QString characterName(char32_t c)
{
    if (c == u'\n' || c == u'\r')
        return QStringLiteral("satır sonu");
    if (c == u'\t')
        return QStringLiteral("sekme");
    if (c == 0)
        return QStringLiteral("NUL");
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    if (isDirectionMark(c))
        return QStringLiteral("yazı yönü işareti ") + code;
    return code;
}

} // namespace

qsizetype FirstUnprintable(const QString& text, bool multiLine)
{
    for (qsizetype i = 0; i < text.size();) {
        const CodePoint cp = codePointAt(text, i);
        if (!printable(text, i, cp, multiLine))
            return i;
        i += cp.size;
    }
    return -1;
}

std::optional<QString> TextProblem(const TextField& field, const QString& text, TextMoment moment)
{
    if (text.size() > field.maxLength)
        return QStringLiteral("%1 en fazla %2 karakter olabilir; girilen metin %3 karakter. "
                              "Metni kısaltıp yeniden deneyin.")
            .arg(field.caption)
            .arg(field.maxLength)
            .arg(text.size());
    const qsizetype at = FirstUnprintable(text, field.multiLine);
    if (at < 0)
        return std::nullopt;
    const qsizetype position = QStringView(text).left(at).toUcs4().size() + 1;
    const QString where = field.secret
        ? QStringLiteral("%1. karakter").arg(position)
        : QStringLiteral("%1. karakter: %2").arg(position).arg(characterName(codePointAt(text, at).value));
    if (moment == TextMoment::Entering)
        return QStringLiteral("%1 görünmeyen veya yazı yönünü değiştiren karakter içeremez (%2). "
                              "Metin alınmadı; bu karakter olmadan yeniden yazın ya da yapıştırın.")
            .arg(field.caption, where);
    return QStringLiteral("%1 görünmeyen veya yazı yönünü değiştiren karakter içeremez (%2). "
                          "Bu karakteri silin; metni başka bir yerden kopyaladıysanız elle yazın.")
        .arg(field.caption, where);
}

QString WithCrLf(const QString& plain)
{
    QString text = plain;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString FitOrderNumber(const QString& branchText, const QString& userName, long long count)
{
    const QString head = branchText + QLatin1Char('-') + userName;
    const QString tail = QLatin1Char('-') + QString::number(count);
    const int room = fields::orderNumber.maxLength;
    if (head.size() + tail.size() <= room)
        return head + tail;
    const QByteArray digest = QCryptographicHash::hash(head.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString tag = QLatin1Char('~') + QString::fromLatin1(digest).toUpper();
    qsizetype keep = room - tail.size() - tag.size();
    if (keep > 0 && head.at(keep - 1).isHighSurrogate())
        --keep; // never half an emoji
    return head.left(qMax<qsizetype>(keep, 0)) + tag + tail;
}

std::optional<QString> GsmFromPastedText(const QString& text)
{
    QString digits;
    for (const QChar c : text.trimmed()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (!QStringLiteral(" ()-.").contains(c))
            return std::nullopt;
    }
    if (digits.size() == 10)
        return digits;
    if (digits.size() == 7)
        return QStringLiteral("   ") + digits;
    return std::nullopt;
}

QString GsmPasteRefused()
{
    return QStringLiteral("GSM numarası olarak yalnızca 10 haneli numara (örnek: 5321234567) ya da alan "
                          "kodu olmadan 7 haneli numara yapıştırılabilir. Numarayı başında 0 veya +90 olmadan "
                          "yazın.");
}

} // namespace vt::masterdata
