#include "masterdata/References.h"

#include "db/Query.h"

namespace vt::masterdata {

bool IsReferenced(const db::Connection& connection, Referrer referrer, int id)
{
    QString sql;
    switch (referrer) {
    case Referrer::OrderLinesOfSupplier:
        sql = QStringLiteral("SELECT COUNT(ID) FROM SIPHAR WHERE TED_ID=:ID");
        break;
    case Referrer::OrderLinesOfProduct:
        sql = QStringLiteral("SELECT COUNT(ID) FROM SIPHAR WHERE URUNID=:ID");
        break;
    case Referrer::OrdersOfBranch:
        sql = QStringLiteral("SELECT COUNT(ID) FROM SIPARIS WHERE SUBEID=:ID");
        break;
    }
    db::Query count(connection, sql);
    count.setParam(QStringLiteral("ID"), id);
    count.open();
    return !count.isEmpty() && count.valueAt(0, 0).toLongLong() > 0;
}

} // namespace vt::masterdata
