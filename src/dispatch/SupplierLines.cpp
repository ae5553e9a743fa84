/*
 * Copies the rows of an order table into plain SupplierLine records, which FillMailTable then
 * writes to the mail table.
 */
#include "dispatch/SupplierLines.h"

#include "db/RowSet.h"

namespace vt::dispatch {

QList<SupplierLine> SupplierLines(const db::RowSet& tedHar, bool onlyUnsent)
{
    const int subesi = tedHar.fieldIndex(QStringLiteral("SUBESI"));
    const int urunadi = tedHar.fieldIndex(QStringLiteral("URUNADI"));
    const int miktar = tedHar.fieldIndex(QStringLiteral("MIKTAR"));
    const int birim = tedHar.fieldIndex(QStringLiteral("BIRIM"));
    const int durum = tedHar.fieldIndex(QStringLiteral("DURUM"));
    QList<SupplierLine> lines;
    for (int r = 0; r < tedHar.recordCount(); ++r) {
        // A negative column index stands for a missing field and gives an invalid QVariant, read
        // as "", 0 or false; without DURUM, then, no line counts as sent.
        auto at = [&](int column) { return column >= 0 ? tedHar.valueAt(r, column) : QVariant(); };
        if (onlyUnsent && at(durum).toBool())
            continue;
        lines.append({at(subesi).toString(), at(urunadi).toString(), at(miktar).toDouble(), at(birim).toString()});
    }
    return lines;
}

} // namespace vt::dispatch
