#include "masterdata/GsmEdit.h"

namespace vt::masterdata {

namespace {
constexpr char16_t kBlank = u'_';
// Qt reads "0" as an optional digit and "9" as a required one.
const QString kMask = QStringLiteral("(000)999-9999;_");
} // namespace

GsmEdit::GsmEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(kMask);
}

QString GsmEdit::maskText() const
{
    const QString shown = displayText();
    QString area;
    for (int i = 1; i <= 3 && i < shown.size(); ++i)
        if (shown.at(i).isDigit())
            area += shown.at(i);
    QString text = QLatin1Char('(') + area.rightJustified(3, QLatin1Char(' ')) + QLatin1Char(')');
    for (int i = 5; i < 13; ++i) {
        const QChar c = i < shown.size() ? shown.at(i) : QChar(kBlank);
        text += (c == QChar(kBlank)) ? QLatin1Char(' ') : c;
    }
    return text;
}

void GsmEdit::setMaskText(const QString& text)
{
    clear();
    const QString padded = text.leftJustified(13, QLatin1Char(' '), true);
    for (int i = 0; i < 13; ++i) {
        const QChar c = padded.at(i);
        if (!c.isDigit() || i == 0 || i == 4 || i == 8)
            continue;
        setCursorPosition(i);
        insert(QString(c));
    }
    setCursorPosition(1);
    setModified(false);
}

} // namespace vt::masterdata
