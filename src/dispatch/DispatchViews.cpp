#include "dispatch/DispatchViews.h"

namespace vt::dispatch {

// The day's statements select the day by a half-open range on SIPARIS.TARIH
// (:GUN, :ERTESI; see BindDay), which its index serves, and reach the lines and
// suppliers from the day's orders. The last ORDER BY term (the row's ID) only
// fixes the order of rows that tie on every earlier term.
QString SipListSql(const SqlDialect& dialect)
{
    // SAAT repeats TARIH so that the grid can show the time in a column of its own.
    return QStringLiteral("SELECT *, (SELECT SUBE FROM SUBELER WHERE ID=SUBEID) AS SUBE, TARIH AS SAAT "
                          "FROM SIPARIS WHERE TARIH>=:GUN AND TARIH<:ERTESI ORDER BY %1 ASC, TARIH DESC, "
                          "ISLENDI ASC, ID ASC")
        .arg(dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=SUBEID)")));
}

QString SipHarSql()
{
    return QStringLiteral("select *, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM URUNLER "
                          "WHERE ID=URUNID) AS BIRIM, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, "
                          "(SELECT YONTEM FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM FROM SIPHAR WHERE SIPARISID=:ID");
}

QString TedListSql(const SqlDialect& dialect)
{
    return QStringLiteral("SELECT H.TED_ID, T.UNVAN, T.GSM, T.MAIL, T.MAIL2, T.YONTEM FROM SIPARIS S "
                          "INNER JOIN SIPHAR H ON H.SIPARISID=S.ID LEFT JOIN TEDARIKCI T ON T.ID=H.TED_ID "
                          "WHERE S.TARIH>=:GUN AND S.TARIH<:ERTESI GROUP BY H.TED_ID,T.UNVAN,T.GSM,T.MAIL,"
                          "T.MAIL2,T.YONTEM ORDER BY %1, H.TED_ID")
        .arg(dialect.textOrder(QStringLiteral("T.UNVAN")));
}

// The CROSS JOIN (an inner join by its WHERE) keeps SQLite on the day's orders
// first, and the unary plus keeps it off the supplier index for the lines (it
// reaches them by SIPARISID): left to itself it walks every line of the
// supplier, of every year, through that index.
QString ChangedLineSql()
{
    return QStringLiteral("CASE WHEN COALESCE(H.DURUM,0)=0 AND (EXISTS (SELECT 1 FROM ILETIMHAR R INNER JOIN "
                          "ILETIM I ON I.ID=R.ILETIMID WHERE R.SIPHARID=H.ID AND I.KABUL=1) OR EXISTS (SELECT 1 "
                          "FROM DEGISIKLIK D WHERE D.SIPHARID=H.ID AND D.ILETIMID IS NULL)) THEN 1 ELSE 0 END");
}

QString TedHarSql(const SqlDialect& dialect, LinesOf linesOf, bool withChanges)
{
    // Lines without a supplier (TED_ID -1 or NULL, or a supplier deleted since)
    // answer to TED_ID -1 in the window's form.
    const QString supplier = linesOf == LinesOf::SupplierOrNone
        ? QStringLiteral("COALESCE((SELECT T.ID FROM TEDARIKCI T WHERE T.ID=H.TED_ID),-1)")
        : QStringLiteral("+H.TED_ID");
    return QStringLiteral("select H.*, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM "
                          "URUNLER WHERE ID=URUNID) AS BIRIM, (SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID) AS "
                          "DEPARTMAN, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, (SELECT YONTEM "
                          "FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM, (SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID) "
                          "AS SUBESI, S.SIPARISNO AS SIPARISNO, %1 AS TARIH%6 FROM SIPARIS S CROSS JOIN SIPHAR H "
                          "WHERE H.SIPARISID=S.ID AND S.TARIH>=:GUN AND S.TARIH<:ERTESI AND %5=:TED_ID "
                          "ORDER BY %2 ASC,%3 ASC, %4 ASC, H.ID ASC")
        .arg(dialect.dayOf(QStringLiteral("S.TARIH")),
             dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID)")),
             dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE ID=URUNID)")), supplier,
             withChanges ? QString(QStringLiteral(", ") + ChangedLineSql() + QStringLiteral(" AS DEGISTI"))
                         : QString());
}

void BindDay(db::Query& query, const QDate& day)
{
    const SqlDialect& dialect = query.connection().dialect();
    query.setParam(QStringLiteral("GUN"), dialect.dayStart(day));
    query.setParam(QStringLiteral("ERTESI"), dialect.dayStart(day.addDays(1)));
}

} // namespace vt::dispatch
