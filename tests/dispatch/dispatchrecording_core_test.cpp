// Recording a run as it goes: the attempt written before its message leaves,
// an acceptance journaled the moment it arrives and then marked, and what the
// database refuses kept in the local journal (or, when neither takes it, the
// run told to stop).
#include "TempDatabase.h"

#include "dispatch/DispatchJournal.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRecording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

const QDate day(2026, 12, 15);

class RunRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        supplierId = db.addSupplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
        orderId = db.addOrder(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"),
                              QStringLiteral("2026-12-15 09:00:00"));
        lineId = db.addLine(orderId, db.addProduct(QStringLiteral("Elma"), QStringLiteral("SEBZE"), supplierId), 2,
                            supplierId);
        outcome.supplierId = supplierId;
        outcome.title = QStringLiteral("A");
    }

    RunRecorder recorder(const QString& journalPath = QString()) const
    {
        RunRecorder r(db.connection(), day, QStringLiteral("calisma-1"), QStringLiteral("AYŞE"),
                      journalPath.isEmpty() ? journal() : journalPath, 1, 0);
        r.prepareTables();
        return r;
    }
    QString journal() const { return dir.filePath(QStringLiteral("gunluk.jsonl")); }
    ChannelAttempt planned() const
    {
        ChannelAttempt a;
        a.channel = Channel::Sms;
        a.recipients = {QStringLiteral("905320000001")};
        a.lines = {CarriedLine{lineId, orderId, 2, QStringLiteral("Elma"), QStringLiteral("ADET"),
                               QStringLiteral("Merkez"),
                               db.scalar(QStringLiteral("SELECT URUNID FROM SIPHAR WHERE ID=%1").arg(lineId)).toInt()}};
        return a;
    }
    static ChannelAttempt accepted(ChannelAttempt a, qlonglong recordId)
    {
        a.accepted = true;
        a.code = QStringLiteral("00");
        a.at = QDateTime::currentDateTime();
        a.recordId = recordId;
        return a;
    }
    QString journalText() const
    {
        QFile f(journal());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int count(const QString& sql) const { return db.scalar(sql).toInt(); }

    TempDatabase db;
    QTemporaryDir dir;
    int supplierId = 0, orderId = 0, lineId = 0;
    SupplierOutcome outcome;
    RunSummary summary;
};

// The attempt is in the record (no answer yet) before its message leaves; an
// acceptance goes to the journal first, then the marks and the answer go in,
// and the journal says so.
TEST_F(RunRecording, AheadThenAcceptedAndMarked)
{
    RunRecorder r = recorder();
    QString key;
    const qlonglong id = r.ahead(supplierId, QStringLiteral("A"), planned(), summary, &key);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KABUL IS NULL AND KULLANICI='AYŞE'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(lineId)), 0);

    ASSERT_TRUE(r.answer(outcome, accepted(planned(), id), key, summary));
    EXPECT_EQ(count(QStringLiteral("SELECT KABUL FROM ILETIM WHERE ID=%1").arg(id)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(lineId)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ISLENDI FROM SIPARIS WHERE ID=%1").arg(orderId)), 1);
    EXPECT_EQ(outcome.linesMarked, 1);
    ASSERT_EQ(outcome.attempts.size(), 1);
    EXPECT_FALSE(outcome.marksJournaled);
    EXPECT_FALSE(r.waitsInJournal(supplierId));
    // Journaled on arrival, then noted written: nothing left to apply.
    const QString text = journalText();
    EXPECT_TRUE(text.contains(QStringLiteral("\"written\""))) << text.toStdString();
    EXPECT_TRUE(DispatchJournal(journal()).entries().isEmpty());
    r.compactJournal();
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_TRUE(summary.recordProblem.isEmpty());
}

// Marks the database refuses wait in the journal (the supplier's claim is
// kept), the next attempts of the run go straight there, and the next run
// writes them before anything else.
TEST_F(RunRecording, RefusedMarksWaitInTheJournal)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "an embedded database trigger refuses the marks";
    RunRecorder r = recorder();
    QString key;
    const qlonglong id = r.ahead(supplierId, QStringLiteral("A"), planned(), summary, &key);
    ASSERT_GT(id, 0);
    db.exec(
        QStringLiteral("CREATE TRIGGER NO_MARKS BEFORE UPDATE ON SIPHAR BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));

    ASSERT_TRUE(r.answer(outcome, accepted(planned(), id), key, summary));
    EXPECT_TRUE(outcome.marksJournaled);
    EXPECT_TRUE(r.waitsInJournal(supplierId));
    EXPECT_TRUE(summary.recordProblem.contains(QStringLiteral("kilitli"))) << summary.recordProblem.toStdString();
    EXPECT_EQ(r.journaledLines(), QList<qlonglong>{lineId});
    EXPECT_EQ(count(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(lineId)), 0);

    // The run's next attempt is not tried against the database.
    QString nextKey;
    EXPECT_EQ(r.ahead(supplierId, QStringLiteral("A"), planned(), summary, &nextKey), 0);
    EXPECT_FALSE(nextKey.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ILETIM")), 1);

    db.exec(QStringLiteral("DROP TRIGGER NO_MARKS"));
    RunSummary next;
    RunRecorder later(db.connection(), day, QStringLiteral("calisma-2"), QStringLiteral("AYŞE"), journal(), 1, 0);
    later.applyJournal(next);
    EXPECT_EQ(next.journalLinesApplied, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(lineId)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT KABUL FROM ILETIM WHERE ID=%1").arg(id)), 1);
}

// When neither the database nor the journal takes an attempt, its message
// must not leave (-1), and an answer kept nowhere stops the run (false).
TEST_F(RunRecording, NeitherTakesIt)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "an embedded database trigger refuses the record";
    RunRecorder r = recorder(QStringLiteral("/proc/velmora-yok/gunluk.jsonl"));
    db.exec(
        QStringLiteral("CREATE TRIGGER NO_RECORD BEFORE INSERT ON ILETIM BEGIN SELECT RAISE(ABORT, 'kayit yok'); END"));
    QString key;
    EXPECT_EQ(r.ahead(supplierId, QStringLiteral("A"), planned(), summary, &key), -1);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_FALSE(summary.recordProblem.isEmpty());

    EXPECT_FALSE(r.answer(outcome, accepted(planned(), 0), QString(), summary));
    EXPECT_TRUE(summary.recordProblem.contains(QStringLiteral("yerel günlük"))) << summary.recordProblem.toStdString();
    EXPECT_EQ(outcome.attempts.size(), 1);
    EXPECT_FALSE(r.waitsInJournal(supplierId));
}

} // namespace
