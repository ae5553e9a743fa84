// What a run marks: only lines an accepted message carried get a send time,
// a line edited while its message is on the wire stays unsent, and marks the
// database would not take after the supplier accepted are kept in the local
// journal and written before the next run sends.
#include "DispatchWorld.h"
#include "WriteLock.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "dispatch/DispatchJournal.h"
#include "dispatch/DispatchRun.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

const QString oldTime = QStringLiteral("2026-12-15 08:00:00");

class Marks2 : public DispatchWorld {
protected:
    RunSummary batch(RunOptions options = {}) const
    {
        if (options.journalPath.isEmpty())
            options.journalPath = journal();
        DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
        return run.Batch(options);
    }
    QString journal() const
    {
        return pdfDir.path() + QStringLiteral("/../") + QFileInfo(pdfDir.path()).fileName()
            + QStringLiteral("-journal.jsonl");
    }
    void TearDown() override { QFile::remove(journal()); }
};

class SendTimes : public Marks2, public ::testing::WithParamInterface<const char*> { };

// A batch run stamps only the lines its accepted message carried: a line sent
// by an earlier run keeps its time, whatever the method.
TEST_P(SendTimes, EarlierLinesKeepTheirTime)
{
    const QString method = QString::fromUtf8(GetParam());
    gateway.setDefaultReply(smsReply("00"));
    const int s = supplier(QStringLiteral("A"), method, QStringLiteral("a@firma.test"));
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    const int earlier = line(o, s, QStringLiteral("Elma"), 1, true);
    db.exec(QStringLiteral("UPDATE SIPHAR SET ILETIM_TARIHI='%1' WHERE ID=%2").arg(oldTime).arg(earlier));
    const int fresh = line(o, s, QStringLiteral("Ayva"), 2);

    const RunSummary summary = batch();
    ASSERT_TRUE(summary.suppliers.value(0).allAccepted()) << summary.text().toStdString();
    EXPECT_EQ(summary.suppliers[0].attempts.size(), 1); // a "Tümü" supplier's accepted SMS carries all
    EXPECT_EQ(summary.suppliers[0].attempts[0].lines.size(), 1);
    EXPECT_EQ(sentAt(earlier), oldTime);
    EXPECT_FALSE(sentAt(fresh).isEmpty());
    EXPECT_NE(sentAt(fresh), oldTime);
    EXPECT_EQ(durum(fresh).toInt(), 1);
    EXPECT_EQ(islendi(o).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, SendTimes, ::testing::Values("Sms", "Mail", "Tümü"));

enum class Edit { None, Quantity, QuantityAndBack, Deleted, Product };

struct EditCase {
    const char* name;
    Edit edit;
    bool marked;
};

class EditInFlight : public Marks2, public ::testing::WithParamInterface<EditCase> { };

// The order window's save rewrites a line in place (or deletes it) while the
// supplier's SMS waits for the gateway's answer: only a line that still holds
// what was sent is marked; the other goes with the next run as it is now.
TEST_P(EditInFlight, OnlyWhatWasSentIsMarked)
{
    const EditCase& c = GetParam();
    const int s = supplier(QStringLiteral("A"), QStringLiteral("Sms"));
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    const int edited = line(o, s, QStringLiteral("Elma"), 1);
    const int kept = line(o, s, QStringLiteral("Ayva"), 2);
    const int otherProduct = db.addProduct(QStringLiteral("Armut"), QStringLiteral("SEBZE"), s, QStringLiteral("KG"));
    gateway.setDefaultReply(smsReply("00"));
    const QString path = db.path();
    std::atomic<int> edits{0};
    gateway.setOnRequest([&, path](const RecordedRequest&) {
        if (edits++ > 0)
            return;
        db::Connection other = TempDatabase::open(path, QStringLiteral("editor"));
        auto exec = [&](const QString& sql) { db::Query(other, sql).execute(); };
        switch (c.edit) {
        case Edit::None:
            break;
        case Edit::Quantity:
            exec(QStringLiteral("UPDATE SIPHAR SET MIKTAR=5,DURUM=0 WHERE ID=%1").arg(edited));
            break;
        case Edit::QuantityAndBack:
            exec(QStringLiteral("UPDATE SIPHAR SET MIKTAR=5 WHERE ID=%1").arg(edited));
            exec(QStringLiteral("UPDATE SIPHAR SET MIKTAR=1 WHERE ID=%1").arg(edited));
            break;
        case Edit::Deleted:
            exec(QStringLiteral("DELETE FROM SIPHAR WHERE ID=%1").arg(edited));
            break;
        case Edit::Product:
            exec(QStringLiteral("UPDATE SIPHAR SET URUNID=%1 WHERE ID=%2").arg(otherProduct).arg(edited));
            break;
        }
        other.remove();
    });

    const RunSummary first = batch();
    const SupplierOutcome& out = first.suppliers.value(0);
    ASSERT_EQ(out.attempts.size(), 1);
    EXPECT_TRUE(out.attempts[0].accepted);
    EXPECT_EQ(out.linesMarked, c.marked ? 2 : 1);
    EXPECT_EQ(out.changedInFlight.size(), c.marked ? 0 : 1);
    if (!c.marked) {
        EXPECT_EQ(out.changedInFlight[0].lineId, edited);
        EXPECT_TRUE(first.text().contains(QStringLiteral("değiştirilen 1 satır"))) << first.text().toStdString();
    }
    EXPECT_EQ(durum(kept).toInt(), 1);
    const bool stillThere = c.edit != Edit::Deleted;
    if (stillThere) {
        EXPECT_EQ(durum(edited).toInt(), c.marked ? 1 : 0);
        EXPECT_EQ(sentAt(edited).isEmpty(), !c.marked);
    }
    EXPECT_EQ(islendi(o).toInt(), c.marked || !stillThere ? 1 : 0);
    // The record says which line the message carried and whether it was marked.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ISARETLENDI FROM ILETIMHAR WHERE SIPHARID=%1").arg(edited)).toInt(),
              c.marked ? 1 : 0);

    // The next run sends the line as it is now, and nothing else.
    const RunSummary next = batch();
    const int requests = int(gateway.requests().size());
    if (stillThere && !c.marked) {
        ASSERT_EQ(requests, 2);
        const QString text = smsTexts().value(1);
        EXPECT_FALSE(text.contains(QStringLiteral("Ayva"))) << text.toStdString();
        // The supplier has the 1 that went: the new quantity goes as a change.
        EXPECT_TRUE(text.contains(c.edit == Edit::Product ? QStringLiteral("Armut 1 KG")
                                                          : QStringLiteral("DEĞİŞİKLİK Merkez: Elma 1 -> 5 KG")))
            << text.toStdString();
        EXPECT_EQ(durum(edited).toInt(), 1);
    } else {
        EXPECT_EQ(requests, 1);
        EXPECT_TRUE(next.suppliers.value(0).nothingToSend());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EditInFlight,
                         ::testing::Values(EditCase{"untouched", Edit::None, true},
                                           EditCase{"quantitySendAgain", Edit::Quantity, false},
                                           EditCase{"quantityChangedAndBack", Edit::QuantityAndBack, true},
                                           EditCase{"lineDeleted", Edit::Deleted, false},
                                           EditCase{"productChanged", Edit::Product, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The supplier accepted while another program held the database: the marks
// wait, then go to the owner-only journal; the next run writes them first
// (after refusing to send while it still cannot) and sends nothing twice.
TEST_F(Marks2, LockedAtMarkingGoesToTheJournalAndNothingIsSentTwice)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "the embedded database's write lock";
    const int a = supplier(QStringLiteral("A"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    const int b = supplier(QStringLiteral("B"), QStringLiteral("Mail"), QStringLiteral("b@firma.test"));
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Elma"), 1);
    const int lb = line(o, b, QStringLiteral("Ayva"), 2);
    gateway.setDefaultReply(smsReply("00"));
    WriteLock lock(db.path());
    gateway.setOnRequest([&](const RecordedRequest&) { lock.take(); });

    RunOptions options;
    options.markAttempts = 1; // each try waits for the lock the connection's busy time
    // One at a time: B's e-mail goes after A's marks have failed.
    options.parallel = 1;
    const RunSummary first = batch(options);
    ASSERT_EQ(first.suppliers.size(), 2);
    EXPECT_TRUE(first.suppliers[0].allAccepted());
    EXPECT_TRUE(first.suppliers[0].marksJournaled);
    EXPECT_TRUE(first.suppliers[1].marksJournaled);
    EXPECT_FALSE(first.recordProblem.isEmpty());
    EXPECT_TRUE(first.text().contains(QStringLiteral("yerel günlüğe"))) << first.text().toStdString();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(QFileInfo(journal()).permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(QFileInfo(journal()).permissions() & others);
    EXPECT_EQ(DispatchJournal(journal()).acceptedLineIds(db.connection()), (QList<qlonglong>{la, lb}));

    // Still locked: the next run writes nothing, sends nothing.
    gateway.setOnRequest({});
    EXPECT_THROW(batch(options), db::DbError);
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(smtp->messages().size(), 1);
    lock.release();
    EXPECT_EQ(durum(la).toInt(), 0);
    const RunSummary next = batch(options);
    EXPECT_EQ(next.journalLinesApplied, 2);
    EXPECT_TRUE(next.text().contains(QStringLiteral("2 satır"))) << next.text().toStdString();
    for (const SupplierOutcome& s : next.suppliers)
        EXPECT_TRUE(s.nothingToSend()) << next.text().toStdString();
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(durum(lb).toInt(), 1);
    EXPECT_EQ(islendi(o).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KABUL=1")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIMHAR WHERE ISARETLENDI=1")).toInt(), 2);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

// When neither the database nor the journal takes what a supplier accepted,
// nothing more starts: the suppliers not yet on the wire are stopped and
// count as failed.
TEST_F(Marks2, NeitherDatabaseNorJournalStopsTheRun)
{
    if (db.onPostgreSql())
        GTEST_SKIP() << "an embedded database trigger refuses the marks";
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    for (const char* name : {"A", "B", "C", "D"}) {
        const int s = supplier(QString::fromLatin1(name), QStringLiteral("Sms"));
        line(o, s, QStringLiteral("Elma"), 1);
    }
    db.exec(
        QStringLiteral("CREATE TRIGGER NO_MARKS BEFORE UPDATE ON SIPHAR BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    gateway.setDefaultReply(smsReply("00"));
    gateway.setDelayMs(1000); // the next supplier is on the wire while the first one's marks fail

    RunOptions options;
    options.parallel = 1;
    options.markAttempts = 1;
    options.journalPath = QStringLiteral("/proc/velmora-yok/gunluk.jsonl");
    const RunSummary summary = batch(options);
    ASSERT_EQ(summary.suppliers.size(), 4);
    EXPECT_FALSE(summary.suppliers[0].stopped);
    EXPECT_TRUE(summary.suppliers[2].stopped);
    EXPECT_TRUE(summary.suppliers[3].stopped);
    int started = 0;
    for (const SupplierOutcome& s : summary.suppliers)
        started += s.stopped ? 0 : 1;
    EXPECT_EQ(gateway.requests().size(), started);
    EXPECT_TRUE(summary.failedTitles().contains(QStringLiteral("C")));
    EXPECT_TRUE(summary.failedTitles().contains(QStringLiteral("D")));
    EXPECT_TRUE(summary.recordProblem.contains(QStringLiteral("yerel günlük"))) << summary.recordProblem.toStdString();
    EXPECT_TRUE(summary.text().contains(QStringLiteral("gönderim durduruldu"))) << summary.text().toStdString();
}

// A dry run reads and builds everything and sends, marks and records nothing;
// lines without a supplier are counted and never go.
TEST_F(Marks2, DryRunListsWhatWouldGo)
{
    const int a = supplier(QStringLiteral("A"), QStringLiteral("Tümü"), QStringLiteral("a@firma.test"));
    const int gone = supplier(QStringLiteral("Silinen"), QStringLiteral("Sms"));
    const int o = order(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"));
    const int la = line(o, a, QStringLiteral("Elma"), 1);
    line(o, gone, QStringLiteral("Nar"), 1);
    db.exec(QStringLiteral("DELETE FROM TEDARIKCI WHERE ID=%1").arg(gone));
    db.addLine(o, db.addProduct(QStringLiteral("Tuz"), QStringLiteral("BAKKAL")), 1, -1);

    RunOptions dry;
    dry.dryRun = true;
    const RunSummary summary = batch(dry);
    EXPECT_TRUE(summary.dryRun);
    EXPECT_EQ(summary.linesWithoutSupplier, 2);
    ASSERT_EQ(summary.suppliers.size(), 1);
    const SupplierOutcome& s = summary.suppliers[0];
    ASSERT_EQ(s.attempts.size(), 2);
    for (const ChannelAttempt& at : s.attempts) {
        EXPECT_FALSE(at.accepted);
        EXPECT_FALSE(at.failed());
        EXPECT_TRUE(at.reason.startsWith(QStringLiteral("Deneme: gönderilmedi")));
        EXPECT_EQ(at.lines.size(), 1);
    }
    EXPECT_FALSE(summary.anyFailed());
    EXPECT_TRUE(summary.text().contains(QStringLiteral("Tedarikçisi olmayan 2 satır"))) << summary.text().toStdString();
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(durum(la).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM")).toInt(), 0);

    // What the journal holds as accepted has gone: the dry run does not list it.
    ChannelAttempt accepted = s.attempts[0];
    accepted.accepted = true;
    ASSERT_TRUE(DispatchJournal(journal()).append({QStringLiteral("r"),
                                                   fixtureDay,
                                                   {},
                                                   a,
                                                   QStringLiteral("A"),
                                                   {accepted},
                                                   DispatchJournal::databaseOf(db.connection())}));
    EXPECT_TRUE(batch(dry).suppliers.value(0).nothingToSend());
    EXPECT_EQ(durum(la).toInt(), 0);
}

} // namespace
