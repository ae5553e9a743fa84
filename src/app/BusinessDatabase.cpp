#include "app/BusinessDatabase.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/Logging.h"
#include "orders/OrphanOrders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFutureWatcher>
#include <QLockFile>
#include <QMutex>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <map>
#include <memory>

namespace vt {

namespace {

// SQLite's findings in the lines of one quick_check; empty when it is sound. A
// file busy elsewhere is not called damaged: the check waits for the other
// writer (busy_timeout) and is skipped when it still cannot read.
QString quickCheck(const db::Connection& data, const QString& pragma)
{
    QSqlQuery q(data.database());
    q.setForwardOnly(true);
    if (!q.exec(pragma)) {
        const QSqlError e = q.lastError();
        const int code = e.nativeErrorCode().toInt() & 0xff;
        constexpr int sqliteBusy = 5, sqliteLocked = 6;
        if (code == sqliteBusy || code == sqliteLocked)
            return {};
        return e.databaseText().isEmpty() ? e.text() : e.databaseText();
    }
    QStringList problems;
    while (q.next()) {
        QString line = q.value(0).toString();
        if (line == QLatin1String("ok"))
            continue;
        // The first finding comes after "*** in database main ***" and a line break.
        if (line.startsWith(QLatin1String("***")))
            line = line.section(QLatin1Char('\n'), 1).trimmed();
        problems << (line.isEmpty() ? QStringLiteral("quick_check") : line);
    }
    return problems.join(QLatin1Char('\n'));
}

QString readOnlyText(const QString& file, bool folder)
{
    return QStringLiteral("Veritabanı dosyasına yazılamıyor:\n%1\n"
                          "%2 Dosyaya ve bulunduğu klasöre bu kullanıcının yazma izni olduğunu kontrol ediniz. "
                          "Program kapatılacak.")
        .arg(QDir::toNativeSeparators(file),
             folder ? QStringLiteral("Dosyanın bulunduğu klasör salt okunur; kayıtlar saklanamaz.")
                    : QStringLiteral("Dosya salt okunur; kayıtlar saklanamaz."));
}

QString cannotOpenText(const QString& file, const QString& detail)
{
    return QStringLiteral("Veritabanı dosyası açılamadı:\n%1\n"
                          "Dosyanın yolunu (--database) ve izinlerini kontrol ediniz. Program kapatılacak."
                          "\n\nTeknik ayrıntı: %2")
        .arg(QDir::toNativeSeparators(file), detail);
}

QString damagedText(const QString& file, const QString& detail)
{
    return QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil:\n%1\n"
                          "Dosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. "
                          "Program kapatılacak.\n\nTeknik ayrıntı: %2")
        .arg(QDir::toNativeSeparators(file), detail);
}

QString missingText(const QString& file, bool exists)
{
    return QStringLiteral("%1:\n%2\nDosyanın yolunu (--database) ya da yerel ayarlardaki bağlantıyı kontrol ediniz.")
        .arg(exists ? QStringLiteral("Veritabanı dosyasında sipariş tabloları yok")
                    : QStringLiteral("Veritabanı dosyası bulunamadı"),
             QDir::toNativeSeparators(file));
}

EmbeddedOpen refused(EmbeddedOpen::Failure failure, QString text, QString detail, db::Connection& connection)
{
    connection.remove();
    EmbeddedOpen result;
    result.failure = failure;
    result.text = std::move(text);
    result.detail = std::move(detail);
    return result;
}

} // namespace

db::PostgreSqlServer PostgreSqlServerOf(const LocalSettings& settings)
{
    db::PostgreSqlServer server;
    server.host = settings.serverHost();
    server.port = settings.serverPort();
    server.database = settings.serverDatabase();
    server.user = settings.serverUser();
    server.password = settings.serverPassword();
    server.connectTimeout = settings.serverConnectTimeout();
    server.sslRootCert = settings.serverSslRootCert();
    server.sslModeText = settings.serverSslMode();
    // Encrypted unless switched off; checked against the CA once one is named.
    server.sslMode = db::sslModeFromName(server.sslModeText,
                                         server.sslRootCert.isEmpty() ? db::SslMode::Require : db::SslMode::VerifyFull);
    server.statementTimeout = qMax(0, settings.serverStatementTimeout());
    server.idleTransactionTimeout = qMax(0, settings.serverIdleTransactionTimeout());
    return server;
}

QString EmbeddedDamage(const db::Connection& data, const QString& file, bool whole)
{
    Q_UNUSED(file);
    if (whole)
        return quickCheck(data, QStringLiteral("PRAGMA quick_check(3)"));
    // The schema was read when the file opened; the tables read before and at
    // the login are checked with their indexes. A damaged page elsewhere is
    // reported by the statement that reads it, and by the check after the login.
    const QStringList present = data.database().tables();
    for (const char* table : {"SUBELER", "KULLANICILAR", "AYARLAR"}) {
        if (!present.contains(QLatin1String(table), Qt::CaseInsensitive))
            continue; // a new file: its tables come next
        const QString damage = quickCheck(data, QStringLiteral("PRAGMA quick_check(%1)").arg(QLatin1String(table)));
        if (!damage.isEmpty())
            return damage;
    }
    return {};
}

namespace {

QMutex runMarksMutex;
std::map<QString, std::unique_ptr<QLockFile>> runMarks; // released when the process ends normally

} // namespace

QString embeddedRunMarkPath(const QString& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return logging::defaultDirectory() + QStringLiteral("/acik-") + name + QStringLiteral(".lock");
}

bool MarkEmbeddedRun(const QString& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    QMutexLocker lock(&runMarksMutex);
    if (runMarks.count(path))
        return false;
    const QString markPath = embeddedRunMarkPath(path);
    QDir().mkpath(QFileInfo(markPath).absolutePath());
    const bool existed = QFileInfo::exists(markPath);
    auto mark = std::make_unique<QLockFile>(markPath);
    // Only a mark whose process is gone counts as left over; a live one (another
    // window of this user on the same file) is never taken over by its age.
    mark->setStaleLockTime(0);
    if (!mark->tryLock(0))
        return false;
    runMarks.emplace(path, std::move(mark));
    return existed;
}

QString damagedAfterLoginText(const QString& file, const QString& detail)
{
    return QStringLiteral("Veritabanı dosyasında bozukluk bulundu:\n%1\n"
                          "Yaptığınız işi bitirip programı kapatınız; dosyayı yedeğinden geri yükleyiniz ya da "
                          "sistem yöneticinize başvurunuz. Bozuk bölümü okuyan işlemler hata verecektir."
                          "\n\nTeknik ayrıntı: %2")
        .arg(QDir::toNativeSeparators(file), detail);
}

void StartWholeCheck(const QString& file, QObject* context, std::function<void(const QString& damage)> found)
{
    auto* watcher = new QFutureWatcher<QString>(context);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, context, [watcher, found = std::move(found)] {
        watcher->deleteLater();
        found(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([file] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        const QString name = QStringLiteral("whole-check-%1").arg(quintptr(QThread::currentThreadId()));
        QString damage;
        try {
            db::Connection data = db::Connection::openSqlite(file, name);
            damage = EmbeddedDamage(data, file, true);
            data.remove();
        } catch (const db::DbError& e) {
            if (e.isDamaged())
                damage = e.message();
            QSqlDatabase::removeDatabase(name);
        }
        return damage;
    }));
}

QString defaultEmbeddedDatabaseFile()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/velmora-tedarik");
    return dir + QStringLiteral("/velmora-tedarik.sqlite");
}

EmbeddedOpen openEmbeddedDatabase(const QString& file, const QString& connectionName, bool create)
{
    using Failure = EmbeddedOpen::Failure;
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    db::Connection connection;
    if (!create && !info.exists())
        return refused(Failure::Missing, missingText(path, false), {}, connection);
    if (create)
        QDir().mkpath(info.absolutePath());
    // SQLite opens a file it cannot write read-only without a word, and every
    // save would fail later; the rollback journal goes beside the file.
    const QFileInfo folder(info.absolutePath());
    const bool fileReadOnly = info.exists() && info.isFile() && !info.isWritable();
    const bool folderReadOnly = folder.isDir() && !folder.isWritable();
    if (fileReadOnly || folderReadOnly)
        return refused(Failure::ReadOnly, readOnlyText(path, !fileReadOnly), QStringLiteral("read-only"), connection);
    try {
        connection = db::Connection::openSqlite(path, connectionName);
    } catch (const db::DbError& e) {
        // Opening reads the schema, so a damaged file or another kind of file
        // may already be refused here.
        if (e.isDamaged())
            return refused(Failure::Damaged, damagedText(path, e.message()), e.message(), connection);
        return refused(Failure::Open, cannotOpenText(path, e.message()), e.message(), connection);
    }
    // The whole file only after a run that did not end; otherwise it is checked
    // in the background after the login.
    const bool unclean = MarkEmbeddedRun(path);
    if (unclean)
        qCWarning(lcConnection, "Önceki çalışma düzgün kapanmamış; veritabanı dosyasının tamamı denetleniyor: %s",
                  qUtf8Printable(path));
    const QString damage = EmbeddedDamage(connection, path, unclean);
    if (!damage.isEmpty())
        return refused(Failure::Damaged, damagedText(path, damage), damage, connection);
    try {
        if (connection.isEmpty()) {
            if (!create)
                return refused(Failure::Missing, missingText(path, true), {}, connection);
            qCInfo(lcConnection, "Gömülü veritabanı boş, tablolar oluşturuluyor: %s", qUtf8Printable(path));
            connection.createSchema();
        }
        // A file of an older version gets the branch order index and the orphan
        // list once (the only start that writes).
        orders::EnsureHistoryObjects(connection);
    } catch (const db::DbError& e) {
        return refused(Failure::Open,
                       e.cause().isEmpty() ? cannotOpenText(path, e.message())
                                           : e.userText() + QStringLiteral("\nProgram kapatılacak."),
                       e.message(), connection);
    }
    qCInfo(lcConnection, "Gömülü veritabanı açıldı: %s", qUtf8Printable(path));
    EmbeddedOpen result;
    result.connection = connection;
    return result;
}

} // namespace vt
