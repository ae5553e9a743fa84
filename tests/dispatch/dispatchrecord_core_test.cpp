// The dispatch record: its tables on an older database, and the rows a run
// writes per attempt with the lines each carried.
#include "DispatchWorld.h"

#include "db/Query.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "schema/Schema.h"

#include <QFile>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

QStringList rows(const db::Connection& c, const QString& sql, const QHash<QString, QVariant>& params = {})
{
    db::Query q(c, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < q.fieldCount(); ++f)
            fields << q.valueAt(r, f).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// A database made before the record existed gets its tables when a run
// starts; it still counts as a set-up database, and a second call changes nothing.
TEST(RecordTables, AddedToAnOlderDatabase)
{
    TempDatabase db;
    for (const QString& t : {QStringLiteral("ILETIMHAR"), QStringLiteral("ILETIM")})
        db.exec(QStringLiteral("DROP TABLE %1").arg(t));
    EXPECT_FALSE(db.connection().isEmpty());
    EnsureRecordTables(db.connection());
    EnsureRecordTables(db.connection());
    const QStringList tables = db.connection().database().tables();
    for (const QString& t : schema::recordTableNames())
        EXPECT_TRUE(tables.contains(t, Qt::CaseInsensitive)) << t.toStdString();
    db.exec(QStringLiteral("INSERT INTO ILETIM (CALISMA,KABUL) VALUES ('x',1)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM")).toInt(), 1);
}

// The statements a run uses to add the tables to an older server database are
// those of the DBA scripts (which the T-SQL check and the PostgreSQL schema
// test run).
TEST(RecordTables, ServerFormsAreThoseOfTheDbaScripts)
{
    const auto scriptStatements = [](const QString& file) {
        QFile f(QStringLiteral(VT_SOURCE_DIR "/src/schema/") + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QStringList kept;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed() == QLatin1String("GO")) // the end of a batch, as a statement's
                kept << QStringLiteral(";");
            else if (!line.trimmed().startsWith(QLatin1String("--")))
                kept << line;
        }
        QStringList out;
        for (const QString& st : kept.join(QLatin1Char(' ')).split(QLatin1Char(';')))
            out << st.simplified()
                       .replace(QStringLiteral("( "), QStringLiteral("("))
                       .replace(QStringLiteral(" )"), QStringLiteral(")"));
        return out;
    };
    const auto normal = [](QString st) {
        return st.simplified()
            .replace(QStringLiteral("( "), QStringLiteral("("))
            .replace(QStringLiteral(" )"), QStringLiteral(")"));
    };
    const QStringList tsql = scriptStatements(QStringLiteral("sqlserver.sql"));
    for (const QString& st : schema::recordSqlServerStatements())
        EXPECT_TRUE(tsql.contains(normal(st))) << st.toStdString();
    const QStringList pg = scriptStatements(QStringLiteral("postgresql.sql"));
    for (const QString& st : schema::recordPostgreSqlStatements())
        EXPECT_TRUE(pg.contains(normal(st))) << st.toStdString();
    // The same for the branch order index and the orphan list with its triggers
    // (PostgreSQL's functions hold ';' in their bodies: the schema test runs them).
    for (const QString& st : schema::historySqlServerStatements())
        EXPECT_TRUE(tsql.contains(normal(st))) << st.toStdString();
    for (const QString& st : schema::historyPostgreSqlStatements()) {
        if (!st.startsWith(QLatin1String("CREATE OR REPLACE FUNCTION")))
            EXPECT_TRUE(pg.contains(normal(st))) << st.toStdString();
    }
}

class Record : public DispatchWorld { };

// One row per attempt and channel, one line row per carried line; the three
// history statements find them by supplier, by line and by day.
TEST_F(Record, RowsPerAttemptWithTheirLines)
{
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("refused@firma.test"),
                           QStringLiteral("5320000002"));
    const int o = order(branch, QStringLiteral("M-1"));
    const int la1 = line(o, a, QStringLiteral("Elma"), 2);
    const int la2 = line(o, a, QStringLiteral("Ayva"), 1.5);
    const int lb = line(o, b, QStringLiteral("Nar"), 3);
    gateway.enqueue(smsReply("05"));

    DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    RunOptions options;
    options.user = QStringLiteral("AYŞE");
    const RunSummary summary = run.Batch(options);

    ASSERT_EQ(summary.suppliers.size(), 2);
    EXPECT_EQ(summary.failedTitles(), QStringList{QStringLiteral("B Her İkisi")});
    const SupplierOutcome& sa = summary.suppliers[0];
    ASSERT_EQ(sa.attempts.size(), 1);
    EXPECT_TRUE(sa.attempts[0].accepted);
    EXPECT_TRUE(sa.attempts[0].code.startsWith(QLatin1Char('<'))) << sa.attempts[0].code.toStdString();
    EXPECT_EQ(sa.linesMarked, 2);
    const SupplierOutcome& sb = summary.suppliers[1];
    ASSERT_EQ(sb.attempts.size(), 2);
    EXPECT_EQ(sb.attempts[0].kind, FailureKind::GatewayRefused);
    EXPECT_EQ(sb.attempts[0].code, QStringLiteral("05"));
    EXPECT_EQ(sb.attempts[1].kind, FailureKind::RecipientRefused);

    const db::Connection& c = db.connection();
    EXPECT_EQ(rows(c,
                   QStringLiteral("SELECT KULLANICI, TED_ID, UNVAN, KANAL, ALICI, KABUL, NEDENKODU, KOD FROM ILETIM "
                                  "WHERE KANAL='SMS'")),
              QStringList{QStringLiteral("AYŞE|%1|B Her İkisi|SMS|905320000002|0|SMSRET|05").arg(b)});
    EXPECT_EQ(
        rows(c, QStringLiteral("SELECT UNVAN, ALICI, KABUL, NEDENKODU FROM ILETIM WHERE KANAL='MAIL' ORDER BY UNVAN")),
        (QStringList{QStringLiteral("A Posta|a@firma.test|1|KABUL"),
                     QStringLiteral("B Her İkisi|refused@firma.test|0|ALICIRET")}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT CALISMA) FROM ILETIM")).toInt(), 1);
    EXPECT_EQ(
        rows(c,
             QStringLiteral("SELECT H.SIPHARID, H.SIPARISID, H.MIKTAR, H.ISARETLENDI FROM ILETIMHAR H INNER "
                            "JOIN ILETIM I ON I.ID=H.ILETIMID WHERE I.TED_ID=%1 ORDER BY H.SIPHARID")
                 .arg(a)),
        (QStringList{QStringLiteral("%1|%2|2|1").arg(la1).arg(o), QStringLiteral("%1|%2|1.5|1").arg(la2).arg(o)}));
    // B's failed attempts name the line they carried, unmarked.
    EXPECT_EQ(rows(c, QStringLiteral("SELECT H.ISARETLENDI FROM ILETIMHAR H WHERE H.SIPHARID=%1").arg(lb)),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));

    const SqlDialect& d = c.dialect();
    EXPECT_EQ(rows(c, SupplierHistorySql(d),
                   {{QStringLiteral("TED_ID"), b},
                    {QStringLiteral("BAS"), d.dayStart(QDate::currentDate())},
                    {QStringLiteral("BIT"), d.dayStart(QDate::currentDate().addDays(1))}})
                  .size(),
              2);
    EXPECT_EQ(rows(c, LineHistorySql(d), {{QStringLiteral("SIPHARID"), la1}}).size(), 1);
    EXPECT_EQ(rows(c, DayHistorySql(d), {{QStringLiteral("GUN"), d.dayStart(fixtureDay)}}).size(), 3);
    EXPECT_TRUE(rows(c, DayHistorySql(d), {{QStringLiteral("GUN"), d.dayStart(fixtureDay.addDays(-1))}}).isEmpty());

    // "Resend only what failed": B alone, its SMS accepted now.
    gateway.replyFor("905320000002", smsReply("00"));
    const RunOptions again = RunOptions::resendFailed(summary);
    EXPECT_EQ(again.suppliers, QList<int>{b});
    const RunSummary resent = run.Batch(again);
    EXPECT_EQ(resent.kind, RunSummary::Kind::Resend);
    ASSERT_EQ(resent.suppliers.size(), 1);
    EXPECT_TRUE(resent.suppliers[0].allAccepted());
    EXPECT_EQ(gateway.requests().size(), 2);
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(durum(lb).toInt(), 1);
    EXPECT_EQ(rows(c, LineHistorySql(d), {{QStringLiteral("SIPHARID"), lb}}).size(), 3);
}

// The single run sends every line of the day by each channel of a "Tümü"
// supplier, one after the other: two record rows, each naming both lines; the
// observer hears of one supplier.
TEST_F(Record, SingleRunRecordsEachChannelWithEveryLine)
{
    const int s = supplier(QStringLiteral("A"), QStringLiteral("Tümü"), QStringLiteral("a@firma.test"),
                           QStringLiteral("5320000001"));
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    const int earlier = line(o, s, QStringLiteral("Elma"), 1, true);
    db.exec(QStringLiteral("UPDATE SIPHAR SET ILETIM_TARIHI='2026-12-15 08:00:00' WHERE ID=%1").arg(earlier));
    const int fresh = line(o, s, QStringLiteral("Ayva"), 2);
    gateway.setDefaultReply(smsReply("00"));

    DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    QStringList heard;
    run.setObserver({[&](int n) { heard << QStringLiteral("started %1").arg(n); },
                     [&](const QString& t) { heard << t; },
                     [&](int p) { heard << QStringLiteral("advanced %1").arg(p); },
                     {}});
    Supplier sup{s,  QStringLiteral("A"),   QStringLiteral("5320000001"), QStringLiteral("a@firma.test"),
                 {}, QStringLiteral("Tümü")};
    const RunSummary summary = run.Single(sup, RunOptions{});
    EXPECT_EQ(summary.kind, RunSummary::Kind::Single);
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("started 1"), QStringLiteral("A - Tümü"), QStringLiteral("advanced 1")}));
    ASSERT_EQ(summary.suppliers.size(), 1);
    const SupplierOutcome& out = summary.suppliers[0];
    ASSERT_EQ(out.attempts.size(), 2);
    EXPECT_EQ(out.attempts[0].channel, Channel::Sms);
    EXPECT_EQ(out.attempts[1].channel, Channel::Mail);
    EXPECT_TRUE(out.allAccepted());
    EXPECT_EQ(out.linesMarked, 2);
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(smtp->messages().size(), 1);
    // Carried by an accepted message: the earlier line gets the new time too.
    EXPECT_NE(sentAt(earlier), QStringLiteral("2026-12-15 08:00:00"));
    EXPECT_EQ(durum(fresh).toInt(), 1);
    EXPECT_EQ(rows(db.connection(),
                   QStringLiteral("SELECT I.KANAL, COUNT(*), SUM(H.ISARETLENDI) FROM ILETIM I INNER JOIN "
                                  "ILETIMHAR H ON H.ILETIMID=I.ID GROUP BY I.KANAL ORDER BY I.KANAL")),
              (QStringList{QStringLiteral("MAIL|2|2"), QStringLiteral("SMS|2|2")}));
}

} // namespace
