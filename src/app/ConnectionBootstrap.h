#pragma once

#include "db/Connection.h"

#include <QString>

namespace vt {
class LocalSettings;
}

// The connection bootstrap without any window: the lookup in the connection
// directory (MySQL table b2b_connections), the SQL Server address H\I,P, its
// translation for the ODBC driver in use, the connection string and the connect.
// Nothing here touches widgets or global state, so it runs on any thread; each
// connection belongs to the thread that opened it.
namespace vt::bootstrap {

// Where the connection directory is and which row is this installation's.
struct DirectorySettings {
    QString host;
    int port = 3306;
    QString database;
    QString user;
    QString password;
    QString customerKey;
    // Seconds a directory server may take to connect or answer (the SQL Server
    // login time-out): a host that accepts and then stays silent cannot hang start-up.
    int timeout = 600;

    static DirectorySettings from(const LocalSettings& settings);
};

// The columns of the directory row that the program reads. A missing row reads
// as empty texts and port 0.
struct ServerLogin {
    QString serverIp; // SERVER_IP
    QString instance; // SQL_INSTANCE
    int port = 0; // SQL_PORT
    QString user; // SQL_USER
    QString password; // SQL_PASSWORD
    QString database; // SQL_DATA
};

// How the SQL Server client is reached.
struct SqlServerOptions {
    QString driver = QStringLiteral("FreeTDS"); // ODBC driver name
    int loginTimeout = 600; // seconds
    bool strictEncryption = false; // require encryption with a verified certificate
    // TLS: the SqlSslMode setting as written (empty: see tlsModeOf) and the CA
    // file (PEM) the server's certificate is checked against.
    QString sslMode;
    QString sslRootCert;
    // Seconds a statement may wait for its answer before the driver gives it up
    // (0: no limit).
    int statementTimeout = 0;

    static SqlServerOptions from(const LocalSettings& settings);
};

// What the connection does about TLS. Request: encrypted when the server offers
// it (a server without a certificate gets the login and all after it in the
// clear); Require: encrypted or refused, the certificate not checked; VerifyCa:
// issued by the CA of sslRootCert; VerifyFull: that, and naming the host
// connected to.
enum class SqlTls { Disable, Request, Require, VerifyCa, VerifyFull, Unknown };
QString sqlTlsName(SqlTls mode);
// The mode of the options: sslMode when given; else VerifyFull with a CA
// file, Require with strictEncryption, Request otherwise.
SqlTls tlsModeOf(const SqlServerOptions& options);
// Refuses (db::DbError with a Turkish cause) an unknown mode, a verifying mode
// without a CA file and a CA file that cannot be read.
void checkTlsSettings(const SqlServerOptions& options);

enum class OdbcFlavour { FreeTds, Microsoft };

// Reads the first row of b2b_connections whose Customer equals the customer key
// (a bound parameter), on a connection of its own that is closed again before
// returning. No row: an empty ServerLogin. Raises db::DbError when the directory
// cannot be reached, refuses the login or the query.
ServerLogin lookupDirectory(const DirectorySettings& directory);

// "H\I,P": host, backslash, instance, comma, port in decimal.
QString composeAddress(const ServerLogin& login);

// The parts of a composed address; port 0 when none is given.
struct ServerAddress {
    QString host;
    QString instance;
    int port = 0;
};
ServerAddress parseAddress(const QString& address);

// FreeTDS unless the driver name is one of Microsoft's ("ODBC Driver 18 for SQL
// Server", "SQL Server Native Client 11.0", "SQL Server").
OdbcFlavour flavourOf(const QString& driverName);

// The server attributes of the connection string for an address H\I,P:
// FreeTDS "Server=H;Port=P" with a port, "Server=H\I" with only an instance;
// Microsoft "Server=tcp:H,P" with a port. Values are quoted for the driver.
// Raises db::DbError when the address names no host.
QString serverAttributes(const QString& address, OdbcFlavour flavour);

// A connection-string value in the driver's own quoting. Raises db::DbError for
// a value the driver cannot take intact.
QString quoteValue(const QString& value, OdbcFlavour flavour);

// The whole ODBC connection string (driver, server, database, UID, PWD, the
// driver's protocol and encryption attributes), ended by ';'. It holds the
// password: never log it or put it into an error text. FreeTDS reads a CA file
// only from a freetds.conf section: for VerifyCa and VerifyFull the server is
// named by a section of the program's own freetds.conf (freeTdsSection).
QString connectionString(const QString& address, const ServerLogin& login, const SqlServerOptions& options);

// The name of a section of the program's own freetds.conf (an owner-only
// folder of its own, FREETDSCONF pointing at it) that names the server of
// `address` with the options' TLS settings and time-outs; written when new.
QString freeTdsSection(const QString& address, const SqlServerOptions& options);

// The connect options given to Qt's ODBC driver.
QString connectOptions(const SqlServerOptions& options);

// Opens a QODBC connection named `connectionName` in the calling thread, with the
// SqlServer dialect. Raises db::DbError (without secrets) on failure; nothing
// stays registered then.
db::Connection openSqlServer(const QString& address, const ServerLogin& login, const SqlServerOptions& options,
                             const QString& connectionName);

// A connection name not used before in this process.
QString uniqueConnectionName(const QString& prefix);

} // namespace vt::bootstrap
