#pragma once

// Sending a planned run: each supplier's SMS and e-mail exchanges on a thread
// pool of the run's own. The workers touch neither the database nor the
// observer: every message is handed to the run's thread to be recorded ahead
// (the worker waits for that), and only then leaves; its answer goes back to
// the run's thread the moment it arrives.

#include "dispatch/DispatchPlan.h"
#include "dispatch/MailSmtp.h"
#include "dispatch/RunSummary.h"
#include "dispatch/SmsGateway.h"

#include <QList>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace vt::dispatch {

// The accounts and transports a run sends with, read before it sends.
struct SendAccounts {
    sms::Account sms;
    sms::GatewaySettings gateway;
    SmtpAccount mail;
    SmtpOptions smtp;
    QString pdfFolder; // empty: the private temporary folder
};

// One exchange: the attempt as its answer came (the time of the answer, no
// password in its texts). An SMS the gateway could not take, an e-mail without
// a mail server or whose PDF could not be written, are failures of their kind.
ChannelAttempt SendSms(const SendAccounts& accounts, const SmsWork& work, const QList<CarriedLine>& lines);
ChannelAttempt SendMail(const SendAccounts& accounts, const MailWork& work, const QList<CarriedLine>& lines);

// What a worker tells the run's thread.
struct SendEvent {
    // Ahead: a message about to leave, to be recorded (answerAhead); Answer:
    // its answer; Done: every channel of the job has been through.
    enum class Type { Ahead, Answer, Done };
    Type type = Type::Done;
    int job = 0; // index into the jobs
    ChannelAttempt attempt;

    // Ahead: the worker waits on this for answerAhead (set by the pool).
    std::shared_ptr<std::promise<qlonglong>> recorded;

    // Tells the waiting worker how the attempt was recorded ahead: its
    // ILETIM.ID, 0 when only the local journal took it, -1 when nothing did
    // (the message must not leave). Once; later calls do nothing.
    void answerAhead(qlonglong recordId);
};

// The jobs `toSend` of `jobs`, sent on up to `parallel` threads of the pool's
// own, each job's SMS first, then its e-mail (not when mailOnlyIfSmsRefused
// and the SMS was accepted). Sending starts at construction.
class SendingPool {
public:
    SendingPool(SendAccounts accounts, const QList<SupplierJob>& jobs, const QList<int>& toSend, int parallel);
    // Stops starting jobs and waits for those under way; an Ahead event not
    // yet answered is answered -1, so that its message does not leave.
    ~SendingPool();
    SendingPool(const SendingPool&) = delete;
    SendingPool& operator=(const SendingPool&) = delete;

    // The next event of the workers; none when `timeoutMs` passed without one.
    std::optional<SendEvent> next(int timeoutMs);
    // No job starts any more; returns those that never started.
    QList<int> stopStarting();

private:
    void work(int job);
    // Records ahead through the run's thread: the answer of answerAhead.
    qlonglong ahead(int job, const ChannelAttempt& planned);
    void post(SendEvent event);

    const SendAccounts m_accounts;
    const QList<SupplierJob> m_jobs;
    const QList<int> m_toSend;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<SendEvent> m_events;
    QList<int> m_started;
    bool m_stopped = false;
    bool m_closing = false;

    QThreadPool m_pool; // last: its threads end before the members above
};

} // namespace vt::dispatch
