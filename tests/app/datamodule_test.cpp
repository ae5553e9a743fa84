// The data module on the embedded database (no connection directory).
#include "app/DataModule.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "schema/Schema.h"

#include "ScriptedPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vt;

namespace {

DataModuleOptions optionsIn(const QTemporaryDir& dir, const QString& databaseFile = {})
{
    DataModuleOptions o;
    o.settings = LocalSettings(dir.filePath(QStringLiteral("velmora-tedarik.ini")));
    o.databaseFile = databaseFile;
    return o;
}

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
    const QString file = dir.filePath(QStringLiteral("alt/klasör/yeni.sqlite"));
    test::ScriptedPrompts prompts; // no box expected
    TDm dm;
    ASSERT_TRUE(dm.DataModuleCreate(optionsIn(dir, file))) << dm.lastError().toStdString();
    EXPECT_EQ(&Dm(), &dm);
    EXPECT_TRUE(dm.isConnected());
    EXPECT_FALSE(dm.Data().dialect().isSqlServer());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(dm.Data().isEmpty());
    for (const QString& table : schema::tableNames())
        EXPECT_TRUE(dm.Data().database().tables().contains(table, Qt::CaseInsensitive)) << table.toStdString();

    // islem takes any statement of its own.
    dm.islem().setSql(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES (:AD)"));
    dm.islem().setParam(QStringLiteral("AD"), QStringLiteral("KADIKÖY"));
    EXPECT_EQ(dm.islem().execute(), 1);
}

TEST(DataModuleEmbedded, ExistingDatabaseIsKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("var.sqlite"));
    {
        TDm first;
        ASSERT_TRUE(first.DataModuleCreate(optionsIn(dir, file)));
        first.Data().execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('MERKEZ')"));
    }
    EXPECT_EQ(currentDm(), nullptr);
    TDm second;
    ASSERT_TRUE(second.DataModuleCreate(optionsIn(dir, file)));
    EXPECT_EQ(count(second.Data(), QStringLiteral("SELECT COUNT(*) FROM SUBELER")), 1);
}

TEST(DataModuleEmbedded, DefaultFileUnderTheDataFolderAndDatabaseOptionNamesAnother)
{
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString defaultFile = TDm::defaultDatabaseFile();
    EXPECT_TRUE(defaultFile.startsWith(dir.path())) << defaultFile.toStdString();

    {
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
    int seen = -1;
    QString error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            db::Connection own = dm.openConnection(QStringLiteral("worker-test"));
            seen = count(own, QStringLiteral("SELECT COUNT(*) FROM SUBELER"));
            own.remove();
        } catch (const db::DbError& e) {
            error = e.message();
        }
    }));
    worker->start();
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
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    test::ScriptedPrompts prompts;
    // The start-up's own words, with SQLite's text under them for support.
    prompts.expectMessage(QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil:\n%1\n"
                                         "Dosyayı yedeğinden geri yükleyiniz ya da sistem yöneticinize başvurunuz. "
                                         "Program kapatılacak.\n\nTeknik ayrıntı: file is not a database (İfade yürütülemiyor)")
                              .arg(QDir::toNativeSeparators(notADatabase)),
                          titles::error, PromptIcon::Error, PromptButton::Ok);
    TDm dm;
    EXPECT_FALSE(dm.DataModuleCreate(optionsIn(dir, notADatabase)));
    EXPECT_FALSE(dm.isConnected());
    EXPECT_EQ(dm.lastFailure(), TDm::Failure::Damaged);
}
