/*
 * Formats quantities with a QLocale built at each call, so a changed default locale takes effect
 * at the next call.
 */
#include "output/QuantityText.h"

#include <QLocale>

namespace vt::output {

QString SheetQuantityText(double quantity)
{
    const QLocale locale;
    // Rounding comes first, so -0.004 is tested as "-0,00" and loses its sign, while -0.006 stays
    // "-0,01".
    QString text = locale.toString(quantity, 'f', 2);
    // "#,0.00;-#,0.00" gives no sign to a value that rounds to zero.
    if (text.startsWith(locale.negativeSign())
        && locale.toString(0.0, 'f', 2) == text.mid(locale.negativeSign().size()))
        text = text.mid(locale.negativeSign().size());
    return text;
}

QString SupplierQuantityText(double quantity)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(quantity, 'f', QLocale::FloatingPointShortest);
}

QString RunSummaryQuantityText(double quantity)
{
    return QLocale().toString(quantity, 'g', 15);
}

} // namespace vt::output
