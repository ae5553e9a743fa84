// Planning a run: which lines go to which supplier by which channel, the
// day's lines read in one statement, and the suppliers that are left alone
// (held by another live run, or with a message whose outcome is unknown).
#include "StatementCount.h"
#include "TempDatabase.h"

#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchPlan.h"
#include "dispatch/DispatchRecord.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

const QDate day(2026, 12, 15);
const QString dayText = QStringLiteral("15.12.2026");

class PlanDay : public ::testing::Test {
protected:
    int supplier(const QString& title, const QString& method) const
    {
        return db.addSupplier(title, method, QStringLiteral("t@firma.test"), QStringLiteral("5321112233"));
    }
    int order() const
    {
        return db.addOrder(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("M-1"),
                           QStringLiteral("2026-12-15 09:00:00"));
    }
    int line(int orderId, int supplierId, const QString& product, bool sent = false) const
    {
        return db.addLine(orderId, db.addProduct(product, QStringLiteral("SEBZE"), supplierId), 1, supplierId, sent);
    }
    QList<SupplierJob> plan(const PlanRequest& request, RunSummary& summary, RunClaims* claims = nullptr) const
    {
        return PlanDispatch(db.connection(), day, dayText, request, summary, claims);
    }

    TempDatabase db;
};

struct MethodCase {
    const char* name;
    const char* method;
    bool onlyUnsent;
    bool sms, mail, mailOnlyIfSmsRefused, note;
    int lines; // carried by each channel
};

class PlanChannels : public PlanDay, public ::testing::WithParamInterface<MethodCase> { };

// The method decides the channels; a batch plan carries the un-sent lines, a
// single plan every line; a "Tümü" supplier's e-mail of a batch goes only
// when its SMS is refused; a method the run does not know sends nothing and says why.
TEST_P(PlanChannels, ByMethod)
{
    const MethodCase& c = GetParam();
    const int s = supplier(QStringLiteral("A"), QString::fromUtf8(c.method));
    const int o = order();
    line(o, s, QStringLiteral("Elma"), true);
    line(o, s, QStringLiteral("Ayva"));

    RunSummary summary;
    PlanRequest request;
    request.onlyUnsent = c.onlyUnsent;
    const QList<SupplierJob> jobs = plan(request, summary);
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_EQ(summary.suppliers.size(), 1);
    const SupplierJob& job = jobs[0];
    EXPECT_EQ(job.supplier.id, s);
    EXPECT_EQ(job.outcome, 0);
    EXPECT_EQ(job.sms.has_value(), c.sms);
    EXPECT_EQ(job.mail.has_value(), c.mail);
    EXPECT_EQ(job.mailOnlyIfSmsRefused, c.mailOnlyIfSmsRefused);
    EXPECT_EQ(!summary.suppliers[0].note.isEmpty(), c.note);
    if (c.sms) {
        EXPECT_EQ(job.smsLines.size(), c.lines);
        EXPECT_EQ(job.sms->gsm, QStringLiteral("5321112233"));
        EXPECT_TRUE(job.sms->text.startsWith(QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\n")));
        EXPECT_EQ(job.sms->text.contains(QStringLiteral("Elma")), c.lines == 2);
    }
    if (c.mail) {
        EXPECT_EQ(job.mailLines.size(), c.lines);
        EXPECT_EQ(job.mail->rows.size(), c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanChannels,
                         ::testing::Values(MethodCase{"sms", "Sms", true, true, false, false, false, 1},
                                           MethodCase{"mail", "Mail", true, false, true, false, false, 1},
                                           MethodCase{"both", "Tümü", true, true, true, true, false, 1},
                                           MethodCase{"bothEveryLine", "Tümü", false, true, true, false, false, 2},
                                           MethodCase{"unknownMethod", "mail", true, false, false, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The day's lines are read in one statement whatever the number of
// suppliers; lines no supplier can take are counted, lines the journal holds
// count as sent, and a supplier with nothing left gets no channel.
TEST_F(PlanDay, OneReadOfTheDay)
{
    const int o = order();
    QList<int> lines;
    for (const char* title : {"A", "B", "C", "D"}) {
        const int s = supplier(QString::fromLatin1(title), QStringLiteral("Sms"));
        lines << line(o, s, QStringLiteral("Elma"));
    }
    db.addLine(o, db.addProduct(QStringLiteral("Tuz"), QStringLiteral("BAKKAL")), 1, -1);

    StatementCount statements;
    RunSummary summary;
    PlanRequest request;
    request.alsoSent = {lines[3]};
    const QList<SupplierJob> jobs = plan(request, summary);
    EXPECT_EQ(statements.of(DayLinesSql(db.connection().dialect())), 1);
    EXPECT_EQ(summary.linesWithoutSupplier, 1);
    ASSERT_EQ(jobs.size(), 4);
    QStringList titles;
    for (const SupplierOutcome& s : summary.suppliers)
        titles << s.title;
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_TRUE(jobs[0].sends());
    EXPECT_FALSE(jobs[3].sends());
    EXPECT_TRUE(summary.suppliers[3].nothingToSend());
}

// A supplier held by another live run, or with a message of unknown outcome,
// is planned with nothing to send and the reason in its outcome; resendUnknown
// decides the unknown message "send again" and plans its lines.
TEST_F(PlanDay, LeftAlone)
{
    const int held = supplier(QStringLiteral("A Tutulan"), QStringLiteral("Sms"));
    const int unknown = supplier(QStringLiteral("B Bilinmeyen"), QStringLiteral("Sms"));
    const int waiting = supplier(QStringLiteral("C Serbest"), QStringLiteral("Sms"));
    const int o = order();
    line(o, held, QStringLiteral("Elma"));
    const int lu = line(o, unknown, QStringLiteral("Ayva"));
    line(o, waiting, QStringLiteral("Nar"));
    EnsureRecordTables(db.connection());
    ChannelAttempt left;
    left.channel = Channel::Sms;
    left.recipients = {QStringLiteral("905321112233")};
    left.lines = {CarriedLine{lu, o, 1}};
    db.connection().inTransaction([&] {
        WriteAhead(db.connection(), QStringLiteral("olen"), day, QStringLiteral("x"), unknown,
                   QStringLiteral("B Bilinmeyen"), left);
    });
    RunClaims other(db.connection(), day, QStringLiteral("baska"), QStringLiteral("ZEYNEP"), 120);
    ASSERT_TRUE(other.claim({held}).isEmpty());

    RunClaims mine(db.connection(), day, QStringLiteral("bu"), QStringLiteral("AYŞE"), 120);
    RunSummary summary;
    const QList<SupplierJob> jobs = plan({}, summary, &mine);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_FALSE(jobs[0].sends());
    EXPECT_FALSE(summary.suppliers[0].claimedBy.isEmpty());
    EXPECT_FALSE(jobs[1].sends());
    ASSERT_EQ(summary.suppliers[1].unknown.size(), 1);
    EXPECT_EQ(summary.suppliers[1].unknown[0].lines.value(0).product, QStringLiteral("Ayva"));
    EXPECT_TRUE(jobs[2].sends());
    // Only the supplier with something to send stays claimed by this run.
    const QHash<int, ClaimHolder> live = LiveClaims(db.connection(), day, {held, unknown, waiting});
    EXPECT_EQ(live.value(held).runId, QStringLiteral("baska"));
    EXPECT_FALSE(live.contains(unknown));
    EXPECT_EQ(live.value(waiting).runId, QStringLiteral("bu"));
    mine.releaseAll();

    PlanRequest resend;
    resend.suppliers = {unknown};
    resend.resendUnknown = true;
    resend.user = QStringLiteral("AYŞE");
    RunSummary again;
    const QList<SupplierJob> planned = plan(resend, again);
    ASSERT_EQ(planned.size(), 1);
    EXPECT_TRUE(planned[0].sends());
    EXPECT_TRUE(again.suppliers[0].unknown.isEmpty());
    EXPECT_TRUE(UnknownAttempts(db.connection(), day).isEmpty());
}

// The single plan takes the supplier as the caller knows it and gives it each
// channel even on a day without its lines; a dry run lists one attempt per channel.
TEST_F(PlanDay, SingleAndDryRun)
{
    Supplier s{supplier(QStringLiteral("A"), QStringLiteral("Tümü")),
               QStringLiteral("A (listede)"),
               QStringLiteral("5320000001"),
               QStringLiteral("a@firma.test"),
               QStringLiteral(" a2@firma.test "),
               QStringLiteral("Tümü")};
    PlanRequest request;
    request.single = s;
    request.onlyUnsent = false;
    RunSummary summary;
    const QList<SupplierJob> jobs = plan(request, summary);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(summary.suppliers[0].title, QStringLiteral("A (listede)"));
    ASSERT_TRUE(jobs[0].sms.has_value());
    EXPECT_EQ(jobs[0].sms->text, QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\n"));
    EXPECT_TRUE(jobs[0].mail.has_value());

    SupplierJob batchJob = jobs[0];
    batchJob.mailOnlyIfSmsRefused = true;
    const QList<ChannelAttempt> listed = DryRunAttempts(batchJob);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].recipients, QStringList{QStringLiteral("905320000001")});
    EXPECT_EQ(listed[1].recipients, (QStringList{QStringLiteral("a@firma.test"), QStringLiteral("a2@firma.test")}));
    EXPECT_EQ(listed[1].reason, QStringLiteral("Deneme: gönderilmedi (SMS kabul edilmezse e-posta ile gider)"));
    for (const ChannelAttempt& a : listed)
        EXPECT_FALSE(a.accepted || a.failed());
}

} // namespace
