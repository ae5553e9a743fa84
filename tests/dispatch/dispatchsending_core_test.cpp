// Sending a planned run against the gateway double and a real SMTP server:
// no message leaves before the run's thread has recorded it ahead, one that
// could not be recorded never leaves, a "Tümü" supplier's e-mail follows only
// a refused SMS, and no more suppliers are on the wire than asked.
#include "DispatchWorld.h"

#include "dispatch/DispatchSending.h"
#include "dispatch/SupplierMail.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Long enough for any exchange with the local servers; an event that does not come fails the test.
constexpr int eventWaitMs = 60000;

class SendingPoolRun : public DispatchWorld {
protected:
    SendAccounts accounts() const
    {
        const RunSettings s = settings();
        return {{smsUser, smsPass}, s.gateway, SupplierMail::accountOf(s.business), s.smtp, s.pdfFolder};
    }

    static SupplierJob job(int outcome, const QString& method, const QString& gsm, const QString& mail = QString())
    {
        SupplierJob j;
        j.outcome = outcome;
        j.supplier = Supplier{outcome + 1, QStringLiteral("T%1").arg(outcome), gsm, mail, {}, method};
        const QList<CarriedLine> lines{CarriedLine{100 + outcome, 7, 2.5, QStringLiteral("Elma"), QStringLiteral("KG"),
                                                   QStringLiteral("Merkez"), 3}};
        if (method != QStringLiteral("Mail")) {
            j.sms = SmsWork{QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\n"), gsm};
            j.smsLines = lines;
        }
        if (method != QStringLiteral("Sms")) {
            j.mail =
                MailWork{{MailReportRow{QStringLiteral("Merkez"), QStringLiteral("Elma"), 2.5, QStringLiteral("KG")}},
                         mail,
                         {}};
            j.mailLines = lines;
        }
        j.mailOnlyIfSmsRefused = method == QStringLiteral("Tümü");
        return j;
    }

    static SendEvent next(SendingPool& pool)
    {
        std::optional<SendEvent> e = pool.next(eventWaitMs);
        if (!e) {
            ADD_FAILURE() << "no event from the sending workers";
            return {};
        }
        return std::move(*e);
    }
};

// The worker waits for its attempt to be recorded; the message leaves only
// then, and its answer carries the record's ID.
TEST_F(SendingPoolRun, NothingLeavesBeforeItIsRecordedAhead)
{
    gateway.setDefaultReply(smsReply("00"));
    SendingPool pool(accounts(), {job(0, QStringLiteral("Sms"), QStringLiteral("5320000001"))}, {0}, 1);

    SendEvent ahead = next(pool);
    ASSERT_EQ(ahead.type, SendEvent::Type::Ahead);
    EXPECT_EQ(ahead.attempt.channel, Channel::Sms);
    EXPECT_EQ(ahead.attempt.recipients, QStringList{QStringLiteral("905320000001")});
    EXPECT_EQ(ahead.attempt.lines.value(0).lineId, 100);
    EXPECT_TRUE(gateway.requests().isEmpty());
    ahead.answerAhead(41);

    const SendEvent answer = next(pool);
    ASSERT_EQ(answer.type, SendEvent::Type::Answer);
    EXPECT_TRUE(answer.attempt.accepted);
    EXPECT_EQ(answer.attempt.recordId, 41);
    EXPECT_EQ(answer.attempt.code, QStringLiteral("00"));
    EXPECT_TRUE(answer.attempt.at.isValid());
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(next(pool).type, SendEvent::Type::Done);
}

struct BothCase {
    const char* name;
    QByteArray smsCode;
    qlonglong smsAhead; // what the run's thread answers for the SMS
    QList<FailureKind> answers; // the kinds of the answers, SMS first
    int smsRequests, mailsSent;
};

class SendingBoth : public SendingPoolRun, public ::testing::WithParamInterface<BothCase> { };

// A batch's "Tümü" supplier: the e-mail goes only when the SMS was not accepted,
// and an SMS the run could not record ahead never reaches the gateway.
TEST_P(SendingBoth, MailOnlyAfterAnSmsNotAccepted)
{
    const BothCase& c = GetParam();
    gateway.setDefaultReply(smsReply(c.smsCode));
    SendingPool pool(accounts(),
                     {job(0, QStringLiteral("Tümü"), QStringLiteral("5320000004"), QStringLiteral("d@firma.test"))},
                     {0}, 1);
    QList<FailureKind> answers;
    for (SendEvent e = next(pool); e.type != SendEvent::Type::Done; e = next(pool)) {
        if (e.type == SendEvent::Type::Ahead)
            e.answerAhead(e.attempt.channel == Channel::Sms ? c.smsAhead : 2);
        else
            answers << e.attempt.kind;
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(gateway.requests().size(), c.smsRequests);
    EXPECT_EQ(smtp->messages().size(), c.mailsSent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendingBoth,
    ::testing::Values(BothCase{"smsAccepted", "00", 1, {FailureKind::None}, 1, 0},
                      BothCase{"smsRefused", "05", 1, {FailureKind::GatewayRefused, FailureKind::None}, 1, 1},
                      BothCase{"smsNotRecorded", "00", -1, {FailureKind::NotRecorded, FailureKind::None}, 0, 1},
                      BothCase{"smsOnlyJournaled", "00", 0, {FailureKind::None}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With two threads, two suppliers wait at their ahead record and no third
// starts; stopping gives the two that never started, and the waiting two,
// refused their record, send nothing.
TEST_F(SendingPoolRun, NoMoreOnTheWireThanAskedAndStopping)
{
    gateway.setDefaultReply(smsReply("00"));
    QList<SupplierJob> jobs;
    for (int j = 0; j < 4; ++j)
        jobs << job(j, QStringLiteral("Sms"), QStringLiteral("532000000%1").arg(j));
    SendingPool pool(accounts(), jobs, {0, 1, 2, 3}, 2);

    QList<SendEvent> waiting{next(pool), next(pool)};
    QList<int> started;
    for (const SendEvent& e : waiting) {
        EXPECT_EQ(e.type, SendEvent::Type::Ahead);
        started << e.job;
    }
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (QList<int>{0, 1}));
    EXPECT_EQ(pool.stopStarting(), (QList<int>{2, 3}));
    EXPECT_TRUE(pool.stopStarting().isEmpty());

    for (SendEvent& e : waiting)
        e.answerAhead(-1);
    int done = 0;
    while (done < 2) {
        const SendEvent e = next(pool);
        if (e.type == SendEvent::Type::Done) {
            ++done;
            continue;
        }
        ASSERT_EQ(e.type, SendEvent::Type::Answer);
        EXPECT_EQ(e.attempt.kind, FailureKind::NotRecorded);
        EXPECT_FALSE(e.attempt.reason.isEmpty());
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
}

// A run's thread that goes away leaves no message on the wire: an ahead
// event dropped unanswered, and those the pool still had, count as not recorded.
TEST_F(SendingPoolRun, EndedWithoutAnswersSendsNothing)
{
    gateway.setDefaultReply(smsReply("00"));
    {
        SendingPool pool(accounts(),
                         {job(0, QStringLiteral("Sms"), QStringLiteral("5320000001")),
                          job(1, QStringLiteral("Mail"), QString(), QStringLiteral("b@firma.test"))},
                         {0, 1}, 2);
        std::optional<SendEvent> dropped = pool.next(eventWaitMs);
        ASSERT_TRUE(dropped.has_value());
        EXPECT_EQ(dropped->type, SendEvent::Type::Ahead);
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(smtp->messages().isEmpty());
}

} // namespace
