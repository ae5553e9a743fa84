// Each supplier told once, with the real program as timers and people run it:
// two scheduled runs started together, runs killed (kill -9) at random moments
// against slow servers and run again, with another workstation's long write in
// the way. Counted at the servers: the gateway double's requests and the real
// mail server's messages.

#include "ScheduledWorld.h"
#include "WriteLock.h"

#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchRecord.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>

using namespace vt;
using namespace vt::dispatch;
using test::Finished;

namespace {

class DispatchOnce : public test::ScheduledDispatch {
protected:
    struct Party {
        int id = 0;
        QString title;
        bool sms = true;
        QString address; // GSM or e-mail
    };
    QList<Party> parties;
    int branch = 0;

    // Suppliers by SMS and by e-mail, each with its own number or address.
    void makeSuppliers(int smsCount, int mailCount)
    {
        branch = db.addBranch(QStringLiteral("MERKEZ"));
        for (int i = 0; i < smsCount + mailCount; ++i) {
            Party p;
            p.sms = i < smsCount;
            p.title = QStringLiteral("TEDARIKCI %1").arg(i + 1, 2, 10, QLatin1Char('0'));
            p.address = p.sms ? QStringLiteral("53200000%1").arg(i + 10) : QStringLiteral("t%1@firma.test").arg(i + 1);
            p.id = p.sms ? supplier(p.title, QStringLiteral("Sms"), QString(), p.address)
                         : supplier(p.title, QStringLiteral("Mail"), p.address);
            parties << p;
        }
    }

    // One new order with a line for every supplier, its products named after the round.
    void newRound(int round)
    {
        const int o = order(branch, QStringLiteral("R-%1").arg(round));
        for (const Party& p : std::as_const(parties))
            line(o, p.id, QStringLiteral("URUN R%1 S%2").arg(round).arg(p.id), 1);
    }

    // Messages that reached each supplier's server so far.
    QHash<int, int> received() const
    {
        QHash<int, int> count;
        const QList<test::RecordedRequest> requests = gateway.requests();
        const QList<QJsonObject> mails = smtp->messages();
        for (const Party& p : parties) {
            int n = 0;
            if (p.sms) {
                for (const test::RecordedRequest& r : requests)
                    n += r.body.contains(p.address.toLatin1()) ? 1 : 0;
            } else {
                for (const QJsonObject& m : mails) {
                    const QJsonArray to = m.value(QStringLiteral("rcpt_tos")).toArray();
                    n += to.contains(p.address) ? 1 : 0;
                }
            }
            count.insert(p.id, n);
        }
        return count;
    }

    int unsentLines() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0")).toInt(); }

    static QStringList leftFolders(const QString& tmp)
    {
        return QDir(tmp).entryList({QStringLiteral("velmora-tedarik-mail-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// Two timers firing together: every supplier's message leaves once; the run
// that found a supplier claimed says who holds it and ends with its own status.
TEST_F(DispatchOnce, TwoScheduledRunsAtOnceTellEachSupplierOnce)
{
    makeSuppliers(6, 3);
    gateway.setDefaultReply(test::smsReply("00"));
    gateway.setDelayMs(150);
    for (int round = 1; round <= 3; ++round) {
        newRound(round);
        const QHash<int, int> before = received();
        auto first = launch({QStringLiteral("--parallel"), QStringLiteral("2")});
        QThread::msleep(QRandomGenerator::global()->bounded(50));
        auto second = launch({QStringLiteral("--parallel"), QStringLiteral("2")});
        const Finished a = finish(*first);
        const Finished b = finish(*second);
        const QHash<int, int> after = received();
        for (const Party& p : std::as_const(parties))
            EXPECT_EQ(after.value(p.id) - before.value(p.id), 1) << "round " << round << ", " << p.title.toStdString();
        for (const Finished* f : {&a, &b}) {
            EXPECT_TRUE(f->status == DispatchOk || f->status == DispatchClaimedElsewhere)
                << f->status << f->err.toStdString() << f->out.toStdString();
            if (f->status == DispatchClaimedElsewhere)
                EXPECT_TRUE(f->out.contains(QStringLiteral("Başka bir iletim sürüyor: "))) << f->out.toStdString();
        }
        EXPECT_EQ(unsentLines(), 0);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIMKILIT")).toInt(), 0);
}

// A run killed at a random moment and run again: no supplier gets a round's
// lines twice. An attempt whose answer was lost with the killed run is
// reported as of unknown outcome (status 10) and not sent again; the user's
// decision (here: counted as sent) lets the next round go. With another
// workstation's write holding the embedded file while answers come, the
// acceptances wait in the journal and are written by the next run. The
// order-list folders of killed runs are gone after the next run.
TEST_F(DispatchOnce, KilledRunsNeverSendTwice)
{
    makeSuppliers(4, 2);
    gateway.setDefaultReply(test::smsReply("00"));
    gateway.setDelayMs(120);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    test::WriteLock lock(db.path());
    std::atomic<bool> holdOnRequest{false};
    std::atomic<bool> held{false};
    gateway.setOnRequest([&](const test::RecordedRequest&) {
        if (holdOnRequest && !held.exchange(true))
            lock.take();
    });
    int unknownReported = 0;
    int killed = 0;
    const int rounds = db.onPostgreSql() ? 5 : 8;
    for (int round = 1; round <= rounds; ++round) {
        newRound(round);
        const QHash<int, int> before = received();
        // Every third round on the embedded file: another write holds it from
        // the first request on.
        holdOnRequest = !db.onPostgreSql() && round % 3 == 0;
        held = false;
        auto victim = launch({QStringLiteral("--parallel"), QStringLiteral("2")}, tmp.path());
        QThread::msleep(60 + QRandomGenerator::global()->bounded(700));
        if (victim->state() != QProcess::NotRunning) {
            victim->kill(); // SIGKILL: nothing of the run's own clean-up happens
            ++killed;
        }
        victim->waitForFinished(10000);
        if (held)
            lock.release();
        holdOnRequest = false;

        const Finished again = finish(*launch({}, tmp.path()));
        const QHash<int, int> after = received();
        for (const Party& p : std::as_const(parties)) {
            EXPECT_LE(after.value(p.id) - before.value(p.id), 1)
                << "round " << round << ", " << p.title.toStdString() << "\n"
                << again.out.toStdString();
        }
        EXPECT_TRUE(again.status == DispatchOk || again.status == DispatchUnknownOutcome)
            << again.status << again.err.toStdString() << again.out.toStdString();
        const QList<UnknownAttempt> unknown = UnknownAttempts(db.connection(), test::fixtureDay);
        if (again.status == DispatchUnknownOutcome) {
            EXPECT_FALSE(unknown.isEmpty());
            EXPECT_TRUE(again.out.contains(QStringLiteral("SONUÇ BİLİNMİYOR"))) << again.out.toStdString();
        } else {
            EXPECT_TRUE(unknown.isEmpty()) << again.out.toStdString();
        }
        // What the rerun did not send is exactly what an unknown attempt carried.
        QSet<qlonglong> heldBack;
        for (const UnknownAttempt& u : unknown) {
            ++unknownReported;
            for (const CarriedLine& l : u.attempt.lines)
                heldBack.insert(l.lineId);
        }
        EXPECT_EQ(unsentLines(), heldBack.size()) << again.out.toStdString();
        for (const UnknownAttempt& u : unknown)
            ResolveUnknown(db.connection(), u.attempt.recordId, UnknownDecision::CountAsSent, QStringLiteral("test"));
        EXPECT_EQ(unsentLines(), 0);
        EXPECT_TRUE(leftFolders(tmp.path()).isEmpty()) << leftFolders(tmp.path()).join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_GT(killed, 0);
    // Say what the random kills hit (not a condition: the point is the counts above).
    std::printf("%d runs killed, %d attempts left of unknown outcome\n", killed, unknownReported);
}

// --resend-unknown decides "send again" for attempts of unknown outcome: they
// go once more, and the record keeps the earlier attempt as such a failure.
TEST_F(DispatchOnce, ResendUnknownSendsWhatAnEarlierRunMayHaveSent)
{
    makeSuppliers(1, 0);
    newRound(1);
    gateway.setDefaultReply(test::smsReply("00"));
    // An earlier run recorded its message ahead and died before the answer.
    EnsureRecordTables(db.connection());
    ChannelAttempt planned;
    planned.channel = Channel::Sms;
    planned.recipients = {QStringLiteral("90") + parties[0].address};
    planned.lines = {CarriedLine{qlonglong(db.scalar(QStringLiteral("SELECT ID FROM SIPHAR")).toInt()), 0, 1}};
    db.connection().inTransaction([&] {
        WriteAhead(db.connection(), QStringLiteral("olu"), test::fixtureDay, QStringLiteral("x"), parties[0].id,
                   parties[0].title, planned);
    });

    const Finished left = run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()});
    EXPECT_EQ(left.status, DispatchUnknownOutcome) << left.out.toStdString();
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(left.out.contains(QStringLiteral("--resend-unknown"))) << left.out.toStdString();

    const Finished resent =
        run({QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption(), QStringLiteral("--resend-unknown")});
    EXPECT_EQ(resent.status, DispatchOk) << resent.out.toStdString() << resent.err.toStdString();
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(unsentLines(), 0);
    EXPECT_EQ(records(QStringLiteral("KABUL=0 AND NEDENKODU='BILINMIYOR'")), 1);
    EXPECT_EQ(records(QStringLiteral("KABUL IS NULL")), 0);
}

} // namespace

#include "Find.h"
#include "ScriptedPrompts.h"

#include "dispatch/FSipGonder.h"
#include "dispatch/RunSummaryDialog.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// "Yeni Siparişleri İlet" pressed while the timer's run is sending: each
// supplier is told by one of the two, once.
TEST_F(DispatchOnce, AWindowRunAgainstAScheduledRunTellsEachSupplierOnce)
{
    makeSuppliers(6, 2);
    newRound(1);
    gateway.setDefaultReply(test::smsReply("00"));
    gateway.setDelayMs(200);
    const QString path = db.path();
    db.business().clock().setFixed(QDateTime(test::fixtureDay, QTime(11, 0)));
    dispatch::TSipGonder window(db.connection(), db.business(),
                                [path](const QString& name) { return test::TempDatabase::open(path, name); });
    window.setRunSettingsSource([this] { return settings(); });
    window.setUser(QStringLiteral("AYŞE"));
    window.resize(986, 500);
    window.show();
    window.FormCreate();

    auto timer = launch({QStringLiteral("--parallel"), QStringLiteral("2")});
    QThread::msleep(150 + QRandomGenerator::global()->bounded(200));
    test::ScriptedPrompts prompts;
    prompts.expectMessage(QStringLiteral("Gönderim tamamlandı."), QStringLiteral("İşlem Tamamlandı"),
                          PromptIcon::Information, PromptButton::Ok);
    QStringList rows;
    prompts.expectDialog<dispatch::RunSummaryDialog>([&](dispatch::RunSummaryDialog& d) {
        auto* grid = test::child<QTableWidget>(&d, "summaryGrid");
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 3)->text();
        QTest::mouseClick(test::child<QPushButton>(&d, "closeButton"), Qt::LeftButton);
    });
    QTest::mouseClick(test::child<QPushButton>(&window, "sendNewButton"), Qt::LeftButton);
    const Finished scheduled = finish(*timer);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(scheduled.status == DispatchOk || scheduled.status == DispatchClaimedElsewhere)
        << scheduled.status << scheduled.out.toStdString() << scheduled.err.toStdString();
    for (const QString& r : std::as_const(rows)) {
        EXPECT_TRUE(r == QStringLiteral("Kabul edildi") || r == QStringLiteral("Başka iletimde")
                    || r == QStringLiteral("Gönderilecek satır yok"))
            << r.toStdString();
    }
    const QHash<int, int> count = received();
    for (const Party& p : std::as_const(parties))
        EXPECT_EQ(count.value(p.id), 1) << p.title.toStdString();
    EXPECT_EQ(unsentLines(), 0);
}

} // namespace
