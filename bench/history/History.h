#pragma once

// A chain's history as the benchmarks use it: 30 branches with two users each,
// 200 suppliers, 3,000 products and `years` years of orders ending today,
// 40,000 orders a year (about 110 a day) with five lines each; the same rows
// every time but for the dates, which end on the day the file is made so that
// the windows that open on today find a day's orders. Orders of earlier days
// are dispatched (lines sent, orders processed), today's are not.

#include "db/Connection.h"
#include "db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace vt::bench {

inline QString historyFileName(int years)
{
    return QStringLiteral("velmora-history-%1y.sqlite").arg(years);
}

// Makes `file` unless it exists with today's orders. Returns false on failure.
inline bool makeHistory(const QString& file, int years)
{
    const int days = 365 * years;
    const int orders = 40000 * years;
    if (QFileInfo::exists(file)) {
        db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench-history-look"));
        db::Query q(c, QStringLiteral("SELECT COUNT(*) AS ADET FROM SIPARIS WHERE TARIH >= date('now','localtime')"));
        q.open();
        const bool current = q.value(QStringLiteral("ADET")).toInt() > 0;
        q.close();
        c.remove();
        if (current)
            return true;
        QFile::remove(file);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench-history-fill"));
    c.createSchema();
    const auto exec = [&](const QString& sql) { c.execute(sql); };
    const QString n = QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<%1) ");
    c.inTransaction([&] {
        exec(n.arg(30)
             + QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) "
                              "SELECT 'ŞUBE ' || I, '', 0, 0 FROM N"));
        exec(n.arg(60)
             + QStringLiteral("INSERT INTO KULLANICILAR (ADI,SUBEID,YETKI,PASSW) SELECT 'KULLANICI ' || I, "
                              "1 + (I - 1) % 30, CASE WHEN I = 1 THEN 2 ELSE 0 END, '' FROM N"));
        exec(n.arg(200)
             + QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) SELECT "
                              "'TEDARİKÇİ ' || I, 't' || I || '@firma.test', '', '5320000000', 'ADRES', "
                              "CASE WHEN I % 2 = 0 THEN 'Mail' ELSE 'Sms' END FROM N"));
        exec(n.arg(3000)
             + QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) SELECT 'ÜRÜN ' || I, "
                              "'KG', 1 + I % 200, 'BÖLÜM ' || (I % 12) FROM N"));
        exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SMSPASS,SMSBASLIK,MAILUSER,MAILPASS,MAILSMTP,MAILPORT,"
                            "SMSTURKCE,SONSAAT) VALUES ('velmora','','VELMORA','siparis@velmora.test','',"
                            "'localhost',465,0,'23:59:00')"));
        // Order I falls on day I % days (the last day is today), between 06:00 and 21:00.
        exec(n.arg(orders)
             + QStringLiteral(
                   "INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) SELECT "
                   "1 + (I * 7) % 30, strftime('%Y-%m-%d %H:%M:%S', date('now','localtime'), '-' || (%1 - 1 - I % %1) "
                   "|| ' days', '+' || (360 + (I * 37) % 900) || ' minutes'), 0, CASE WHEN I % 7 = 0 THEN "
                   "'SABAH TESLİM' END, CASE WHEN I % %1 = %1 - 1 THEN 0 ELSE 1 END, 'S-' || I, 'KASA' FROM N")
                   .arg(days));
        exec(n.arg(orders)
             + QStringLiteral(
                   "INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM,ILETIM_TARIHI) SELECT I, "
                   "1 + (I * 7 + L * 13) % 3000, L, 1 + (1 + (I * 7 + L * 13) % 3000) % 200, "
                   "CASE WHEN I % %1 = %1 - 1 THEN 0 ELSE 1 END, NULL FROM N, (SELECT 1 AS L UNION ALL SELECT 2 "
                   "UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5)")
                   .arg(days));
    });
    c.remove();
    return true;
}

} // namespace vt::bench
