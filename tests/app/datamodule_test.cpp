// The data module on the embedded database (no connection directory).
#include "app/BusinessDatabase.h"
#include "app/DataModule.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "schema/Schema.h"

#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The settings file does not exist in the new folder, so no connection directory is configured and
// the module uses the embedded database. An empty databaseFile leaves the choice of file to the
// module.
DataModuleOptions optionsIn(const QTemporaryDir& dir, const QString& databaseFile = {})
{
    DataModuleOptions o;
    o.settings = LocalSettings(dir.filePath(QStringLiteral("velmora-tedarik.ini")));
    o.databaseFile = databaseFile;
    return o;
}

// Gives -1 when the statement fails or returns no row, so an error cannot pass for an empty table,
// which gives 0.
int count(const db::Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

TEST(DataModuleEmbedded, EmptyFileGetsTheSchema)
{
    QTemporaryDir dir;
    // Neither subfolder exists yet, so the module has to create the path before SQLite can create
    // the file; one name has a letter outside ASCII.
    const QString file = dir.filePath(QStringLiteral("alt/klasör/yeni.sqlite"));
    test::ScriptedPrompts prompts; // no box expected
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(optionsIn(dir, file))) << dm.lastError().toStdString();
    // While it lives, the module is also reachable through the global Dm(), and that must be this
    // very object.
    EXPECT_EQ(&Dm(), &dm);
    EXPECT_TRUE(dm.isConnected());
    EXPECT_FALSE(dm.Data().dialect().isSqlServer());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(dm.Data().isEmpty());
    for (const QString& table : schema::tableNames())
        EXPECT_TRUE(dm.Data().database().tables().contains(table, Qt::CaseInsensitive)) << table.toStdString();

    // islem takes any statement of its own.
    dm.islem().setSql(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES (:AD)"));
    // The parameter is named without the colon it has in the statement. The result of execute is
    // the number of rows changed, here 1.
    dm.islem().setParam(QStringLiteral("AD"), QStringLiteral("KADIKÖY"));
    EXPECT_EQ(dm.islem().execute(), 1);
}

TEST(DataModuleEmbedded, ExistingDatabaseIsKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("var.sqlite"));
    {
        // The block ends the first module before the second starts: its connection is closed and
        // currentDm is null again, as after a real exit.
        TDm first;
        ASSERT_TRUE(first.DataModuleCreate(optionsIn(dir, file)));
        first.Data().execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('MERKEZ')"));
    }
    EXPECT_EQ(currentDm(), nullptr);
    TDm second;
    ASSERT_TRUE(second.DataModuleCreate(optionsIn(dir, file)));
    // One row means that opening an existing file neither created the tables afresh nor emptied
    // them.
    EXPECT_EQ(count(second.Data(), QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 1);
}

TEST(DataModuleEmbedded, DefaultFileUnderTheDataFolderAndDatabaseOptionNamesAnother)
{
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    // On Linux, Qt takes the data folder from this variable, so it must be set before the default
    // path is asked for; otherwise the test would work in the data folder of whoever runs it.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString defaultFile = TDm::defaultDatabaseFile();
    EXPECT_TRUE(defaultFile.startsWith(dir.path())) << defaultFile.toStdString();

    {
        // This block has to come before the next one, which creates the default file and would
        // make the check for its absence fail.
        const QString other = dir.filePath(QStringLiteral("başka.sqlite"));
        TDm dm;
        ASSERT_TRUE(dm.DataModuleCreate(optionsIn(dir, other)));
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_FALSE(QFileInfo::exists(defaultFile)) << "--database must not touch the default file";
    }
    {
        TDm dm;
        ASSERT_TRUE(dm.DataModuleCreate(optionsIn(dir)));
        EXPECT_TRUE(QFileInfo::exists(defaultFile));
        EXPECT_FALSE(dm.Data().isEmpty());
    }
    // qgetenv gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so the environment is put back exactly as it was for later tests.
    if (oldHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldHome);
}

TEST(DataModuleEmbedded, AnotherConnectionForAWorkerThread)
{
    QTemporaryDir dir;
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(optionsIn(dir, dir.filePath(QStringLiteral("v.sqlite")))));
    dm.Data().execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('MERKEZ')"));
    // Starts at a value no successful count can give, so a worker that never got to the query is
    // noticed.
    int seen = -1;
    QString error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception that leaves a thread's function ends the program, so the error is carried
        // out as text and checked after the wait.
        try {
            // A Qt SQL connection may be used only in the thread that created it, so the worker
            // opens its own under a separate name and removes it before it ends.
            db::Connection own = dm.openConnection(QStringLiteral("worker-test"));
            seen = count(own, QStringLiteral("SELECT COUNT(*) FROM SUBELER"));
            own.remove();
        } catch (const db::DbError& e) {
            error = e.message();
        }
    }));
    worker->start();
    // After the wait the worker is finished, so this thread can read seen and error without a
    // lock.
    worker->wait();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("worker-test")));
}

TEST(DataModuleEmbedded, UnreadableFileShowsTheErrorAndFails)
{
    QTemporaryDir dir;
    const QString notADatabase = dir.filePath(QStringLiteral("bozuk.sqlite"));
    {
        // The inner block closes the file, which writes the buffered bytes to disk before the
        // module opens it.
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A SQLite file begins with a fixed header text; 4096 letters x do not match it, so SQLite
        // reports that the file is not a database instead of treating it as new, as it would an
        // empty one.
        f.write(QByteArray(4096, 'x'));
    }
    test::ScriptedPrompts prompts;
    // The start-up's own words, with SQLite's text under them for support.
    prompts.expectMessage(
        QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil:\n%1\n"
                       "Dosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. "
                       "Program kapatılacak.\n\nTeknik ayrıntı: file is not a database (İfade yürütülemiyor)")
            .arg(QDir::toNativeSeparators(notADatabase)),
        titles::error, PromptIcon::Error, PromptButton::Ok);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(optionsIn(dir, notADatabase)));
    EXPECT_FALSE(dm.isConnected());
    // The kind of failure is kept apart from the text, so a caller can tell a damaged file from
    // other causes without reading the message.
    EXPECT_EQ(dm.lastFailure(), TDm::Failure::Damaged);
}

// The check at start reads only the tables the start and login read, so that a
// damaged page of a long history is found by the whole check (after a run that
// did not end, or after the login) or by the statement that reads it.
TEST(DataModuleEmbedded, StartCheckReadsTheLoginTablesAndTheWholeCheckEveryPage)
{
    struct Case {
        const char* name;
        const char* table; // the one table with many rows; its last leaf page goes
        const char* column;
        bool whole;
        bool damageFound;
    };
    // The first two cases damage the same table and differ only in the kind of check: the whole
    // check finds it, the start check passes over it. The last two show that the start check does
    // read branches and users.
    const Case cases[] = {
        {"whole check, orders", "SIPARIS", "NOTLAR", true, true},
        {"start, orders", "SIPARIS", "NOTLAR", false, false},
        {"start, branches", "SUBELER", "SUBE", false, true},
        {"start, users", "KULLANICILAR", "ADI", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        {
            db::Connection data = db::Connection::openSqlite(file, QStringLiteral("fill"));
            data.createSchema();
            data.execute(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<600) "
                                        "INSERT INTO %1 (%2) SELECT printf('%0200d', I) FROM N")
                             .arg(table, column));
            // The connection is closed before the file is changed from outside, so SQLite has
            // written its pages and holds no older copy of them.
            data.remove();
        }
        {
            QFile f(file);
            // ReadWrite opens the file without emptying it, so all bytes but the ones written
            // below stay as they were.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 pages = f.size() / 4096;
            ASSERT_GT(pages, 30);
            // Pages are counted from 0 here, so the last of 40 pages would start at 39 * 4096 =
            // 159744.
            f.seek((pages - 1) * 4096); // the last page: a leaf of the rows written last
            // The bytes from the start of the page hold its b-tree header and the first cell
            // pointers; with those overwritten, SQLite can no longer read it as a table page.
            f.write(QByteArray(600, char(0xAB)));
        }
        db::Connection data = db::Connection::openSqlite(file, QStringLiteral("check"));
        // EmbeddedDamage returns a description, and an empty one means that it found nothing.
        EXPECT_EQ(!EmbeddedDamage(data, file, c.whole).isEmpty(), c.damageFound);
        // Reading every row of the table finds the damage either way.
        QSqlQuery all(data.database());
        // COUNT(*) alone might be answered from an index; the length of the column makes SQLite
        // visit the rows themselves. The error may come from exec or from the first step, so both
        // are part of the result.
        const bool read =
            all.exec(QStringLiteral("SELECT COUNT(*), MAX(LENGTH(%1)) FROM %2").arg(column, table)) && all.next();
        EXPECT_FALSE(read) << "read a damaged table";
        // Ends the statement before the connection it runs on is removed.
        all.finish();
        data.remove();
    }
}
