/*
 * Fills an existing schema with orders whose totals can be worked out by hand, and offers a
 * throwaway SQLite file to put them in. The fixture's constructor writes branches, suppliers,
 * products and then orders with their lines, and keeps the generated ids for the tests.
 * writeDispatchRecord() adds the attempts on top and refers to those lines by position. Each
 * insert passes through exec(), which remembers the last id, so an id has to be picked up before
 * the next statement runs.
 */
#pragma once
// A small purchasing month with known totals for the analysis reports: two
// units of one product (AYRAN in ADET and in KOLİ), names that only the Turkish
// alphabet orders right (Ç, İ, Ş before U), an order at 23:59 and one at 00:00
// of the next day, and lines of a deleted supplier.
#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <atomic>

namespace vt::test {

class ReportFixture {
public:
    // These ids are written explicitly in the inserts below and must match them. Id 9 gets no
    // TEDARIKCI row at all; products and lines pointing at it are what makes it a deleted
    // supplier.
    enum Supplier { SekerciId = 1, UncuId = 2, CiftlikId = 3, DeletedSupplierId = 9 };
    int cankaya = 0, kadikoy = 0, izmir = 0;
    int ayranAdet = 0, ayranKoli = 0, seker = 0, un = 0, cay = 0;
    // writeDispatchRecord() uses these positions: 2 and 6 are the ŞEKER lines, 3 is AYRAN in ADET
    // for KADIKÖY, 5 ÇAY and 8 the April line. A line added in between shifts them.
    QVector<int> lineIds; // SIPHAR.ID in the order the lines are written below

    // The tables must exist already; nothing here creates them.
    explicit ReportFixture(const db::Connection& connection) : m_connection(connection)
    {
        // Branches go in as KADIKÖY, ÇANKAYA, İZMİR, so a report sorted by id instead of by name
        // shows a different order.
        exec(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('KADIKÖY')"));
        kadikoy = lastId();
        exec(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('ÇANKAYA')"));
        cankaya = lastId();
        exec(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('İZMİR')"));
        izmir = lastId();
        exec(QStringLiteral("INSERT INTO TEDARIKCI (ID, UNVAN, YONTEM) VALUES (1, 'ŞEKERCİ A.Ş.', 'Mail')"));
        exec(QStringLiteral("INSERT INTO TEDARIKCI (ID, UNVAN, YONTEM) VALUES (2, 'UNCU LTD', 'Mail')"));
        exec(QStringLiteral("INSERT INTO TEDARIKCI (ID, UNVAN, YONTEM) VALUES (3, 'ÇİFTLİK SÜT', 'Sms')"));
        ayranAdet = product(QStringLiteral("AYRAN"), QStringLiteral("ADET"), QStringLiteral("İÇECEK"), CiftlikId);
        ayranKoli = product(QStringLiteral("AYRAN"), QStringLiteral("KOLİ"), QStringLiteral("İÇECEK"), CiftlikId);
        un = product(QStringLiteral("UN"), QStringLiteral("KG"), QStringLiteral("KURU GIDA"), UncuId);
        seker = product(QStringLiteral("ŞEKER"), QStringLiteral("KG"), QStringLiteral("KURU GIDA"), SekerciId);
        cay = product(QStringLiteral("ÇAY"), QStringLiteral("KG"), QStringLiteral("İÇECEK"), DeletedSupplierId);

        // March adds up to ADET 10 + 5 = 15, KOLİ 2 + 3 = 5 and KG 5 + 25 + 1.5 + 2.5 = 34 over 8
        // lines. Two of them, UN and the later ŞEKER, are sent on the day of their order, three on
        // the next day and three not at all. The window tests expect these figures, so a changed
        // quantity or time has to be carried over there.
        const int o1 = order(cankaya, QStringLiteral("2025-03-10 23:59:00"));
        line(o1, ayranAdet, 10, CiftlikId, QStringLiteral("2025-03-11 08:00:00"));
        line(o1, ayranKoli, 2, CiftlikId, QStringLiteral("2025-03-11 08:00:00"));
        line(o1, seker, 5, SekerciId, QStringLiteral("2025-03-11 08:00:00"));
        const int o2 = order(kadikoy, QStringLiteral("2025-03-11 00:00:00"));
        line(o2, ayranAdet, 5, CiftlikId, QString());
        line(o2, un, 25, UncuId, QStringLiteral("2025-03-11 02:00:00"));
        line(o2, cay, 1.5, DeletedSupplierId, QString());
        const int o3 = order(izmir, QStringLiteral("2025-03-17 09:30:00"));
        line(o3, seker, 2.5, SekerciId, QStringLiteral("2025-03-17 10:30:00"));
        line(o3, ayranKoli, 3, CiftlikId, QString());
        const int o4 = order(cankaya, QStringLiteral("2025-04-01 10:00:00")); // outside March
        line(o4, un, 100, UncuId, QString());
        exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES ('22:00:00')"));
    }

    // Kept out of the enum above because this supplier exists only after writeDispatchRecord().
    static constexpr int ZeytinciId = 4;

    // The dispatch record of the month, written as the runs write it: failed
    // attempts of several reasons, an accepted attempt that marked ŞEKERCİ's
    // line of 10.03 23:59 at 01:59 (its ILETIM_TARIHI says 08:00), a later
    // resend of that line, an accepted attempt that carried it changed on the
    // wire (not marked), an attempt of April, and ZEYTİNCİ, whose only trace
    // in March is a failed attempt.
    void writeDispatchRecord()
    {
        using dispatch::FailureKind;
        exec(QStringLiteral("INSERT INTO TEDARIKCI (ID, UNVAN, YONTEM) VALUES (4, 'ZEYTİNCİ', 'Mail')"));
        const QVector<int>& l = lineIds;
        // The six failures dated in March are two for ŞEKERCİ, two for ÇİFTLİK SÜT and one each
        // for the deleted supplier and ZEYTİNCİ. The second number of a pair tells whether the
        // attempt marked the line: the accepted one at 00:30 did not, so the line counts as sent
        // at 01:59, two hours after its order.
        attempt(SekerciId, "2025-03-10", "2025-03-10 23:59:30", FailureKind::LoginRefused, {{l[2], 0}});
        attempt(SekerciId, "2025-03-10", "2025-03-11 00:30:00", FailureKind::None, {{l[2], 0}});
        attempt(SekerciId, "2025-03-10", "2025-03-11 01:59:00", FailureKind::None, {{l[2], 1}});
        attempt(SekerciId, "2025-03-12", "2025-03-12 09:00:00", FailureKind::None, {{l[2], 1}});
        attempt(SekerciId, "2025-03-17", "2025-03-17 09:35:00", FailureKind::TimedOut, {{l[6], 0}});
        attempt(CiftlikId, "2025-03-11", "2025-03-11 07:00:00", FailureKind::GatewayRefused, {{l[3], 0}});
        attempt(CiftlikId, "2025-03-11", "2025-03-11 07:10:00", FailureKind::GatewayRefused, {{l[3], 0}});
        attempt(UncuId, "2025-04-01", "2025-04-01 10:05:00", FailureKind::Unreachable, {{l[8], 0}});
        attempt(DeletedSupplierId, "2025-03-11", "2025-03-11 06:00:00", FailureKind::NoRecipient, {{l[5], 0}});
        attempt(ZeytinciId, "2025-03-31", "2025-03-31 23:00:00", FailureKind::Unreachable, {});
    }

    void exec(const QString& sql) const
    {
        // A failing statement fails the test but does not stop it, so later errors may only follow
        // from the first one reported. The method is const, as are product() and order(), which is
        // why m_lastId is mutable.
        QSqlQuery q(m_connection.database());
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        m_lastId = q.lastInsertId().toInt();
    }

private:
    int lastId() const { return m_lastId; }
    void attempt(int supplier, const char* day, const char* at, dispatch::FailureKind kind,
                 const QList<QPair<int, int>>& lines)
    {
        // FailureKind::None stands for acceptance: KABUL becomes 1 and NEDENKODU NULL. Other kinds
        // store 0 and their code in quotes.
        const bool accepted = kind == dispatch::FailureKind::None;
        exec(QStringLiteral(
                 "INSERT INTO ILETIM (CALISMA, TARIH, GUN, KULLANICI, TED_ID, UNVAN, KANAL, KABUL, NEDENKODU) "
                 "VALUES ('rapor', '%1', '%2', 'YÖNETİCİ', %3, '', 'MAIL', %4, %5)")
                 .arg(QString::fromUtf8(at), QString::fromUtf8(day))
                 .arg(supplier)
                 .arg(accepted ? 1 : 0)
                 .arg(accepted ? QStringLiteral("NULL")
                               : QLatin1Char('\'') + dispatch::failureKindCode(kind) + QLatin1Char('\'')));
        // Saved before the loop, because each line inserted there overwrites the last id.
        const int attemptId = lastId();
        for (const auto& [line, marked] : lines)
            exec(
                QStringLiteral("INSERT INTO ILETIMHAR (ILETIMID, SIPHARID, MIKTAR, ISARETLENDI) VALUES (%1, %2, 1, %3)")
                    .arg(attemptId)
                    .arg(line)
                    .arg(marked));
    }
    int product(const QString& name, const QString& unit, const QString& department, int supplier) const
    {
        exec(QStringLiteral("INSERT INTO URUNLER (ADI, BIRIM, TED_ID, DEPARTMAN) VALUES ('%1', '%2', %3, '%4')")
                 .arg(name, unit)
                 .arg(supplier)
                 .arg(department));
        return lastId();
    }
    int order(int branch, const QString& date) const
    {
        // Shared by all fixtures of the process, so an order number is not repeated when several
        // tests build their data.
        static std::atomic<int> number{0};
        exec(QStringLiteral("INSERT INTO SIPARIS (SUBEID, TARIH, TEKRARSAYI, NOTLAR, ISLENDI, SIPARISNO, KAYDEDEN) "
                            "VALUES (%1, '%2', 0, '', 0, 'NO-%3', 'AHMET')")
                 .arg(branch)
                 .arg(date)
                 .arg(++number));
        return lastId();
    }
    // An empty sentAt means not sent: DURUM is 0 and ILETIM_TARIHI NULL. Otherwise DURUM is 1 and
    // the time is stored. The quantity is put in with a decimal point whatever the locale, as SQL
    // needs it.
    void line(int order, int product, double quantity, int supplier, const QString& sentAt)
    {
        exec(QStringLiteral("INSERT INTO SIPHAR (SIPARISID, URUNID, MIKTAR, TED_ID, DURUM, ILETIM_TARIHI) "
                            "VALUES (%1, %2, %3, %4, %5, %6)")
                 .arg(order)
                 .arg(product)
                 .arg(quantity)
                 .arg(supplier)
                 .arg(sentAt.isEmpty() ? 0 : 1)
                 .arg(sentAt.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + sentAt + QLatin1Char('\'')));
        lineIds << lastId();
    }

    db::Connection m_connection;
    mutable int m_lastId = 0;
};

// A real embedded database file with the schema in a temporary folder.
class ReportDatabase {
public:
    ReportDatabase()
    {
        // Qt keeps database connections by name for the whole process, so each object takes a new
        // name and several can live side by side.
        static std::atomic<int> counter{0};
        m_connection = db::Connection::openSqlite(m_dir.filePath(QStringLiteral("reports.sqlite")),
                                                  QStringLiteral("reports-%1").arg(++counter));
        m_connection.createSchema();
    }
    // The destructor's body runs before the members go, so the connection is removed while the
    // folder with its file still exists.
    ~ReportDatabase() { m_connection.remove(); }
    const db::Connection& connection() const { return m_connection; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    db::Connection m_connection;
};

} // namespace vt::test
