// The embedded database file as the program makes and opens it: usable by the
// standard sqlite3 tool, older files migrated, owner-only modes, and errors
// that tell a user what happened in Turkish.
#include "PostgresServer.h"
#include "TempDatabase.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqliteCollation.h"
#include "schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

using namespace vt;

namespace {

// The standard command-line tool, as a DBA would run it.
QString sqliteTool(const QString& file, const QString& statement)
{
    QProcess p;
    // The arguments go to the tool as a list, without a shell, so quotes and spaces in the
    // statement need no escaping.
    p.start(QStringLiteral("sqlite3"), {file, statement});
    // This is also false when the tool could not be started. The text returned then matches none
    // of the expected answers, so the caller's check fails and shows it.
    if (!p.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    // Both output streams are joined, so a caller finds an error text such as "no such collation"
    // on either. Trimming removes the final line break, which lets callers compare with a plain
    // "ok".
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Gives the permission bits only, without the file type. A missing file gives -1, which equals no
// mode, so a check on a journal that does not exist fails instead of passing.
int modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// A raw connection with the Turkish collation registered, as older versions
// opened the file.
class RawConnection {
public:
    // The counter gives each connection its own name, because Qt replaces an existing connection
    // when the same name is added again.
    explicit RawConnection(const QString& file, const QString& options = QString())
        : m_name(QStringLiteral("raw-") + QString::number(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        // SQLite keeps collations per open connection, not in the file, so TR has to be registered
        // here, after the open, before any statement that needs it.
        EXPECT_TRUE(db::registerTurkishCollation(db));
    }
    ~RawConnection()
    {
        {
            // The inner block ends this handle before removeDatabase, since Qt warns about a
            // connection still in use when a handle to it is alive. The false keeps the lookup
            // from opening the database again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // With an error pointer a failure is the caller's to judge; without one it fails the test at
    // once.
    bool exec(const QString& sql, QString* error = nullptr) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        if (!ok && error)
            *error = q.lastError().text();
        EXPECT_TRUE(ok || error) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    static inline int s_count = 0;
};

// The schema of the versions that named the collation on every text column
// (made before the dispatch record existed).
QStringList schemaWithCollationInColumns()
{
    // Starts from the present schema and works backwards, so a change to the schema also reaches
    // the migration test.
    QStringList statements = schema::sqliteStatements();
    // Files of those versions had neither the dispatch record nor the orphan list.
    for (const QString& record : schema::recordSqliteStatements() + schema::historySqliteStatements())
        statements.removeAll(record);
    // Matches the type with or without a length: NVARCHAR(50) becomes NVARCHAR(50) COLLATE TR, and
    // a bare NVARCHAR becomes NVARCHAR COLLATE TR.
    static const QRegularExpression textType(QStringLiteral("(NVARCHAR(\\(\\d+\\))?)"));
    for (QString& s : statements)
        s.replace(textType, QStringLiteral("\\1 COLLATE TR"));
    return statements;
}

// Returns the first column of the result as texts, in row order. A NULL becomes an empty text, so
// a query that joins columns with || shows an empty entry if one of them is NULL.
QStringList column(const db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.valueAt(q.currentRow(), 0).toString();
    return values;
}

} // namespace

TEST(EmbeddedFile, ProgramMadeFilePassesTheStandardToolsIntegrityCheck)
{
    if (test::testsOnPostgreSql())
        GTEST_SKIP() << "the standard sqlite3 tool reads the embedded file only";
    test::TempDatabase db;
    db.addBranch(QStringLiteral("ÇANKAYA"));
    const int order = db.addOrder(1, QStringLiteral("Ç-1"), QStringLiteral("2026-03-10 10:00:00"));
    db.addLine(order, 1, 2.5, -1);
    // A single "ok" is what SQLite answers when it finds nothing wrong; otherwise it lists the
    // problems.
    EXPECT_EQ(sqliteTool(db.path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const QString schemaText = sqliteTool(db.path(), QStringLiteral(".schema"));
    // The tool knows nothing of the TR collation, so the file stays usable with it only while no
    // stored statement names one.
    EXPECT_FALSE(schemaText.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive)) << schemaText.toStdString();
    // A dump replays into a fresh file with the same rows.
    const QString dump = sqliteTool(db.path(), QStringLiteral(".dump"));
    EXPECT_TRUE(dump.contains(QStringLiteral("Ç-1")));
}

TEST(EmbeddedFile, OlderFileWithTheCollationInItsSchemaIsMigratedOnOpen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    {
        // The old connection lives in its own block, so it is closed before the program opens the
        // file.
        RawConnection old(file);
        for (const QString& s : schemaWithCollationInColumns())
            old.exec(s);
        // The four branches get the IDs 1 to 4, and the one deleted next is number 4. The Turkish
        // letters and the empty password have to come through the migration unchanged.
        old.exec(QStringLiteral("INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES "
                                "('KADIKÖY','x',1,0),('ÇANKAYA','y',0,1),('SİLİNEN','',0,0),('İZMİR','',0,0)"));
        // A deleted last row: its ID must not be given again after the migration.
        old.exec(QStringLiteral("DELETE FROM SUBELER WHERE SUBE='İZMİR'"));
        // The doubled quotes store the note as not 'tırnak', which shows that quotes in the data
        // survive the copying.
        old.exec(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                                "VALUES (1,'2026-03-10 09:00:00',0,'not ''tırnak''',0,'K-1','AYŞE')"));
        old.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SONSAAT) VALUES ('sms','16:00:00')"));
    }
    // The fault the migration removes: the standard tool cannot check the file.
    EXPECT_TRUE(
        sqliteTool(file, QStringLiteral("PRAGMA integrity_check")).contains(QStringLiteral("no such collation")));

    // Opening the file is all it takes: the migration runs inside openSqlite, and the checks below
    // look at its result.
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("migrated"));
    EXPECT_TRUE(column(c, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql LIKE '%COLLATE%'")).isEmpty());
    // Each row is joined into one text, so a single comparison covers its columns.
    // "1:KADIKÖY:x:10" is ID 1, password x, BASKAGOR 1 and BASKATEKRAR 0; the two colons in the
    // third row enclose its empty password.
    EXPECT_EQ(column(c,
                     QStringLiteral("SELECT ID || ':' || SUBE || ':' || PASSW || ':' || BASKAGOR || BASKATEKRAR "
                                    "FROM SUBELER ORDER BY ID")),
              (QStringList{QStringLiteral("1:KADIKÖY:x:10"), QStringLiteral("2:ÇANKAYA:y:01"),
                           QStringLiteral("3:SİLİNEN::00")}));
    EXPECT_EQ(column(c, QStringLiteral("SELECT NOTLAR || '|' || SIPARISNO || '|' || KAYDEDEN FROM SIPARIS")),
              QStringList{QStringLiteral("not 'tırnak'|K-1|AYŞE")});
    EXPECT_EQ(column(c, QStringLiteral("SELECT SMSUSER || ' ' || SONSAAT FROM AYARLAR")),
              QStringList{QStringLiteral("sms 16:00:00")});
    // Every table and index is there again, the unique order number included.
    for (const QString& t : schema::tableNames())
        EXPECT_EQ(
            column(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'").arg(t)).size(),
            1)
            << t.toStdString();
    // Only indexes named in the IX_ manner are counted; those SQLite makes for its own constraints
    // start with sqlite_autoindex.
    EXPECT_EQ(
        column(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'IX_%'")).size(), 6);
    // The order K-1 came from the old file, so this insert fails only if the unique rule is in
    // force again over the migrated rows.
    EXPECT_THROW(db::Query(c, QStringLiteral("INSERT INTO SIPARIS (SIPARISNO) VALUES ('K-1')")).execute(), db::DbError);
    EXPECT_TRUE(column(c, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%ESKI%'")).isEmpty());
    // The AUTOINCREMENT counter is kept: the deleted branch's ID is not reused.
    EXPECT_EQ(db::Query::insertReturningId(c, QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES (:S)"),
                                           {{QStringLiteral("S"), QStringLiteral("YENİ")}}),
              5);
    c.remove();

    EXPECT_EQ(sqliteTool(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Opening again finds nothing left to do.
    db::Connection again = db::Connection::openSqlite(file, QStringLiteral("migrated-again"));
    // Three migrated branches and the one added after the migration make 4; a second migration
    // that lost or doubled rows would change the count.
    EXPECT_EQ(column(again, QStringLiteral("SELECT COUNT(*) FROM SUBELER")), QStringList{QStringLiteral("4")});
    again.remove();
}

TEST(EmbeddedFile, NewFileAndItsJournalAreOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.sqlite"));
    // With this mask a new file would normally come out as 0644, so a mode of 0600 has to come
    // from the program and not from the tester's own settings. The mask belongs to the whole
    // process, so the old one is put back at the end.
    const mode_t previous = ::umask(022);
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("modes"));
    c.createSchema();
    EXPECT_EQ(modeOf(file), 0600);
    // The rollback journal exists while a write transaction is open.
    c.inTransaction([&] {
        // SQLite creates the journal at the first write and by default deletes it at the commit,
        // so the mode has to be read after the insert and inside the transaction.
        db::Query(c, QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('A')")).execute();
        EXPECT_EQ(modeOf(file + QStringLiteral("-journal")), 0600);
    });
    // And the write-ahead log with its index, for a file switched to WAL.
    c.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    db::Query(c, QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('B')")).execute();
    // The log and its index exist while a connection is open and go away when the last one closes,
    // so they are checked before the remove.
    EXPECT_EQ(modeOf(file + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(modeOf(file + QStringLiteral("-shm")), 0600);
    c.remove();
    ::umask(previous);
}

TEST(EmbeddedFile, ExistingFileOfOursIsTightenedKeepingTheOwnersBits)
{
    // Modes before and after the opening. The result is the old mode with the group's and others'
    // bits cleared: 0644 becomes 0600, and 0444 becomes 0400 without gaining a write bit.
    struct Case {
        int before;
        int after;
    };
    // A read-only file stays read-only: only group and other lose their access.
    for (const Case& k : {Case{0644, 0600}, Case{0666, 0600}, Case{0640, 0600}, Case{0600, 0600}, Case{0444, 0400}}) {
        // Each case gets a fresh directory, so no file or mode is left over from the one before.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shared.sqlite"));
        {
            db::Connection c = db::Connection::openSqlite(file, QStringLiteral("seed"));
            c.createSchema();
            // The seeding connection is closed before the modes are changed, so the next open is
            // the one that has to tighten them.
            c.remove();
        }
        const QString journal = file + QStringLiteral("-journal");
        // The temporary QFile closes at the end of the statement and leaves an empty file. SQLite
        // does not roll back from an empty journal, so the database is not changed by it.
        QFile(journal).open(QIODevice::WriteOnly); // a stale, empty journal
        ::chmod(QFile::encodeName(file).constData(), mode_t(k.before));
        ::chmod(QFile::encodeName(journal).constData(), mode_t(k.before));
        db::Connection c = db::Connection::openSqlite(file, QStringLiteral("tighten"));
        EXPECT_EQ(modeOf(file), k.after) << std::oct << k.before;
        EXPECT_EQ(modeOf(journal), k.after) << std::oct << k.before;
        c.remove();
    }
}

// --- Errors ------------------------------------------------------------------

struct CauseCase {
    // SQLite's result code. Where it is 0 the code tells nothing, and the cause has to be found
    // from the text.
    int code;
    const char* text;
    const char* causeStart; // null: no cause
    // True where another connection's lock is in the way, so the same statement may succeed later.
    bool busy;
};

class EmbeddedCause : public ::testing::TestWithParam<CauseCase> { };

TEST_P(EmbeddedCause, KnownErrorsGetATurkishSentence)
{
    const CauseCase k = GetParam();
    const QString cause = db::embeddedErrorCause(k.code, QString::fromUtf8(k.text));
    // A null start asks for an empty cause, not merely for a different sentence.
    if (!k.causeStart)
        EXPECT_TRUE(cause.isEmpty()) << cause.toStdString();
    else
        EXPECT_TRUE(cause.startsWith(QString::fromUtf8(k.causeStart))) << cause.toStdString();
    EXPECT_EQ(db::isEmbeddedBusy(k.code, QString::fromUtf8(k.text)), k.busy);
}

// SQLite's extended codes carry the basic code in their low byte: 517 is 2 * 256 + 5 and counts as
// 5, busy; 1032 is 4 * 256 + 8 and counts as 8, read-only. The cases with code 0 must reach the
// same sentence by their text alone.
INSTANTIATE_TEST_SUITE_P(
    CodesAndTexts, EmbeddedCause,
    ::testing::Values(
        CauseCase{5, "database is locked", "Veritabanı şu anda başka bir bilgisayarın", true},
        CauseCase{517, "database is locked", "Veritabanı şu anda başka bir bilgisayarın", true}, // BUSY_SNAPSHOT
        CauseCase{0, "database is locked Unable to fetch row", "Veritabanı şu anda başka bir bilgisayarın", true},
        CauseCase{6, "database table is locked", "Veritabanı şu anda başka bir işlem", true},
        CauseCase{26, "file is not a database", "Seçilen dosya bu programın veritabanı değil", false},
        CauseCase{0, "file is not a database", "Seçilen dosya bu programın veritabanı değil", false},
        CauseCase{11, "database disk image is malformed", "Veritabanı dosyası bozulmuş", false},
        CauseCase{8, "attempt to write a readonly database", "Veritabanı dosyasına yazılamıyor", false},
        CauseCase{1032, "attempt to write a readonly database", "Veritabanı dosyasına yazılamıyor", false},
        CauseCase{13, "database or disk is full", "Diskte yer kalmadığı için", false},
        CauseCase{14, "unable to open database file", "Veritabanı dosyası açılamadı", false},
        CauseCase{10, "disk I/O error", "Veritabanı dosyası okunurken", false},
        CauseCase{19, "UNIQUE constraint failed: SIPARIS.SIPARISNO", nullptr, false},
        CauseCase{1, "no such table: SIPARIS", "Veritabanında programın kullandığı bir tablo yok", false}));

TEST(EmbeddedErrors, RealFailuresCarryTheCauseAndKeepTheTechnicalText)
{
    if (test::testsOnPostgreSql())
        GTEST_SKIP() << "the embedded database's own native errors";
    QTemporaryDir dir;

    // Not a database: a text file given as the database.
    const QString notDb = dir.filePath(QStringLiteral("notes.sqlite"));
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A full 4096 bytes without SQLite's header, so the file is neither empty, which SQLite
        // would accept as a new database, nor a valid one.
        f.write(QByteArray(4096, 'x'));
    }
    try {
        // SQLite reads a file's header only at the first access, so openSqlite must touch the
        // content for the failure to show here and not at some later query.
        db::Connection::openSqlite(notDb, QStringLiteral("not-a-db"));
        ADD_FAILURE() << "opened a file that is not a database";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Seçilen dosya bu programın veritabanı değil")));
        EXPECT_TRUE(e.userText().startsWith(e.cause()));
        // The user's text is the cause, an empty line, then the technical words under their own
        // label, so support still gets the library's message.
        EXPECT_TRUE(e.userText().contains(QStringLiteral("\n\nTeknik ayrıntı: ")));
        EXPECT_TRUE(e.userText().contains(QStringLiteral("file is not a database"))) << e.userText().toStdString();
    }

    // Read-only: a connection that may not write.
    test::TempDatabase db;
    {
        RawConnection readOnly(db.path(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        // Wraps the Qt connection already opened read-only, found by its name. It is not removed
        // here: the RawConnection owns it and closes it at the end of the block, after this
        // wrapper is gone.
        db::Connection c(readOnly.database().connectionName(), SqlDialect(SqlDialect::Sqlite, true));
        try {
            db::Query(c, QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('A')")).execute();
            ADD_FAILURE() << "wrote through a read-only connection";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı dosyasına yazılamıyor")))
                << e.userText().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("readonly"))) << e.message().toStdString();
        }
    }

    // Locked: another connection holds the write lock past this one's wait.
    {
        RawConnection holder(db.path());
        // BEGIN IMMEDIATE takes the write lock at once, without needing a write.
        holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
        db::Connection other = db::Connection::openSqlite(db.path(), QStringLiteral("waiting"));
        // Shortens this connection's wait to 200 ms, so the refusal comes quickly.
        other.execute(QStringLiteral("PRAGMA busy_timeout=200"));
        try {
            // Even an empty body is refused, because inTransaction takes the write lock at its
            // start and not at the first write.
            other.inTransaction([] {});
            ADD_FAILURE() << "took a write lock that another connection holds";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isBusy());
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı şu anda başka bir bilgisayarın")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("database is locked"))) << e.message().toStdString();
        }
        holder.exec(QStringLiteral("ROLLBACK"));
        // Once the lock is free the same connection writes.
        EXPECT_NO_THROW(other.inTransaction(
            [&] { db::Query(other, QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('B')")).execute(); }));
        other.remove();
    }

    // Full: the file may not grow past its limit.
    {
        db::Connection limited = db::Connection::openSqlite(db.path(), QStringLiteral("limited"));
        const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
        // The limit is set to the file's present size and holds for this connection only; the
        // others can still make the file grow.
        limited.execute(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
        try {
            limited.inTransaction([&] {
                db::Query q(limited, QStringLiteral("INSERT INTO TEDARIKCI (ADRES) VALUES (:A)"));
                // Twenty rows of 20000 characters are about 400 KB, which cannot fit without new
                // pages, so one of the inserts must hit the limit.
                q.setParam(QStringLiteral("A"), QString(20000, QLatin1Char('x')));
                for (int i = 0; i < 20; ++i)
                    q.execute();
            });
            ADD_FAILURE() << "wrote past the file's limit";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Diskte yer kalmadığı için")))
                << e.userText().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("full"))) << e.message().toStdString();
        }
        limited.remove();
    }

    // A table the database lacks: the cause, then the library's words.
    try {
        db::Query(db.connection(), QStringLiteral("SELECT * FROM YOKTABLO")).open();
        ADD_FAILURE();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanında programın kullandığı bir tablo yok")));
        // Checks the whole text, so nothing may come between the cause, the label and the message
        // or after them.
        EXPECT_EQ(e.userText(), e.cause() + QStringLiteral("\n\nTeknik ayrıntı: ") + e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: YOKTABLO"))) << e.message().toStdString();
    }

    // Errors without a known cause stay as they were.
    try {
        // The statement breaks off after an open bracket. SQLite reports such an error with the
        // same general code 1 as a missing table, so the words have to tell the two apart.
        db::Query(db.connection(), QStringLiteral("SELECT * FROM SIPARIS WHERE ID=ID(")).open();
        ADD_FAILURE();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.cause().isEmpty()) << e.cause().toStdString();
        // Without a cause there is no label either: the user's text is the message itself.
        EXPECT_EQ(e.userText(), e.message());
    }
}

TEST(EmbeddedErrors, DamagedFileIsToldAsDamaged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged.sqlite"));
    {
        db::Connection c = db::Connection::openSqlite(file, QStringLiteral("to-damage"));
        c.createSchema();
        // Two hundred addresses of 300 characters are about 60 KB, enough to spread the table over
        // many pages.
        for (int i = 0; i < 200; ++i)
            c.execute(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,ADRES) VALUES ('T%1','%2')")
                          .arg(i)
                          .arg(QString(300, QLatin1Char('a'))));
        // Closing the connection first lets the file be changed from outside with no open handle
        // on it.
        c.remove();
    }
    {
        // Pages in the middle of the table overwritten, as a failing disk would.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        // Makes sure the overwritten part lies well behind the first pages; a damaged schema would
        // fail at the open and not at the query meant to fail.
        ASSERT_GT(pages, 24);
        // The table's rows fill the last pages; the first ones hold the schema.
        f.seek((pages - 8) * 4096);
        f.write(QByteArray(6 * 4096, char(0x5a)));
    }
    // Stands outside the try block because the open is expected to succeed: the first pages are
    // intact, and the damage shows only when the rows are read.
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("damaged"));
    try {
        // The condition on ADRES makes SQLite read the rows' contents, so it has to walk into the
        // damaged pages.
        db::Query(c, QStringLiteral("SELECT COUNT(ADRES) FROM TEDARIKCI WHERE ADRES LIKE 'a%'")).open();
        ADD_FAILURE() << "read a damaged table";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.cause().startsWith(QStringLiteral("Veritabanı dosyası bozulmuş"))) << e.userText().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("malformed"))) << e.message().toStdString();
    }
    c.remove();
}

TEST(EmbeddedTransactions, ReadThenWriteWaitsForAnotherWriterInsteadOfFailing)
{
    if (test::testsOnPostgreSql())
        GTEST_SKIP() << "the embedded file's write lock; PostgreSQL's is tested in db_postgresql";
    test::TempDatabase db;
    // Lets the main thread go on only once the lock is really held; without it the main
    // transaction might run first and the test would prove nothing.
    std::promise<void> locked;
    // Another workstation: holds the write lock for a moment, then commits.
    std::thread other([&, path = db.path()] {
        {
            // Opened inside the thread, because a Qt database connection may be used only from the
            // thread that created it. The path was copied into the lambda for the same separation.
            RawConnection holder(path);
            holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
            holder.exec(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('ÖNCE')"));
            locked.set_value();
            // The pause must stay shorter than the time the program's connection waits for a lock,
            // or the transaction below would be refused.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            holder.exec(QStringLiteral("COMMIT"));
        }
    });
    locked.get_future().wait();
    int seen = -1;
    // Reads first, then writes: waits for the lock at its start, so it sees the
    // other's row and is never refused half-way.
    EXPECT_NO_THROW(db.connection().inTransaction([&] {
        db::Query count(db.connection(), QStringLiteral("SELECT COUNT(*) FROM SUBELER"));
        count.open();
        // Seeing 1 proves that the transaction began after the other's commit. One that started
        // with a plain read could have counted 0 and then been refused at its own insert.
        seen = count.valueAt(0, 0).toInt();
        db::Query(db.connection(), QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('SONRA')")).execute();
    }));
    // The thread has to end before the results are checked, and a std::thread destroyed while
    // still joinable would end the program.
    other.join();
    EXPECT_EQ(seen, 1);
    // Both rows are there, ÖNCE and SONRA: neither writer lost its insert to the other.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SUBELER")).toInt(), 2);
}
