// The business schema's SQL Server column types read back by our data layer
// through the real FreeTDS + Qt ODBC stack, from the project's TDS stand-in;
// the cut-off rule with SONSAAT as time(0).
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "orders/OrderSaving.h"

#include "TdsLoginDouble.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::TdsLoginDouble;

namespace {

using Result = TdsLoginDouble::Options::Result;

bootstrap::ServerLogin loginFor(int port)
{
    bootstrap::ServerLogin login;
    login.serverIp = QStringLiteral("127.0.0.1");
    login.port = port;
    login.user = QStringLiteral("tedarik");
    login.password = QStringLiteral("gizli");
    login.database = QStringLiteral("VELMORA_TEDARIK");
    return login;
}

// Every column type of the business schema (sqlserver.sql), one row of values
// and one row of NULLs.
Result everyType()
{
    Result r;
    r.match = QStringLiteral("FROM VT_TYPES");
    r.columns = {{QStringLiteral("ID"), QStringLiteral("int identity")},
                 {QStringLiteral("SUBEID"), QStringLiteral("int")},
                 {QStringLiteral("YETKI"), QStringLiteral("smallint")},
                 {QStringLiteral("ISLENDI"), QStringLiteral("bit")},
                 {QStringLiteral("TARIH"), QStringLiteral("datetime")},
                 {QStringLiteral("SONSAAT"), QStringLiteral("time(0)")},
                 {QStringLiteral("UNVAN"), QStringLiteral("nvarchar(500)")},
                 {QStringLiteral("NOTLAR"), QStringLiteral("nvarchar(max)")},
                 {QStringLiteral("MIKTAR"), QStringLiteral("float")},
                 {QStringLiteral("TUTAR"), QStringLiteral("numeric(18,3)")}};
    r.rows = {{7, 12, 2, true, QStringLiteral("2026-12-15 09:41:07.250"), QStringLiteral("17:30:00"),
               QStringLiteral("ÇAĞLAYAN GIDA İŞLETMELERİ Ş.Ü."), QStringLiteral("Notlar: ğüşıöç ĞÜŞİÖÇ ") + QString(5000, QLatin1Char('x')),
               2.5, QStringLiteral("1234.125")},
              {8, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    return r;
}

Result settingsRow(const QVariant& cutOff)
{
    Result r;
    r.match = QStringLiteral("FROM AYARLAR");
    r.columns = {{QStringLiteral("SMSUSER"), QStringLiteral("nvarchar(50)")},
                 {QStringLiteral("MAILPORT"), QStringLiteral("int")},
                 {QStringLiteral("SMSTURKCE"), QStringLiteral("bit")},
                 {QStringLiteral("SONSAAT"), QStringLiteral("time(0)")}};
    r.rows = {{QStringLiteral("kullanici"), 587, true, cutOff}};
    return r;
}

Result serverTime(const QString& time)
{
    Result r;
    r.match = QStringLiteral("GETDATE()");
    r.columns = {{QString(), QStringLiteral("nvarchar(10)")}};
    r.rows = {{time}};
    return r;
}

} // namespace

class SqlServerTypes : public ::testing::Test {
protected:
    db::Connection connect(const QList<Result>& results)
    {
        TdsLoginDouble::Options options;
        options.results = results;
        QString error;
        if (!server.start(options, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        bootstrap::SqlServerOptions sql;
        sql.loginTimeout = 5;
        const bootstrap::ServerLogin login = loginFor(server.port());
        return bootstrap::openSqlServer(bootstrap::composeAddress(login), login, sql,
                                        bootstrap::uniqueConnectionName(QStringLiteral("types")));
    }
    void TearDown() override { connection.remove(); }

    TdsLoginDouble server;
    db::Connection connection;
};

TEST_F(SqlServerTypes, EveryColumnTypeOfTheSchemaReadsAsItsValue)
{
    connection = connect({everyType()});
    ASSERT_TRUE(connection.isOpen());
    db::Query q(connection, QStringLiteral("SELECT * FROM VT_TYPES"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.integer(QStringLiteral("ID")), 7);
    EXPECT_EQ(q.integer(QStringLiteral("SUBEID")), 12);
    EXPECT_EQ(q.integer(QStringLiteral("YETKI")), 2);
    EXPECT_TRUE(q.value(QStringLiteral("ISLENDI")).toBool());
    EXPECT_EQ(q.dateTime(QStringLiteral("TARIH")), QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7, 250)));
    EXPECT_EQ(orders::ReadTimeOfDay(q.value(QStringLiteral("SONSAAT"))), QTime(17, 30))
        << "SONSAAT arrived as " << q.value(QStringLiteral("SONSAAT")).typeName() << " "
        << q.value(QStringLiteral("SONSAAT")).toByteArray().toHex().toStdString();
    EXPECT_EQ(q.value(QStringLiteral("UNVAN")).toString(), QStringLiteral("ÇAĞLAYAN GIDA İŞLETMELERİ Ş.Ü."));
    EXPECT_EQ(q.value(QStringLiteral("NOTLAR")).toString(),
              QStringLiteral("Notlar: ğüşıöç ĞÜŞİÖÇ ") + QString(5000, QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("MIKTAR")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("TUTAR")).toDouble(), 1234.125);

    q.next();
    for (const char* column : {"SUBEID", "YETKI", "ISLENDI", "TARIH", "SONSAAT", "UNVAN", "NOTLAR", "MIKTAR", "TUTAR"})
        EXPECT_TRUE(q.isNull(QString::fromLatin1(column))) << column << " should read as NULL";
    EXPECT_FALSE(orders::ReadTimeOfDay(q.value(QStringLiteral("SONSAAT"))).isValid());
}

// The cut-off time as the settings row gives it, over every second form the
// column can hold.
TEST_F(SqlServerTypes, CutOffTimeReadsFromATimeColumn)
{
    connection = connect({settingsRow(QStringLiteral("17:30:00"))});
    ASSERT_TRUE(connection.isOpen());
    EXPECT_EQ(orders::ReadCutOffTime(connection), QTime(17, 30));
}

TEST_F(SqlServerTypes, UnsetCutOffReadsAsUnset)
{
    connection = connect({settingsRow(QVariant())});
    ASSERT_TRUE(connection.isOpen());
    EXPECT_FALSE(orders::ReadCutOffTime(connection).isValid());
}

// A standard user saving after the cut-off is refused before anything is
// written; an administrator is not bound by it.
TEST_F(SqlServerTypes, StandardUserAfterTheCutOffIsRefused)
{
    connection = connect({settingsRow(QStringLiteral("16:00:00")), serverTime(QStringLiteral("16:45:10"))});
    ASSERT_TRUE(connection.isOpen());
    const QTime cutOff = orders::ReadCutOffTime(connection);
    ASSERT_EQ(cutOff, QTime(16, 0));
    EXPECT_EQ(orders::ServerTimeOfDay(connection), QTime(16, 45, 10));

    orders::OrderDraft order;
    order.number = QStringLiteral("KADIKÖY-AYŞE-3");
    order.date = QDateTime(QDate(2026, 12, 15), QTime(16, 45));
    order.branchName = QStringLiteral("KADIKÖY");
    order.savedBy = QStringLiteral("AYŞE");
    order.lines.append({QVariant(5), 2.0, QVariant(3), false});
    const orders::SaveResult result = orders::StoreOrder(connection, order, 0, cutOff, {});
    EXPECT_EQ(result.status, orders::SaveStatus::CutOffPassed);
    for (const QJsonObject& e : server.events()) {
        const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
        EXPECT_FALSE(text.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_FALSE(orders::CutOffApplies(2, cutOff));
    EXPECT_FALSE(orders::CutOffApplies(1, cutOff));
    EXPECT_TRUE(orders::CutOffApplies(0, cutOff));
}

// A new row's ID as SQL Server gives it (SCOPE_IDENTITY() is numeric(38,0)),
// after an insert with bound parameters (sent as a remote procedure call).
TEST_F(SqlServerTypes, NewIdsReadBackFromScopeIdentity)
{
    Result identity;
    identity.match = QStringLiteral("SCOPE_IDENTITY()");
    identity.columns = {{QString(), QStringLiteral("numeric(38,0)")}};
    identity.rows = {{QStringLiteral("41")}};
    connection = connect({identity});
    ASSERT_TRUE(connection.isOpen());
    const int id = db::Query::insertReturningId(
        connection, QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (:SUBE,:PASSW)"),
        {{QStringLiteral("SUBE"), QStringLiteral("ÇANKAYA ŞUBE")}, {QStringLiteral("PASSW"), QString()}});
    EXPECT_EQ(id, 41);
    bool sent = false;
    for (const QJsonObject& e : server.events()) {
        const QString text = e.value(QStringLiteral("sql")).toString() + e.value(QStringLiteral("text")).toString();
        sent = sent || (text.contains(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW) VALUES (@P1,@P2)"))
                        && text.contains(QStringLiteral("SELECT SCOPE_IDENTITY()")));
    }
    if (!sent)
        for (const QJsonObject& e : server.events())
            ADD_FAILURE() << QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_TRUE(sent) << "the insert and the identity query reached the server in one batch";
}
