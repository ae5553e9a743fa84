// The scheduled dispatch as cron or a systemd timer starts it: the real program
// with --dispatch, no display, a real SQLite file, the real TLS SMTP server and
// the SMS gateway double; what the servers received, what the database holds
// afterwards, and the exit statuses.
#include "ScheduledWorld.h"

#include "WriteLock.h"
#include "db/Query.h"

#include "app/HeadlessDispatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace vt;
using test::Finished;
using test::ScheduledDispatch;

namespace {

// Follows one day through a whole run: the status and printed summary first, then what each server
// received, then the marks and records in the database, and last the log. A second run closes the
// test and shows that the marks are what keeps an order from going out twice.
TEST_F(ScheduledDispatch, AllAcceptedSendsMarksRecordsAndEndsWithZero)
{
    // The "00" reply is what the run takes as acceptance; another test answers "05" and the SMS
    // then counts as failed.
    gateway.setDefaultReply(test::smsReply("00"));
    const Day d = day();
    const Finished f = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    // Both output streams go into the failure message, so a wrong status comes with the run's own
    // explanation.
    EXPECT_EQ(f.status, DispatchOk) << f.err.toStdString() << f.out.toStdString();
    EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
    EXPECT_TRUE(f.out.contains(QStringLiteral("MANAV A.Ş."))) << f.out.toStdString();
    EXPECT_TRUE(f.out.contains(QStringLiteral("SÜTÇÜ"))) << f.out.toStdString();

    // Comparing the whole list also proves that no second mail went out, for example one to the
    // SMS supplier.
    EXPECT_EQ(mailRecipients(), QStringList{QStringLiteral("siparis@manav.test")});
    EXPECT_TRUE(mailPdfText(0).contains(QStringLiteral("DOMATES")));
    // An ASSERT, since the next two lines read element 0 and must not be reached with an empty
    // list.
    ASSERT_EQ(smsTexts().size(), 1);
    EXPECT_TRUE(smsTexts()[0].contains(QStringLiteral("AYRAN")));
    EXPECT_FALSE(smsTexts()[0].contains(QStringLiteral("YOĞURT"))); // sent in an earlier run

    EXPECT_EQ(durum(d.mailLine).toInt(), 1);
    EXPECT_EQ(durum(d.smsLine).toInt(), 1);
    EXPECT_EQ(islendi(d.order).toInt(), 1);
    // One record per accepted message, not per order line: the mail and the SMS make two.
    EXPECT_EQ(records(QStringLiteral("KABUL=1")), 2);
    EXPECT_EQ(records(QStringLiteral("KABUL=0")), 0);
    // MIN brings the two records down to one value for scalar(). Only the beginning is compared,
    // so the test does not depend on what follows the bracket.
    const QString user = db.scalar(QStringLiteral("SELECT MIN(KULLANICI) FROM ILETIM")).toString();
    EXPECT_TRUE(user.startsWith(QStringLiteral("zamanlanmış ("))) << user.toStdString();
    // ILETIMHAR ties a message to an order line by SIPHARID. Exactly one marked row means the line
    // was carried by one message and the mark was noted there too.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIMHAR WHERE SIPHARID=%1 AND ISARETLENDI=1").arg(d.smsLine))
            .toInt(),
        1);

    // The summary is in the log as well.
    QString log;
    // The log file's name is not assumed: whatever lies in the folder is read and joined before
    // the search.
    for (const QFileInfo& file : QDir(home.filePath(QStringLiteral("log"))).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        if (in.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(in.readAll());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("MANAV A.Ş."))) << log.toStdString();

    // Nothing left to send: the next run sends nothing and still ends with zero.
    const Finished again = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(again.status, DispatchOk) << again.err.toStdString();
    // The servers' counts run on over both runs, so 1 here is still the first run's message and
    // the second run added none.
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(gateway.requests().size(), 1);
}

// The mail supplier's address is one the SMTP server refuses while the SMS supplier stays
// reachable, so one run has both a failure and a success to report.
TEST_F(ScheduledDispatch, OneFailedSupplierDoesNotStopTheOthersAndEndsWithSeven)
{
    gateway.setDefaultReply(test::smsReply("00"));
    const Day d = day(QStringLiteral("refused@manav.test"));
    const Finished f = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(f.status, DispatchSupplierFailed) << f.err.toStdString() << f.out.toStdString();
    EXPECT_TRUE(f.out.contains(QStringLiteral("MANAV A.Ş."))) << f.out.toStdString();
    // A refused mail does not appear among the server's messages, so the list stays empty although
    // a delivery was tried.
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(gateway.requests().size(), 1); // SÜTÇÜ comes after the failed one and is still told
    // The failed line stays unmarked, which leaves it for a later run. toInt() gives 0 for a NULL
    // as well, so this holds for either way of storing "not sent".
    EXPECT_EQ(durum(d.mailLine).toInt(), 0);
    EXPECT_EQ(durum(d.smsLine).toInt(), 1);
    // A refusal leaves a record too, with KABUL=0 and its channel, so the history shows the
    // attempt and not only the successes.
    EXPECT_EQ(records(QStringLiteral("KABUL=0 AND KANAL='MAIL'")), 1);
    EXPECT_EQ(records(QStringLiteral("KABUL=1 AND KANAL='SMS'")), 1);
}

// Uses the same day and options as the full run, plus --dry-run. The suppliers must still be
// listed, while servers, marks and records stay untouched.
TEST_F(ScheduledDispatch, DryRunListsAndSendsOrWritesNothing)
{
    // The gateway would accept here too, so a message sent by mistake would succeed and show up in
    // the counts and marks below.
    gateway.setDefaultReply(test::smsReply("00"));
    const Day d = day();
    const Finished f =
        run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption(), QStringLiteral("--dry-run")});
    EXPECT_EQ(f.status, DispatchOk) << f.err.toStdString();
    EXPECT_TRUE(f.out.contains(QStringLiteral("MANAV A.Ş."))) << f.out.toStdString();
    EXPECT_TRUE(f.out.contains(QStringLiteral("SÜTÇÜ"))) << f.out.toStdString();
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_EQ(durum(d.mailLine).toInt(), 0);
    EXPECT_EQ(durum(d.smsLine).toInt(), 0);
    // Called without a condition, so a record of a failed attempt would be noticed as well as one
    // of an accepted message.
    EXPECT_EQ(records(), 0);
}

// A dry run also names the branches without an order of the day, to be called first.
TEST_F(ScheduledDispatch, DryRunNamesTheBranchesWithoutAnOrder)
{
    gateway.setDefaultReply(test::smsReply("00"));
    // Only the orders it creates matter here, so the returned ids are dropped.
    day();
    // This branch gets no order on any day, which is why the expected text says "hiç siparişi yok"
    // for it.
    db.addBranch(QStringLiteral("ÇANKAYA"));
    const Finished f =
        run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption(), QStringLiteral("--dry-run")});
    EXPECT_EQ(f.status, DispatchOk) << f.err.toStdString();
    const QString when = test::fixtureDay.toString(QStringLiteral("dd.MM.yyyy"));
    // The heading, the count in brackets and the indented branch line are compared as one piece,
    // so the count must agree with the list: one branch, "(1)".
    EXPECT_TRUE(f.out.contains(QStringLiteral("%1 günü siparişi olmayan şubeler (1); iletimden önce aranabilir:\n"
                                              "  ÇANKAYA: hiç siparişi yok")
                                   .arg(when)))
        << f.out.toStdString();
    // Searched with the colon and space that follow a name in this list, so that KADIKÖY may still
    // appear elsewhere in the output.
    EXPECT_FALSE(f.out.contains(QStringLiteral("KADIKÖY: "))) << f.out.toStdString();
}

// Two runs on the same day, one per supplier. The first must leave the other supplier's line
// unsent, or the second would have nothing left to send.
TEST_F(ScheduledDispatch, OneSupplierByTitleOrNumber)
{
    gateway.setDefaultReply(test::smsReply("00"));
    const Day d = day();
    // Regardless of Turkish case: "sütçü" names SÜTÇÜ.
    const Finished f = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption(),
                            QStringLiteral("--supplier"), QStringLiteral("sütçü")});
    EXPECT_EQ(f.status, DispatchOk) << f.err.toStdString();
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_TRUE(smtp->messages().isEmpty());
    // The supplier left out is neither told nor marked, so its order is still open for the run by
    // number.
    EXPECT_EQ(durum(d.mailLine).toInt(), 0);
    // The ID is read from the table because it is given out on insertion; it is passed on as text,
    // in the same option that took the title before.
    const QString manav = db.scalar(QStringLiteral("SELECT ID FROM TEDARIKCI WHERE UNVAN='MANAV A.Ş.'")).toString();
    const Finished byNumber =
        run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption(), QStringLiteral("--supplier"), manav});
    EXPECT_EQ(byNumber.status, DispatchOk) << byNumber.err.toStdString();
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(durum(d.mailLine).toInt(), 1);
}

// --mark-phoned: the supplier's unsent lines marked as told by telephone
// (channel TELEFON), nothing sent; a wrong name, a run holding the supplier
// and a message of unknown outcome each end with their status.
TEST_F(ScheduledDispatch, MarkPhonedMarksWithoutSending)
{
    // The steps build on each other: two wrong calls that change nothing, a call held back by an
    // open message, the successful marking, and a normal dispatch that must respect it.
    const Day d = day();
    const Finished wrong = run({QStringLiteral("--mark-phoned"), QStringLiteral("YOK BÖYLE")});
    EXPECT_EQ(wrong.status, DispatchUsage) << wrong.err.toStdString();
    // --mark-phoned and --dispatch exclude each other; giving both is a usage error, with neither
    // carried out.
    const Finished both = run({QStringLiteral("--mark-phoned"), QStringLiteral("sütçü"), QStringLiteral("--dispatch")});
    EXPECT_EQ(both.status, DispatchUsage) << both.err.toStdString();

    // A message to the supplier whose answer never came: nothing is marked.
    const QString dairy = db.scalar(QStringLiteral("SELECT ID FROM TEDARIKCI WHERE UNVAN='SÜTÇÜ'")).toString();
    {
        // The row has the reason code GIDIYOR and no value for KABUL, the state of a message that
        // went out without a recorded answer. The enclosing block ends the query before the next
        // run opens the same database.
        db::Query ahead(db.connection(),
                        QStringLiteral("INSERT INTO ILETIM (CALISMA,GUN,KULLANICI,TED_ID,UNVAN,KANAL,"
                                       "NEDENKODU) VALUES ('eski',:GUN,'x',:TED_ID,'SÜTÇÜ','SMS',"
                                       "'GIDIYOR')"));
        // The day goes through the connection's dialect, so the row is found by its day on SQLite
        // and on PostgreSQL alike.
        ahead.setParam(QStringLiteral("GUN"), db.connection().dialect().dayStart(test::fixtureDay));
        ahead.setParam(QStringLiteral("TED_ID"), dairy.toInt());
        ahead.execute();
    }
    const Finished unknown =
        run({QStringLiteral("--mark-phoned"), QStringLiteral("sütçü"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(unknown.status, DispatchUnknownOutcome) << unknown.err.toStdString();
    // With the outcome unknown the supplier may already have the order, so the line must not be
    // marked as told by telephone.
    EXPECT_EQ(durum(d.smsLine).toInt(), 0);
    // Without this the next call would meet the same open message and end with the same status. It
    // also leaves the coming record as the only row, which the query without WHERE below relies
    // on.
    db.exec(QStringLiteral("DELETE FROM ILETIM"));

    const Finished f =
        run({QStringLiteral("--mark-phoned"), QStringLiteral("sütçü"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(f.status, DispatchOk) << f.err.toStdString();
    // The day is written out here, so this text has to change together with test::fixtureDay. "1
    // satır" is the supplier's single unsent line; the one sent earlier is not counted.
    EXPECT_TRUE(f.out.contains(QStringLiteral("SÜTÇÜ (15.12.2026): 1 satır telefonla iletildi olarak işaretlendi.")))
        << f.out.toStdString();
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(durum(d.smsLine).toInt(), 1);
    EXPECT_EQ(durum(d.mailLine).toInt(), 0);
    // A telephone mark is stored as an accepted message, told apart from a sent one by its
    // channel.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KANAL FROM ILETIM WHERE KABUL=1")).toString(),
              QStringLiteral("TELEFON"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT KULLANICI FROM ILETIM"))
                    .toString()
                    .startsWith(QStringLiteral("zamanlanmış (")));
    // The dispatch that follows sends only the other supplier.
    gateway.setDefaultReply(test::smsReply("00"));
    // The gateway is ready to accept, so the empty request list below shows that the telephone
    // mark held the supplier back, not a failing gateway.
    const Finished next = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(next.status, DispatchOk) << next.err.toStdString();
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_EQ(smtp->messages().size(), 1);
}

// The supplier accepted but the marks cannot be written (another workstation
// holds the file): the run keeps them in the journal beside the settings and
// ends with 8; the next run writes them first and sends nothing twice.
TEST_F(ScheduledDispatch, MarksThatCannotBeWrittenWaitInTheJournalAndEndWithEight)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "the lock held here is the embedded file's";
    // A day of its own with a single order and a single line, so that one request and one mark are
    // all there is to count.
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    const int orderId = order(branch, QStringLiteral("K-1"));
    const int lineId =
        line(orderId, supplier(QStringLiteral("SÜTÇÜ"), QStringLiteral("Sms"), QString(), QStringLiteral("5321112233")),
             QStringLiteral("SÜT"), 12);
    gateway.setDefaultReply(test::smsReply("00"));
    // Another workstation's long write starts while the message is at the gateway.
    test::WriteLock lock(db.path());
    // The lock is taken from inside the gateway's request handler, after the run has read the
    // orders and before it can write the marks. Held from the start, it would get in the way
    // before anything was sent.
    gateway.setOnRequest([&](const test::RecordedRequest&) { lock.take(); });
    const Finished f = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(f.status, DispatchMarksJournaled) << f.err.toStdString() << f.out.toStdString();
    EXPECT_EQ(gateway.requests().size(), 1);
    // The handler goes before the lock is released; left in place, a further request would take
    // the lock again, and it refers to a local object.
    gateway.setOnRequest({});
    lock.release();
    // The gateway has accepted but the database does not know it yet; at this point only the
    // journal holds that fact.
    EXPECT_EQ(durum(lineId).toInt(), 0);
    // QFileInfo gives size 0 for a missing file, so this checks that the journal exists and that
    // it is not empty.
    EXPECT_TRUE(QFileInfo(QFileInfo(configFile).dir().filePath(QStringLiteral("iletim-gunlugu.jsonl"))).size() > 0);

    const Finished again = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(again.status, DispatchOk) << again.err.toStdString() << again.out.toStdString();
    // The mark comes from the journal, since the request count below shows that no new message was
    // needed to set it.
    EXPECT_EQ(durum(lineId).toInt(), 1);
    EXPECT_EQ(islendi(orderId).toInt(), 1);
    EXPECT_EQ(gateway.requests().size(), 1); // not sent a second time
}

// What cannot run ends before anything is sent, with one Turkish line on
// standard error and its own status.
TEST_F(ScheduledDispatch, ProblemsEndWithOneLineAndTheirStatus)
{
    // Gives the day something to send; without it the empty server lists at the end would prove
    // nothing.
    day();
    const QString folderAsConfig = home.filePath(QStringLiteral("klasor.ini"));
    // mkpath makes a directory under the name of a settings file, so the path exists but cannot be
    // read as one.
    ASSERT_TRUE(QDir().mkpath(folderAsConfig));
    // The parent folder does not exist either, so neither folder nor file may appear as a side
    // effect of the run.
    const QString missingDatabase = home.filePath(QStringLiteral("yok/velmora.sqlite"));
    // Servers that do not answer: the shared PostgreSQL server, and the
    // connection directory that names the SQL Server.
    const auto settingsWith = [&](const QString& name, const QList<QPair<QString, QVariant>>& values) {
        const QString file = home.filePath(name);
        QSettings ini(file, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            ini.setValue(key, value);
        // Writes the values to disk before the name is handed to a run that reads the file for
        // itself.
        ini.sync();
        return file;
    };
    const int closed = test::SmtpTestServer::closedPort();
    // The settings are complete apart from a server that answers, so the run gets as far as
    // connecting. The password is a distinctive text that the loop below searches for in the error
    // output.
    const QString noServer = settingsWith(QStringLiteral("sunucu.ini"),
                                          {{QStringLiteral("ServerType"), QStringLiteral("PostgreSQL")},
                                           {QStringLiteral("ServerHost"), QStringLiteral("127.0.0.1")},
                                           {QStringLiteral("ServerPort"), closed},
                                           {QStringLiteral("ServerDatabase"), QStringLiteral("velmora")},
                                           {QStringLiteral("ServerUser"), QStringLiteral("velmora")},
                                           {QStringLiteral("ServerPassword"), QStringLiteral("Gizli-Parola-5")},
                                           {QStringLiteral("ServerConnectTimeout"), 3}});
    const QString noDirectory = settingsWith(QStringLiteral("dizin.ini"),
                                             {{QStringLiteral("DirectoryHost"), QStringLiteral("127.0.0.1")},
                                              {QStringLiteral("DirectoryPort"), closed},
                                              {QStringLiteral("DirectoryDatabase"), QStringLiteral("directory")},
                                              {QStringLiteral("DirectoryUser"), QStringLiteral("reader")},
                                              {QStringLiteral("DirectoryPassword"), QStringLiteral("Dizin-Parola-3")},
                                              {QStringLiteral("DirectoryCustomerKey"), QStringLiteral("VELMORA")},
                                              {QStringLiteral("SqlLoginTimeout"), 3}});
    const QString notADatabase = home.filePath(QStringLiteral("notlar.sqlite"));
    {
        QFile text(notADatabase);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // The file must not be empty, since SQLite accepts an empty file as a new database. This
        // much text is longer than SQLite's file header, so it is rejected for its content.
        text.write(QByteArray("Bu bir veritabanı değil, yalnızca notlar.\n").repeated(200));
    }
    // An empty config or database leaves that choice to run(). The message is a fragment of the
    // expected line, so parts that vary, such as the port, are left out of it.
    const struct {
        const char* label;
        QStringList arguments;
        QString config, database;
        int status;
        QString message;
    } cases[] = {
        {"a folder where the settings file should be",
         {},
         folderAsConfig,
         QString(),
         DispatchSettingsUnreadable,
         QStringLiteral("Yerel ayarlar dosyasının yerinde bir klasör var")},
        {"no database file",
         {},
         QString(),
         missingDatabase,
         DispatchNoDatabase,
         QStringLiteral("Veritabanı dosyası bulunamadı")},
        {"a file that is not a database",
         {},
         QString(),
         notADatabase,
         DispatchDatabaseDamaged,
         QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil")},
        {"the PostgreSQL server does not answer",
         {},
         noServer,
         QString(),
         DispatchNoDatabase,
         QStringLiteral("İş veritabanına bağlanılamadı (PostgreSQL 127.0.0.1:")},
        {"the connection directory does not answer",
         {},
         noDirectory,
         QString(),
         DispatchNoDatabase,
         QStringLiteral("İş veritabanına bağlanılamadı (bağlantı dizini 127.0.0.1)")},
        {"a day that does not exist",
         {QStringLiteral("--day"), QStringLiteral("2026-13-01")},
         QString(),
         QString(),
         DispatchUsage,
         QStringLiteral("--day için geçerli bir gün")},
        {"no such supplier",
         {QStringLiteral("--supplier"), QStringLiteral("YOK BÖYLE")},
         QString(),
         QString(),
         DispatchUsage,
         QStringLiteral("tedarikçi yok")},
        {"parallel out of bounds",
         {QStringLiteral("--parallel"), QStringLiteral("0")},
         QString(),
         QString(),
         DispatchUsage,
         QStringLiteral("--parallel için")},
    };
    for (const auto& c : cases) {
        if (db.onPostgreSql() && !c.database.isEmpty())
            continue; // the files given with --database are the embedded database's
        // Each case's arguments are added after --dispatch, so the cases list only what differs
        // from a normal run.
        const Finished f = run(QStringList{QStringLiteral("--dispatch")} + c.arguments, c.config, c.database);
        EXPECT_EQ(f.status, c.status) << c.label << "\n" << f.err.toStdString();
        EXPECT_TRUE(f.err.contains(c.message)) << c.label << "\n" << f.err.toStdString();
        // The final line break is trimmed first; no break left inside means exactly one line,
        // which keeps a timer's mail or journal entry short.
        EXPECT_EQ(f.err.trimmed().count(QLatin1Char('\n')), 0) << c.label << "\n" << f.err.toStdString();
        EXPECT_TRUE(f.out.isEmpty()) << c.label;
        // Both passwords are looked for in every case, not only in the one whose settings hold
        // them.
        for (const char* secret : {"Gizli-Parola-5", "Dizin-Parola-3"})
            EXPECT_FALSE(f.err.contains(QLatin1String(secret))) << c.label;
    }
    // SQLite can create a missing file on opening, which would turn a mistyped path into an empty
    // database.
    EXPECT_FALSE(QFileInfo::exists(missingDatabase)); // not created by the attempt
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_TRUE(gateway.requests().isEmpty());
    // The sub-options need --dispatch.
    const Finished alone = run({QStringLiteral("--dry-run")});
    EXPECT_EQ(alone.status, DispatchUsage);
    EXPECT_TRUE(alone.err.contains(QStringLiteral("yalnızca --dispatch ile"))) << alone.err.toStdString();
}

} // namespace

namespace {

// Lines no run can send keep the timer's status from saying all went: a
// supplier whose method is none the run knows, a product without a supplier.
TEST_F(ScheduledDispatch, LinesThatCannotGoEndWithTwelve)
{
    struct Case {
        const char* method; // empty: the line's product has no supplier
        const char* said;
    };
    // "mail" differs from the known "Mail" only in its first letter, which is enough to make it an
    // unknown method.
    const Case cases[] = {{"mail", "Gönderim yöntemi tanımsız"}, {"", "Tedarikçisi olmayan 1 satır"}};
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Removes the previous round's line, which can never be sent and would otherwise appear in
        // this round's result as well.
        db.exec(QStringLiteral("DELETE FROM SIPHAR"));
        // Raised here and used again below, so the first round has K-1, MANAV 1 and DOMATES 1, and
        // no name meets one from another round.
        const int orderId = order(branch, QStringLiteral("K-%1").arg(++round));
        // -1 in place of a supplier's ID makes line() create a product without a supplier.
        const int supplierId = *c.method ? supplier(QStringLiteral("MANAV %1").arg(round), QString::fromUtf8(c.method),
                                                    QStringLiteral("siparis@manav.test"))
                                         : -1;
        line(orderId, supplierId, QStringLiteral("DOMATES %1").arg(round), 12);
        const Finished f = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
        EXPECT_EQ(f.status, DispatchUnsendable) << f.out.toStdString() << f.err.toStdString();
        EXPECT_TRUE(f.out.contains(QString::fromUtf8(c.said))) << f.out.toStdString();
        EXPECT_TRUE(smtp->messages().isEmpty());
    }
}

} // namespace

namespace {

// Runs without --day, as the timer starts them, on days around the machine's
// own today (the program's clock is the system's).
class MissedDays : public ScheduledDispatch {
protected:
    // Read once for each test, so all its days are counted from the same date.
    const QDate today = QDate::currentDate();
    int branch = 0;

    void SetUp() override
    {
        // The base class comes first: the branch is written to the database it prepares.
        ScheduledDispatch::SetUp();
        branch = db.addBranch(QStringLiteral("KADIKÖY"));
    }

    int orderOn(const QDate& day, const QString& number) const
    {
        // The order is stamped at half past nine, not midnight, so the program must find it by its
        // day and not by an equal timestamp.
        return db.addOrder(branch, number, day.toString(Qt::ISODate) + QStringLiteral(" 09:30:00"));
    }

    // Without --day the program itself works out which days to send; "more" adds further options
    // after --dispatch.
    Finished timer(const QStringList& more = {}) { return run(QStringList{QStringLiteral("--dispatch")} + more); }

    // The SMS texts' first lines: the day each message was for.
    QStringList smsDays() const
    {
        QStringList out;
        // section() with 0, 0 returns what stands before the first line break, or the whole text
        // if there is none.
        for (const QString& text : smsTexts())
            out << text.section(QStringLiteral("\r\n"), 0, 0);
        return out;
    }

    static QString heading(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }
};

// Days 1 to 3 with orders; day 2's run never happened (the machine was off).
// Day 3's run sends day 2 and day 3, each day's message of its own, and
// nothing twice; a further run sends nothing.
TEST_F(MissedDays, TheNextRunMakesUpAMissedDayAndSendsNothingTwice)
{
    const QDate day1 = today.addDays(-2), day2 = today.addDays(-1), day3 = today;
    gateway.setDefaultReply(test::smsReply("00"));
    const int manav =
        supplier(QStringLiteral("MANAV A.Ş."), QStringLiteral("Mail"), QStringLiteral("siparis@manav.test"));
    const int sutcu = supplier(QStringLiteral("SÜTÇÜ"), QStringLiteral("Sms"), QString(), QStringLiteral("5321112233"));
    QList<int> lines;
    int n = 0;
    // The running number goes into the names and the quantities, so each text shows its day: for
    // day 2 the lines are DOMATES 2 with 2 and AYRAN 2 with 4, hence "AYRAN 2 4 KG" below.
    for (const QDate& d : {day1, day2, day3}) {
        const int o = orderOn(d, QStringLiteral("K-%1").arg(++n));
        lines << line(o, manav, QStringLiteral("DOMATES %1").arg(n), n)
              << line(o, sutcu, QStringLiteral("AYRAN %1").arg(n), 2 * n);
    }

    // Day 1's run.
    const Finished first = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), day1.toString(Qt::ISODate)});
    ASSERT_EQ(first.status, DispatchOk) << first.out.toStdString() << first.err.toStdString();
    // An explicit --day keeps the run to that day: days 2 and 3 already have orders and still no
    // message.
    EXPECT_EQ(smsDays(), QStringList{heading(day1) + QStringLiteral(" TARIHLI SIPARISLER")});

    // Day 3's run, no --day: day 2 and day 3.
    const Finished third = timer();
    EXPECT_EQ(third.status, DispatchOk) << third.out.toStdString() << third.err.toStdString();
    EXPECT_TRUE(third.err.isEmpty()) << third.err.toStdString();
    // The list covers both runs: the first entry is from day 1's run, the other two from this one,
    // the older day first.
    EXPECT_EQ(smsDays(),
              (QStringList{heading(day1) + QStringLiteral(" TARIHLI SIPARISLER"),
                           heading(day2) + QStringLiteral(" TARIHLI SIPARISLER"),
                           heading(day3) + QStringLiteral(" TARIHLI SIPARISLER")}));
    // value() gives an empty text when the message is missing, so the check fails with a report
    // instead of reading past the end.
    EXPECT_TRUE(smsTexts().value(1).contains(QStringLiteral("AYRAN 2 4 KG"))) << smsTexts().value(1).toStdString();
    EXPECT_TRUE(smsTexts().value(2).contains(QStringLiteral("AYRAN 3 6 KG"))) << smsTexts().value(2).toStdString();
    ASSERT_EQ(smtp->messages().size(), 3);
    EXPECT_TRUE(mailPdfText(1).contains(QStringLiteral("Sipariş günü: ") + heading(day2)))
        << mailPdfText(1).toStdString();
    EXPECT_TRUE(mailPdfText(1).contains(QStringLiteral("DOMATES 2 2 KG"))) << mailPdfText(1).toStdString();
    // Each day has its own document; goods of day 3 in day 2's mail would mean that the days were
    // merged.
    EXPECT_FALSE(mailPdfText(1).contains(QStringLiteral("DOMATES 3"))) << mailPdfText(1).toStdString();
    EXPECT_TRUE(mailPdfText(2).contains(QStringLiteral("Sipariş günü: ") + heading(day3)))
        << mailPdfText(2).toStdString();
    for (const int l : lines)
        EXPECT_EQ(durum(l).toInt(), 1) << l;
    // The summary per day and supplier, in the order of the days.
    const qsizetype at2 = third.out.indexOf(QStringLiteral("Günün gönderimi: ") + heading(day2));
    const qsizetype at3 = third.out.indexOf(QStringLiteral("Günün gönderimi: ") + heading(day3));
    ASSERT_GE(at2, 0) << third.out.toStdString();
    ASSERT_GT(at3, at2) << third.out.toStdString();
    // The text between the two headings is day 2's part of the summary, so a supplier named only
    // under day 3 does not satisfy this.
    EXPECT_TRUE(third.out.mid(at2, at3 - at2).contains(QStringLiteral("MANAV A.Ş.")));
    EXPECT_TRUE(third.out.mid(at2, at3 - at2).contains(QStringLiteral("SÜTÇÜ")));
    // Day 1 lies within the days looked at but has nothing left to send, so it gets no section.
    EXPECT_FALSE(third.out.contains(QStringLiteral("Günün gönderimi: ") + heading(day1))) << third.out.toStdString();

    // Nothing is left: the next run sends nothing and ends with zero.
    const Finished again = timer();
    EXPECT_EQ(again.status, DispatchOk) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(gateway.requests().size(), 3);
    EXPECT_EQ(smtp->messages().size(), 3);
    // Three days with two suppliers each make six accepted messages; a seventh would be a repeat.
    EXPECT_EQ(records(QStringLiteral("KABUL=1")), 6);
}

// The status of a run over several days: 0 only when no line of those days is
// left unsent; the gravest day's status otherwise.
TEST_F(MissedDays, ExitStatusOfTheDaysItSent)
{
    // One row describes the older day's line and what should become of it. Today's line is the
    // same sendable kind in each case, so differences in the result come from the older day, the
    // gateway's reply or the setting.
    struct Case {
        const char* label;
        int daysBack; // the older day's lines
        const char* method; // of its supplier; empty: its product has no supplier
        const char* mail;
        QByteArray smsCode;
        const char* lookBack; // DispatchLookBackDays; empty: not set
        int status;
        const char* said; // in the output (standard error for status 3)
        bool olderSent;
    };
    const Case cases[] = {
        {"all sent", 3, "Mail", "a@firma.test", "00", "", DispatchOk, "Kabul edildi", true},
        {"an older day's supplier refused", 2, "Mail", "refused@firma.test", "00", "", DispatchSupplierFailed,
         "GÖNDERİLEMEDİ", false},
        {"an older day's line without a supplier", 4, "", "", "00", "", DispatchUnsendable,
         "Tedarikçisi olmayan 1 satır", false},
        {"a method in small letters is no method", 1, "mail", "a@firma.test", "00", "", DispatchUnsendable,
         "Gönderim yöntemi tanımsız (\"mail\")", false},
        {"Tümü told by e-mail only", 1, "Tümü", "a@firma.test", "05", "", DispatchOk,
         "UYARI: sipariş E-posta ile iletildi, SMS gönderilemedi", true},
        {"older than the look-back", 8, "Mail", "a@firma.test", "00", "", DispatchOk, "Günün gönderimi", false},
        {"a shorter look-back", 3, "Mail", "a@firma.test", "00", "2", DispatchOk, "Günün gönderimi", false},
        {"a look-back that is no number", 1, "Mail", "a@firma.test", "00", "bir hafta", DispatchSettingsUnreadable,
         "DispatchLookBackDays", false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ++round;
        // Lines first, then the orders they belong to. An unsent line left from an earlier case
        // could fall within this one's days and change its status.
        db.exec(QStringLiteral("DELETE FROM SIPHAR"));
        db.exec(QStringLiteral("DELETE FROM SIPARIS"));
        gateway.setDefaultReply(test::smsReply(c.smsCode));
        QSettings ini(configFile, QSettings::IniFormat);
        // An empty text removes the key, because a missing setting and an empty one are not the
        // same input to the program.
        if (*c.lookBack)
            ini.setValue(QStringLiteral("DispatchLookBackDays"), QString::fromUtf8(c.lookBack));
        else
            ini.remove(QStringLiteral("DispatchLookBackDays"));
        ini.sync();
        // The supplier has both an address and a telephone number, so the method alone decides
        // which channels are used.
        const int s = *c.method ? supplier(QStringLiteral("TEDARİKÇİ %1").arg(round), QString::fromUtf8(c.method),
                                           QString::fromUtf8(c.mail), QStringLiteral("5321112233"))
                                : -1;
        const int older = line(orderOn(today.addDays(-c.daysBack), QStringLiteral("E-%1").arg(round)), s,
                               QStringLiteral("ESKİ %1").arg(round), 1);
        const int fresh =
            supplier(QStringLiteral("BUGÜN %1").arg(round), QStringLiteral("Mail"), QStringLiteral("bugun@firma.test"));
        const int todays =
            line(orderOn(today, QStringLiteral("B-%1").arg(round)), fresh, QStringLiteral("YENİ %1").arg(round), 1);
        const Finished f = timer();
        EXPECT_EQ(f.status, c.status) << f.out.toStdString() << f.err.toStdString();
        const QString said = QString::fromUtf8(c.said);
        // A run that stops at its settings reports on standard error; the others say it in the
        // summary on standard output.
        EXPECT_TRUE((c.status == DispatchSettingsUnreadable ? f.err : f.out).contains(said))
            << f.out.toStdString() << f.err.toStdString();
        EXPECT_EQ(durum(older).toInt(), c.olderSent ? 1 : 0);
        // A failure on an older day does not hold back today's orders. Only the unreadable setting
        // does, since it ends the run before anything is sent.
        EXPECT_EQ(durum(todays).toInt(), c.status == DispatchSettingsUnreadable ? 0 : 1);
    }
    QSettings ini(configFile, QSettings::IniFormat);
    ini.remove(QStringLiteral("DispatchLookBackDays"));
}

} // namespace
