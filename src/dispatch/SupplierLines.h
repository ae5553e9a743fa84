#pragma once

#include <QList>
#include <QString>

namespace vt::db {
class RowSet;
}

namespace vt::dispatch {

// A supplier's line of the day as the SMS text and the e-mail's order list take it.
struct SupplierLine {
    QString subesi;
    QString urunadi;
    double miktar = 0;
    QString birim;
};

// The lines of `tedHar` (fields SUBESI, URUNADI, MIKTAR, BIRIM, DURUM) in its
// order; lines already sent are left out when `onlyUnsent`. A missing field
// reads as empty.
QList<SupplierLine> SupplierLines(const db::RowSet& tedHar, bool onlyUnsent);

} // namespace vt::dispatch
