// The connection bootstrap's pure parts: the address H\I,P, its translation per
// ODBC driver, the driver's quoting and the connect options.
#include "app/ConnectionBootstrap.h"
#include "db/DbError.h"
#include "db/LocalSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::bootstrap;

namespace {
// Goes through UTF-8, so a result can be compared with the plain literals of this file, Turkish
// letters included, and a failed check prints readable text.
std::string s(const QString& t)
{
    return t.toStdString();
}
} // namespace

TEST(Bootstrap, ComposesHostInstanceAndPort)
{
    struct Case {
        const char* host;
        const char* instance;
        int port;
        const char* address;
    };
    // Both separators stay when a field is empty, so the address keeps its three fields: no
    // instance gives a backslash directly before the comma, and an empty login with port 0 gives
    // just the separators and the 0.
    const Case cases[] = {
        {"10.0.0.5", "SQLEXPRESS", 1433, R"(10.0.0.5\SQLEXPRESS,1433)"},
        {"db.velmora.local", "", 14330, R"(db.velmora.local\,14330)"},
        {"", "", 0, R"(\,0)"}, // no directory row
    };
    for (const Case& c : cases) {
        ServerLogin login;
        login.serverIp = QString::fromUtf8(c.host);
        login.instance = QString::fromUtf8(c.instance);
        login.port = c.port;
        EXPECT_EQ(s(composeAddress(login)), c.address);
    }
}

TEST(Bootstrap, ParsesComposedAddress)
{
    const ServerAddress a = parseAddress(QStringLiteral(R"(10.0.0.5\SQLEXPRESS,1433)"));
    EXPECT_EQ(s(a.host), "10.0.0.5");
    EXPECT_EQ(s(a.instance), "SQLEXPRESS");
    EXPECT_EQ(a.port, 1433);
    // What an empty login composes to parses back into empty fields and port 0 without an
    // exception; the refusal comes later, in serverAttributes.
    const ServerAddress none = parseAddress(QStringLiteral(R"(\,0)"));
    EXPECT_TRUE(none.host.isEmpty());
    EXPECT_TRUE(none.instance.isEmpty());
    EXPECT_EQ(none.port, 0);
}

struct Translation {
    const char* address;
    OdbcFlavour flavour;
    const char* attributes; // nullptr: refused
};

// Empty on purpose: TEST_P needs a fixture class that carries the parameter type, and GetParam
// hands out one row at a time.
class ServerTranslation : public ::testing::TestWithParam<Translation> { };

TEST_P(ServerTranslation, PerDriver)
{
    const Translation& t = GetParam();
    const QString address = QString::fromUtf8(t.address);
    // Must return before the comparison below, since comparing a std::string with a null char
    // pointer is undefined.
    if (!t.attributes) {
        EXPECT_THROW(serverAttributes(address, t.flavour), db::DbError);
        return;
    }
    EXPECT_EQ(s(serverAttributes(address, t.flavour)), t.attributes);
}

// A known port wins over the instance name: FreeTDS gets host and port as two attributes, the
// Microsoft driver gets both in one value after "tcp:". With port 0 the instance is kept, as
// host\instance, so that the port can be looked up by name; with neither, the host stands alone.
// An address without a host is refused for both flavours.
INSTANTIATE_TEST_SUITE_P(
    Bootstrap, ServerTranslation,
    ::testing::Values(
        // FreeTDS would ask SQL Browser for the instance even with a port given.
        Translation{R"(10.0.0.5\SQLEXPRESS,1433)", OdbcFlavour::FreeTds, "Server={10.0.0.5};Port=1433"},
        Translation{R"(10.0.0.5\,1433)", OdbcFlavour::FreeTds, "Server={10.0.0.5};Port=1433"},
        Translation{R"(10.0.0.5\SQLEXPRESS,0)", OdbcFlavour::FreeTds, R"(Server={10.0.0.5\SQLEXPRESS})"},
        Translation{R"(sql.local\,0)", OdbcFlavour::FreeTds, "Server={sql.local}"},
        Translation{R"(10.0.0.5\SQLEXPRESS,1433)", OdbcFlavour::Microsoft, "Server={tcp:10.0.0.5,1433}"},
        Translation{R"(10.0.0.5\,1433)", OdbcFlavour::Microsoft, "Server={tcp:10.0.0.5,1433}"},
        Translation{R"(10.0.0.5\SQLEXPRESS,0)", OdbcFlavour::Microsoft, R"(Server={10.0.0.5\SQLEXPRESS})"},
        Translation{R"(\,0)", OdbcFlavour::FreeTds, nullptr}, Translation{R"(\,0)", OdbcFlavour::Microsoft, nullptr}));

TEST(Bootstrap, DriverFlavourFromName)
{
    // The driver may be given by its registered name or by the path of its library; both forms
    // have to lead to the same flavour, because quoting and address syntax depend on it.
    EXPECT_EQ(flavourOf(QStringLiteral("FreeTDS")), OdbcFlavour::FreeTds);
    EXPECT_EQ(flavourOf(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so")), OdbcFlavour::FreeTds);
    EXPECT_EQ(flavourOf(QStringLiteral("ODBC Driver 18 for SQL Server")), OdbcFlavour::Microsoft);
    EXPECT_EQ(flavourOf(QStringLiteral("SQL Server Native Client 11.0")), OdbcFlavour::Microsoft);
}

TEST(Bootstrap, QuotesValuesTheDriversWay)
{
    // Microsoft: braces with '}' doubled.
    EXPECT_EQ(s(quoteValue(QStringLiteral("a;b}c"), OdbcFlavour::Microsoft)), "{a;b}}c}");
    // Without the doubling, the value would end after "x" and the rest would be read as a second
    // UID attribute. Doubled, the brace is one character of the value, and only the last single
    // brace closes it.
    EXPECT_EQ(s(quoteValue(QStringLiteral("x};UID=sa"), OdbcFlavour::Microsoft)), "{x}};UID=sa}");
    // FreeTDS: braces end at the first "};", nothing is unescaped.
    EXPECT_EQ(s(quoteValue(QStringLiteral("a;b}c}"), OdbcFlavour::FreeTds)), "{a;b}c}}");
    // With no escape to fall back on, a value containing "};" cannot be expressed for FreeTDS, so
    // it is refused instead of being cut short. A brace elsewhere passes unchanged, as in the
    // check above.
    EXPECT_THROW(quoteValue(QStringLiteral("x};UID=sa"), OdbcFlavour::FreeTds), db::DbError);
}

TEST(Bootstrap, ConnectionStringForFreeTds)
{
    // The password holds a semicolon and ends in a brace. Quoted, it ends in two braces before the
    // separator, so the first "};" is the real end of the value and FreeTDS reads it whole.
    ServerLogin login{QStringLiteral("10.0.0.5"), QStringLiteral("SQLEXPRESS"),   1433,
                      QStringLiteral("sa"),       QStringLiteral("gizli;şifre}"), QStringLiteral("VELMORA")};
    SqlServerOptions options;
    const QString cs = connectionString(composeAddress(login), login, options);
    EXPECT_EQ(s(cs),
              "DRIVER={FreeTDS};Server={10.0.0.5};Port=1433;Database={VELMORA};UID={sa};"
              "PWD={gizli;şifre}};TDS_Version=7.4;ClientCharset=UTF-8;Encryption=request;");
    options.strictEncryption = true;
    EXPECT_TRUE(
        connectionString(composeAddress(login), login, options).endsWith(QStringLiteral(";Encryption=require;")));
}

TEST(Bootstrap, ConnectionStringForMicrosoft)
{
    // The brace in the middle of the password shows that the connection string uses the quoting of
    // its driver: p}w becomes {p}}w} here, while FreeTDS would get it undoubled.
    ServerLogin login{QStringLiteral("10.0.0.5"), QString(), 1433, QStringLiteral("sa"), QStringLiteral("p}w"),
                      QStringLiteral("VELMORA")};
    SqlServerOptions options;
    options.driver = QStringLiteral("ODBC Driver 18 for SQL Server");
    EXPECT_EQ(s(connectionString(composeAddress(login), login, options)),
              "DRIVER={ODBC Driver 18 for SQL Server};Server={tcp:10.0.0.5,1433};Database={VELMORA};UID={sa};"
              "PWD={p}}w};Encrypt=yes;TrustServerCertificate=yes;");
    options.strictEncryption = true;
    // For this driver the strict option leaves Encrypt=yes alone and changes the certificate
    // check; for FreeTDS it changes Encryption from request to require.
    EXPECT_TRUE(connectionString(composeAddress(login), login, options)
                    .endsWith(QStringLiteral(";Encrypt=yes;TrustServerCertificate=no;")));
}

TEST(Bootstrap, ConnectOptionsCarryTheLoginTimeout)
{
    SqlServerOptions options;
    // The list is separated by semicolons with none at the end. The untouched options carry the
    // default time-out, 600 seconds.
    EXPECT_EQ(s(connectOptions(options)), "SQL_ATTR_LOGIN_TIMEOUT=600;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3");
    options.loginTimeout = 3;
    EXPECT_EQ(s(connectOptions(options)), "SQL_ATTR_LOGIN_TIMEOUT=3;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3");
}

TEST(Bootstrap, SettingsFromTheLocalFile)
{
    QTemporaryDir dir;
    // The file does not exist yet, so the first reads below show the defaults.
    LocalSettings settings(dir.filePath(QStringLiteral("velmora-tedarik.ini")));
    const DirectorySettings empty = DirectorySettings::from(settings);
    EXPECT_EQ(empty.port, 3306);
    const SqlServerOptions defaults = SqlServerOptions::from(settings);
    EXPECT_EQ(s(defaults.driver), "FreeTDS");
    EXPECT_EQ(defaults.loginTimeout, 600);
    EXPECT_FALSE(defaults.strictEncryption);

    settings.setValue(QStringLiteral("DirectoryHost"), QStringLiteral("dizin.velmora.local"));
    settings.setValue(QStringLiteral("DirectoryPort"), 3307);
    // The key has a letter outside ASCII and an apostrophe; both must come back unchanged, or the
    // directory lookup would miss the row.
    settings.setValue(QStringLiteral("DirectoryCustomerKey"), QStringLiteral("ŞUBE'1"));
    settings.setValue(QStringLiteral("SqlLoginTimeout"), 5);
    const DirectorySettings d = DirectorySettings::from(settings);
    EXPECT_EQ(s(d.host), "dizin.velmora.local");
    EXPECT_EQ(d.port, 3307);
    EXPECT_EQ(s(d.customerKey), "ŞUBE'1");
    EXPECT_EQ(SqlServerOptions::from(settings).loginTimeout, 5);
}
