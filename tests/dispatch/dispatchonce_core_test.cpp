// Each supplier told once, in the run itself: claims of other runs, attempts
// recorded ahead of their messages, outcomes that are unknown, the journal
// taking what the database would not, and the order-list folders that killed
// processes leave behind.

#include "DispatchWorld.h"

#include "db/Query.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchJournal.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/SupplierMail.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Runs whole batches against a test database and a test SMS gateway, after planting the state that
// other runs or dead processes leave. A test plants claim rows, attempts recorded ahead, journal
// entries or triggers that refuse writes, then calls batch() and judges the result by the summary,
// the tables and the number of gateway requests. Successive batch() calls in one test share the
// database, the journal file and the gateway, so the second run shows what the first left behind,
// and request counts add up. The mail folder test stands apart: it uses no fixture, only a
// temporary directory, lock files and real processes.
class DispatchOnceCore : public DispatchWorld {
protected:
    QString journal() const
    {
        // The file lies beside pdfDir, not in it, and takes the folder's name: a folder abc gives
        // abc-gunluk.jsonl next to it. Tests with different folders therefore do not share a
        // journal.
        return pdfDir.filePath(QStringLiteral("../") + QFileInfo(pdfDir.path()).fileName()
                               + QStringLiteral("-gunluk.jsonl"));
    }
    // The journal is outside pdfDir, so it needs its own removal. A run that applied its journal
    // has already deleted the file; remove() then just returns false.
    void TearDown() override { QFile::remove(journal()); }

    // The options are a copy, and the journal path and user are overwritten, so a caller's values
    // for those two have no effect. Each call builds a new DispatchRun, so what one run passes to
    // the next goes through the database and the journal.
    RunSummary batch(RunOptions options = {}) const
    {
        options.journalPath = journal();
        options.user = QStringLiteral("AYŞE");
        DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
        return run.Batch(options);
    }

    // Inserts the claim row directly instead of through RunClaims, so that a test can pick the
    // run, the workstation and the expiry freely. The tables are ensured first because no run may
    // have created them yet.
    void claimRow(int supplierId, const QString& runId, const QString& workstation, int secondsLeft) const
    {
        EnsureRecordTables(db.connection());
        // Both times are counted from the database server's clock, not the local one. With
        // secondsLeft 600 the claim ends ten minutes from now; with -60 it ended a minute ago.
        const QDateTime now = ServerNow(db.connection());
        const SqlDialect& dialect = db.connection().dialect();
        db::Query q(db.connection(),
                    QStringLiteral("INSERT INTO ILETIMKILIT (TED_ID,GUN,CALISMA,ISTASYON,KULLANICI,"
                                   "TARIH,BITIS) VALUES (:T,:G,:C,:I,:K,:S,:B)"));
        q.setParam(QStringLiteral("T"), supplierId);
        q.setParam(QStringLiteral("G"), dialect.dayStart(fixtureDay));
        q.setParam(QStringLiteral("C"), runId);
        q.setParam(QStringLiteral("I"), workstation);
        q.setParam(QStringLiteral("K"), QStringLiteral("ZEYNEP"));
        q.setParam(QStringLiteral("S"), dialect.bindDateTime(now.addSecs(-30)));
        q.setParam(QStringLiteral("B"), dialect.bindDateTime(now.addSecs(secondsLeft)));
        q.execute();
    }

    // Looks the outcome up by supplier id, so tests do not depend on the order of the summary. A
    // missing supplier records a failure without stopping the test and gives an empty outcome, so
    // callers check a list's size before indexing it.
    SupplierOutcome outcomeOf(const RunSummary& summary, int supplierId) const
    {
        for (const SupplierOutcome& s : summary.suppliers) {
            if (s.supplierId == supplierId)
                return s;
        }
        ADD_FAILURE() << "no outcome for supplier " << supplierId;
        return {};
    }
};

// A supplier claimed by a live run elsewhere is skipped with who holds it; a
// claim past its time, or of a run of this workstation that has ended, is taken.
TEST_F(DispatchOnceCore, ClaimsOfLiveRunsAreSkippedOthersTaken)
{
    gateway.setDefaultReply(smsReply("00"));
    const int o = order(db.addBranch(QStringLiteral("MERKEZ")), QStringLiteral("M-1"));
    struct Case {
        const char* name;
        const char* workstation; // empty: this one
        int secondsLeft;
        bool liveHere; // a run of this process holds its lock file
        bool skipped;
    };
    // Two of the four cases are to be skipped and two taken, which is where the counts of 2
    // requests, 2 remaining claim rows and 2 other runs below come from. A change to this table
    // must change those counts too.
    const Case cases[] = {
        {"elsewhere, in time", "SUBE-3", 600, false, true},
        {"elsewhere, expired", "SUBE-3", -60, false, false},
        {"here, ended", "", 600, false, false},
        {"here, alive", "", 600, true, true},
    };
    QList<int> suppliers;
    std::vector<std::unique_ptr<QLockFile>> alive;
    for (const Case& c : cases) {
        // The list size gives each supplier its own number: the first gets 5320000010, the fourth
        // 5320000013.
        const int s = supplier(QString::fromUtf8(c.name), QStringLiteral("Sms"), {},
                               QStringLiteral("53200000%1").arg(suppliers.size() + 10));
        line(o, s, QStringLiteral("URUN ") + QString::number(s), 1);
        suppliers << s;
        const QString runId = QStringLiteral("eski-%1").arg(s);
        const QString workstation = *c.workstation ? QString::fromUtf8(c.workstation) : ThisWorkstation();
        claimRow(s, runId, workstation, c.secondsLeft);
        // A lock file is made only for claims of this workstation; the two claims from elsewhere
        // differ by their expiry alone.
        if (!*c.workstation) {
            auto lock = std::make_unique<QLockFile>(RunClaims::aliveFile(runId));
            // Zero turns off the age test for this lock object, and tryLock(0) makes one attempt
            // without waiting.
            lock->setStaleLockTime(0);
            ASSERT_TRUE(lock->tryLock(0));
            if (c.liveHere) {
                // Moving the lock into the vector keeps it held until the test ends. Left in the
                // local pointer, it would be released at the end of this pass, before the batch
                // runs, and the claim would no longer belong to a live run.
                alive.push_back(std::move(lock));
            } else {
                // What a run that ended without giving its claims up leaves.
                lock->unlock();
                // Opening for writing is enough to create the file; it stays empty.
                QFile ended(RunClaims::endedFile(runId));
                ASSERT_TRUE(ended.open(QIODevice::WriteOnly));
            }
        }
    }
    const RunSummary summary = batch();
    // suppliers and cases were filled in the same order, so one index serves both.
    for (int i = 0; i < suppliers.size(); ++i) {
        const SupplierOutcome s = outcomeOf(summary, suppliers[i]);
        SCOPED_TRACE(cases[i].name);
        if (cases[i].skipped) {
            EXPECT_TRUE(s.attempts.isEmpty());
            EXPECT_TRUE(s.claimedBy.startsWith(QStringLiteral("Başka bir iletim sürüyor: ")))
                << s.claimedBy.toStdString();
            EXPECT_TRUE(s.claimedBy.contains(QStringLiteral("ZEYNEP")));
        } else {
            EXPECT_TRUE(s.allAccepted()) << summary.text().toStdString();
            EXPECT_TRUE(s.claimedBy.isEmpty());
        }
    }
    EXPECT_TRUE(summary.anyClaimed());
    EXPECT_EQ(gateway.requests().size(), 2);
    // The run gave its own claims up; the live ones of others stay.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIMKILIT")).toInt(), 2);
    const QList<ClaimHolder> others = OtherRuns(db.connection(), fixtureDay);
    ASSERT_EQ(others.size(), 2);
    EXPECT_TRUE(others[0].text().contains(QStringLiteral("ZEYNEP")));
}

// A message recorded ahead whose answer never came holds its supplier back
// until the user decides: counted as sent (its lines marked) or sent again.
TEST_F(DispatchOnceCore, AnAttemptLeftSendingWaitsForADecision)
{
    // Both decisions run in the same database and against the same gateway. Each round therefore
    // clears the lines first and the attempt records last, and counts requests from its own
    // starting point.
    for (const UnknownDecision decision : {UnknownDecision::CountAsSent, UnknownDecision::Resend}) {
        SCOPED_TRACE(decision == UnknownDecision::CountAsSent ? "count as sent" : "resend");
        // Without their lines, the suppliers of the previous round have nothing to send and cannot
        // add requests to this one.
        db.exec(QStringLiteral("DELETE FROM SIPHAR"));
        gateway.setDefaultReply(smsReply("00"));
        const int before = int(gateway.requests().size());
        const int o = order(db.addBranch(QStringLiteral("MERKEZ")), QStringLiteral("M-%1").arg(int(decision)));
        const int a = supplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
        const int b = supplier(QStringLiteral("B"), QStringLiteral("Sms"), {}, QStringLiteral("5320000002"));
        const int la = line(o, a, QStringLiteral("ELMA"), 3);
        line(o, b, QStringLiteral("AYVA"), 2);
        EnsureRecordTables(db.connection());
        // The attempt matches what a run would have planned for A: the same line with the same
        // quantity 3, and A's number with 90 in front.
        ChannelAttempt planned;
        planned.channel = Channel::Sms;
        planned.recipients = {QStringLiteral("905320000001")};
        planned.lines = {CarriedLine{la, o, 3}};
        qlonglong record = 0;
        // The record is written and committed, but no outcome ever follows it, as if the process
        // had died between recording and answer.
        db.connection().inTransaction([&] {
            record = WriteAhead(db.connection(), QStringLiteral("olen"), fixtureDay, QStringLiteral("x"), a,
                                QStringLiteral("A"), planned);
        });

        const RunSummary held = batch();
        const SupplierOutcome sa = outcomeOf(held, a);
        ASSERT_EQ(sa.unknown.size(), 1);
        EXPECT_EQ(sa.unknown[0].recordId, record);
        EXPECT_EQ(sa.unknown[0].channel, Channel::Sms);
        EXPECT_TRUE(sa.unknown[0].at.isValid());
        EXPECT_EQ(sa.unknown[0].lines.value(0).product, QStringLiteral("ELMA"));
        EXPECT_TRUE(sa.attempts.isEmpty());
        // An unknown outcome is neither a success nor a failure: A shows no attempt and the run
        // does not count as failed, while B goes out as usual.
        EXPECT_FALSE(held.anyFailed());
        EXPECT_TRUE(outcomeOf(held, b).allAccepted());
        EXPECT_EQ(gateway.requests().size(), before + 1); // B only
        EXPECT_TRUE(held.text().contains(QStringLiteral("SONUÇ BİLİNMİYOR"))) << held.text().toStdString();

        // Returns the number of lines marked by the decision: 1 when counted as sent, since the
        // attempt carried one line, and 0 for a resend.
        const int marked = ResolveUnknown(db.connection(), record, decision, QStringLiteral("AYŞE"));
        const RunSummary next = batch();
        // Counted as sent, A's line is marked and the next run adds no request, so the total stays
        // at B's one. Resent, the line is still open and the next run sends it: one for B and one
        // for A make before + 2.
        if (decision == UnknownDecision::CountAsSent) {
            EXPECT_EQ(marked, 1);
            EXPECT_EQ(durum(la).toInt(), 1);
            EXPECT_EQ(gateway.requests().size(), before + 1);
            EXPECT_TRUE(outcomeOf(next, a).nothingToSend());
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT KABUL FROM ILETIM WHERE ID=%1").arg(record)).toInt(), 1);
        } else {
            EXPECT_EQ(marked, 0);
            EXPECT_TRUE(outcomeOf(next, a).allAccepted()) << next.text().toStdString();
            EXPECT_EQ(gateway.requests().size(), before + 2);
            EXPECT_EQ(durum(la).toInt(), 1);
            // The old record is kept but closed with a reason code, so it no longer holds the
            // supplier back.
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT NEDENKODU FROM ILETIM WHERE ID=%1").arg(record)).toString(),
                      QStringLiteral("BILINMIYOR"));
        }
        // A second decision changes nothing.
        EXPECT_EQ(ResolveUnknown(db.connection(), record, UnknownDecision::CountAsSent, QStringLiteral("AYŞE")), 0);
        // Removes this round's records so that the next round starts with only the one it writes
        // itself.
        db.exec(QStringLiteral("DELETE FROM ILETIM"));
    }
}

// When the database will not take the attempt ahead of its message, the
// journal does; the answer follows it there, and the next run writes both
// before it sends anything. An attempt the journal took ahead with no answer
// after it becomes an attempt of unknown outcome.
TEST_F(DispatchOnceCore, TheJournalTakesWhatTheDatabaseRefuses)
{
    gateway.setDefaultReply(smsReply("00"));
    const int o = order(db.addBranch(QStringLiteral("MERKEZ")), QStringLiteral("M-1"));
    const int a = supplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    const int la = line(o, a, QStringLiteral("ELMA"), 3);
    // The trigger below needs ILETIM to exist, and no run has created it yet.
    EnsureRecordTables(db.connection());
    db.exec(
        QStringLiteral("CREATE TRIGGER NO_RECORD BEFORE INSERT ON ILETIM BEGIN SELECT RAISE(ABORT, 'kayit yok'); END"));

    RunOptions options;
    // The trigger refuses each try alike, so more tries would only repeat the failure.
    options.markAttempts = 1;
    const RunSummary first = batch(options);
    const SupplierOutcome sa = outcomeOf(first, a);
    ASSERT_TRUE(sa.allAccepted()) << first.text().toStdString();
    EXPECT_TRUE(sa.marksJournaled);
    EXPECT_FALSE(first.recordProblem.isEmpty());
    EXPECT_EQ(gateway.requests().size(), 1);
    // The trigger refuses inserts into ILETIM, not updates of SIPHAR. The 0 thus shows that a line
    // is not marked when its record cannot be written.
    EXPECT_EQ(durum(la).toInt(), 0);
    // The attempt ahead and its answer read back as a single entry of type Outcome; an answered
    // attempt is not listed a second time as open.
    const QList<JournalEntry> kept = DispatchJournal(journal()).entries();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].type, JournalEntry::Type::Outcome);
    EXPECT_TRUE(kept[0].attempts.value(0).accepted);

    // The refusal has to end before the next run, which writes the journal to the database before
    // it sends.
    db.exec(QStringLiteral("DROP TRIGGER NO_RECORD"));
    const RunSummary next = batch(options);
    EXPECT_EQ(next.journalLinesApplied, 1);
    EXPECT_TRUE(outcomeOf(next, a).nothingToSend()) << next.text().toStdString();
    // Still the one request of the first run: the line was marked from the journal, not by sending
    // it again.
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KABUL=1")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(journal()));

    // A process that journaled an attempt ahead and died before its answer.
    const int lb = line(o, a, QStringLiteral("AYVA"), 2);
    ChannelAttempt planned;
    planned.channel = Channel::Sms;
    planned.recipients = {QStringLiteral("905320000001")};
    planned.lines = {CarriedLine{lb, o, 2}};
    // The entry names the database it belongs to and has the type Ahead, with no Outcome entry
    // after it. The next run must turn it into a record without an answer, which is the row with
    // KABUL NULL counted below.
    JournalEntry ahead{QStringLiteral("olen"),
                       fixtureDay,
                       QStringLiteral("x"),
                       a,
                       QStringLiteral("A"),
                       {planned},
                       DispatchJournal::databaseOf(db.connection()),
                       JournalEntry::Type::Ahead,
                       {}};
    ASSERT_TRUE(DispatchJournal(journal()).append(ahead));
    const RunSummary held = batch(options);
    EXPECT_EQ(outcomeOf(held, a).unknown.size(), 1) << held.text().toStdString();
    // The new line is unsent, yet no request is added, because the unknown attempt holds its
    // supplier back.
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KABUL IS NULL")).toInt(), 1);
}

// A refusal of the marks that comes without any text is a refusal all the
// same: the accepted outcome goes to the journal and the summary says so.
TEST_F(DispatchOnceCore, AMarkingFailureWithoutTextIsJournaled)
{
    gateway.setDefaultReply(smsReply("00"));
    const int o = order(db.addBranch(QStringLiteral("MERKEZ")), QStringLiteral("M-1"));
    const int a = supplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    const int la = line(o, a, QStringLiteral("ELMA"), 3);
    // This trigger refuses the update of the line, not the insert of the record. The attempt is
    // recorded and the message goes out; only the marking afterwards fails.
    db.exec(QStringLiteral("CREATE TRIGGER NO_MARKS BEFORE UPDATE ON SIPHAR BEGIN SELECT RAISE(ABORT, ''); END"));
    RunOptions options;
    options.markAttempts = 1;
    const RunSummary first = batch(options);
    EXPECT_TRUE(outcomeOf(first, a).marksJournaled) << first.text().toStdString();
    EXPECT_FALSE(first.recordProblem.trimmed().isEmpty());
    EXPECT_TRUE(first.text().contains(QStringLiteral("yerel günlüğe"))) << first.text().toStdString();
    db.exec(QStringLiteral("DROP TRIGGER NO_MARKS"));
    // The summary is not needed here: the mark together with an unchanged request count shows that
    // the journal was applied and nothing was sent again.
    batch(options);
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(gateway.requests().size(), 1);
}

// Only the program's own folders whose process has gone are removed.
TEST(LeftoverMailFolders, OnlyThoseOfEndedProcessesGo)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    // Each folder gets a file, so removing it means deleting its contents too. The checks are
    // EXPECT because ASSERT returns without a value and cannot be used in a lambda that returns
    // one.
    const auto folder = [&](const QString& name) {
        EXPECT_TRUE(dir.mkpath(name));
        QFile pdf(dir.filePath(name + QStringLiteral("/a.pdf")));
        EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    // A lock file whose process has ended: a process of our own that has exited.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(gone.waitForStarted());
    // The pid has to be read while the process runs; QProcess reports 0 once it has finished.
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString ended = folder(QStringLiteral("velmora-tedarik-mail-BITTI1"));
    {
        // Qt's own lock file, with the pid of the process that has gone.
        const QString path = ended + QStringLiteral("/.kullanimda");
        QByteArray content;
        {
            // The lock is taken only to obtain a file in Qt's own format. It is released at the
            // end of this block, which deletes the file, so the altered copy can be written under
            // the same name.
            QLockFile lock(path);
            ASSERT_TRUE(lock.tryLock(0));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        // The pid is the first line of the lock file, and mid() keeps everything from the first
        // line break on. With a finished pid of 987, "4321\napp\nhost\n" becomes
        // "987\napp\nhost\n", so the host is still this machine and the pid can be checked here.
        content = QByteArray::number(gonePid) + content.mid(content.indexOf('\n'));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString live = folder(QStringLiteral("velmora-tedarik-mail-CANLI1"));
    // Held by this running process until the test ends. It is declared after tmp and so released
    // before the directory is deleted.
    QLockFile held(live + QStringLiteral("/.kullanimda"));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    const QString oldWithout = folder(QStringLiteral("velmora-tedarik-mail-ESKI01"));
    // The time is set after folder() has put the file in, because creating a file in a folder
    // renews the folder's modification time.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2 days ago"), oldWithout}),
        0);
    // Has no lock file either and differs from the previous folder in age, so it must stay.
    const QString newWithout = folder(QStringLiteral("velmora-tedarik-mail-YENI01"));
    const QString foreign = folder(QStringLiteral("baska-program-XXXX"));

    // The two are the folder whose lock names the finished process and the two-day-old one without
    // a lock.
    EXPECT_EQ(RemoveLeftoverMailFolders(tmp.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(oldWithout));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(newWithout));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

} // namespace
