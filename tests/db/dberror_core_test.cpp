// The Turkish causes of the shared servers' failures: SQL Server's native
// numbers (one or several joined by ';') and the driver's English texts,
// PostgreSQL's lost connections; nothing leaves a user with the English text
// alone or with an empty box. And what a PostgreSQL connection asks libpq for.
#include "db/Connection.h"
#include "db/DbError.h"

#include <QSqlError>

#include <gtest/gtest.h>

using namespace vt;

TEST(SqlServerCauses, EveryFailureHasATurkishCause)
{
    const struct {
        const char* codes;
        const char* text;
        const char* causeStart;
    } cases[] = {
        {"208", "Invalid object name 'SIPHAR'.", "Veritabanında programın kullandığı bir tablo yok"},
        {"2627", "Violation of UNIQUE KEY constraint 'UQ_SIPARISNO'.", "Bu kayıt başka bir iş istasyonunda"},
        {"3621;2601", "The statement has been terminated. Cannot insert duplicate key row",
         "Bu kayıt başka bir iş istasyonunda"},
        {"229", "The INSERT permission was denied on the object 'SIPARIS'.",
         "Veritabanı kullanıcısının bu işlem için yetkisi yok"},
        {"8152", "String or binary data would be truncated.", "Girilen metin veritabanındaki alana sığmıyor"},
        {"2628", "String or binary data would be truncated in table 'SUBELER', column 'SUBE'.",
         "Girilen metin veritabanındaki alana sığmıyor"},
        {"",
         "[FreeTDS][SQL Server]Error converting characters into server's character set. Some character(s) could "
         "not be converted",
         "Metindeki bazı karakterler veritabanının karakter kümesinde yok"},
        {"20004", "[FreeTDS][SQL Server]Read from the server failed", "Veritabanı sunucusuyla bağlantı kesildi"},
        {"0", "[FreeTDS][SQL Server]Communication link failure", "Veritabanı sunucusuyla bağlantı kesildi"},
        {"8114", "Error converting data type nvarchar to int.", "SQL Server bu işlemi yapamadı"},
        {"", "", "SQL Server bu işlemi yapamadı"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString cause = db::sqlServerErrorCause(QString::fromUtf8(c.codes), QString::fromUtf8(c.text));
        EXPECT_TRUE(cause.startsWith(QString::fromUtf8(c.causeStart))) << cause.toStdString();
    }
}

// A PostgreSQL connection that went away, told by its SQLSTATE or, when libpq
// gives none, by its words: lost, with the Turkish cause; whether the server
// ran the statement at all decides if a write may be sent again.
TEST(PostgreSqlLostConnections, AreKnownWithOrWithoutASqlState)
{
    const struct {
        const char* state;
        const char* text;
        bool lost;
        bool notRun;
    } cases[] = {
        {"57P01", "FATAL:  terminating connection due to administrator command", true, true},
        {"25P03", "FATAL:  terminating connection due to idle-in-transaction timeout", true, true},
        {"08006", "could not send data to server", true, false},
        {"", "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally", true,
         false},
        {"", "no connection to the server\n", true, false},
        {"", "SSL SYSCALL error: EOF detected", true, false},
        {"", "could not receive data from server: Connection reset by peer", true, false},
        {"23505", "duplicate key value violates unique constraint", false, false},
        {"55P03", "canceling statement due to lock timeout", false, false},
        {"57014", "canceling statement due to statement timeout", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(c.text),
                              QSqlError::StatementError, QString::fromUtf8(c.state));
        const db::DbError e = db::DbError::fromSql(error, SqlDialect::PostgreSql, QString::fromUtf8(c.text));
        EXPECT_EQ(e.isConnectionLost(), c.lost);
        EXPECT_EQ(e.notRun(), c.notRun);
        if (c.lost) {
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi.")))
                << e.cause().toStdString();
        }
    }
}

// No box is ever empty: an error without any text still says what to do.
TEST(DbErrorTexts, AnErrorWithoutTextStillSaysWhatToDo)
{
    const db::DbError e = db::DbError::fromSql(QSqlError(), SqlDialect::PostgreSql);
    EXPECT_FALSE(e.userText().trimmed().isEmpty());
    EXPECT_TRUE(e.userText().startsWith(QStringLiteral("Veritabanı işlemi tamamlanamadı.")));
}

// What a PostgreSQL connection asks libpq for: TLS as set, bounded waits,
// keepalives, and the session's own limits; refused before any connect when
// a setting cannot be passed.
TEST(PostgreSqlConnectOptions, CarryTlsBoundsAndKeepalives)
{
    db::PostgreSqlServer s;
    s.connectTimeout = 7;
    s.statementTimeout = 20;
    s.idleTransactionTimeout = 10;
    s.sslMode = db::SslMode::VerifyFull;
    s.sslRootCert = QStringLiteral("/etc/velmora/kök CA's.pem");
    const QStringList options = db::postgreSqlConnectOptions(s).split(QLatin1Char(';'));
    for (const char* expected :
         {"connect_timeout=7", "sslmode=verify-full", "sslrootcert='/etc/velmora/kök CA\\'s.pem'", "keepalives=1",
          "keepalives_idle=15", "keepalives_interval=5", "keepalives_count=3", "tcp_user_timeout=25000",
          "options='-c lock_timeout=5000 -c statement_timeout=20000 -c idle_in_transaction_session_timeout=10000'"})
        EXPECT_TRUE(options.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << options.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db::answerBoundMs(s), 25000);
    s.statementTimeout = 1;
    EXPECT_EQ(db::answerBoundMs(s), 2000);
    s.statementTimeout = 0;
    EXPECT_EQ(db::answerBoundMs(s), 0);

    const struct {
        db::SslMode mode;
        const char* caFile;
        const char* causeStart;
    } refused[] = {
        {db::SslMode::VerifyCa, "", "Sunucunun sertifikasını doğrulamak için (ServerSslMode=verify-ca)"},
        {db::SslMode::Unknown, "", "Yerel ayarlardaki ServerSslMode değeri tanınmıyor"},
        {db::SslMode::Require, "/tmp/a;b.pem", "ServerSslRootCert'teki dosya adı ';' içeriyor"},
    };
    for (const auto& r : refused) {
        db::PostgreSqlServer bad;
        bad.sslMode = r.mode;
        bad.sslRootCert = QString::fromUtf8(r.caFile);
        try {
            db::postgreSqlConnectOptions(bad);
            ADD_FAILURE() << "accepted " << r.causeStart;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.cause().startsWith(QString::fromUtf8(r.causeStart))) << e.cause().toStdString();
        }
    }
}
