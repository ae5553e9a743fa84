/*
 * Sends order messages on a small pool of threads and reports back through a queue of events. For
 * each channel of a job a worker posts an Ahead event and blocks until the run's thread answers
 * with a record id; only an id of 0 or more lets SendSms or SendMail run. The result follows as an
 * Answer event, and one Done event closes the job. The mutex guards the queue, the list of started
 * jobs and the two flags that end the work. Failures travel as ChannelAttempt values, not as
 * exceptions.
 */
#include "dispatch/DispatchSending.h"

#include "db/Logging.h"
#include "dispatch/MailMessage.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <functional>

namespace vt::dispatch {

namespace {

// Splits at the first marker: "A\nTeknik ayrıntı: B" gives the reason "A" and the technical text
// "B". Without the marker the whole text is the reason and the technical part is empty.
void splitText(const QString& text, ChannelAttempt& a)
{
    static const QString marker = QStringLiteral("\nTeknik ayrıntı: ");
    const qsizetype at = text.indexOf(marker);
    a.reason = at < 0 ? text : text.left(at);
    a.technical = at < 0 ? QString() : text.mid(at + marker.size());
}

// The attempt as its answer came: no password in its texts, the time of the answer.
ChannelAttempt answered(ChannelAttempt a, const QString& password)
{
    // Done on the worker, before the attempt is posted, so the log and the record get the texts
    // already redacted.
    if (!password.isEmpty()) {
        a.reason = logging::redact(a.reason, password);
        a.technical = logging::redact(a.technical, password);
    }
    a.at = QDateTime::currentDateTime();
    return a;
}

// Stands in for the send when the id was negative. If the run had already stopped, execute drops
// this attempt; if the recorder itself refused it, it is logged and passed to RunRecorder::answer
// as a failure.
ChannelAttempt notRecorded(ChannelAttempt a)
{
    a.accepted = false;
    a.kind = FailureKind::NotRecorded;
    a.reason = QStringLiteral("İleti gönderilmedi: gönderim önceden ne veritabanına ne yerel günlüğe kaydedilebildi. "
                              "Veritabanı bağlantısını ve günlük dosyasının klasörünü kontrol edip tekrar deneyiniz.");
    a.at = QDateTime::currentDateTime();
    return a;
}

} // namespace

// Refusals and standard exceptions both come back as an attempt that was not accepted. An
// exception leaving here would keep work() from posting Done, and execute waits for that.
ChannelAttempt SendSms(const SendAccounts& accounts, const SmsWork& work, const QList<CarriedLine>& lines)
{
    const sms::Account& account = accounts.sms;
    const sms::GatewaySettings& gateway = accounts.gateway;
    ChannelAttempt a;
    a.channel = Channel::Sms;
    a.recipients = {smsRecipient(work.gsm)};
    a.lines = lines;
    try {
        sms::SmsResult reply;
        a.accepted = sms::SendOrderSms(account, work.gsm, work.text, gateway, &reply);
        a.code = reply.result_code.specified() ? reply.result_code->trimmed() : QString();
        if (!a.accepted) {
            const TransportFailure f = sms::refusalFailure(reply);
            a.kind = f.kind;
            a.reason = f.cause;
            a.technical = f.detail;
        }
    } catch (const sms::SmsError& e) {
        a.kind = e.failureKind();
        // The message of these two kinds goes whole into the technical text under a general
        // reason; the other kinds carry a readable reason of their own, which splitText separates.
        if (e.kind() == sms::SmsError::Kind::Fault || e.kind() == sms::SmsError::Kind::NotSoap) {
            a.reason =
                QStringLiteral("SMS servisi isteği işleyemedi: hata bildirdi ya da anlaşılamayan bir yanıt verdi. "
                               "Daha sonra tekrar deneyiniz; sorun sürerse SMS servis sağlayıcınıza teknik "
                               "ayrıntıyla başvurunuz.");
            a.technical = e.message();
        } else {
            splitText(e.message(), a);
        }
    } catch (const std::exception& e) {
        a.kind = FailureKind::Other;
        a.reason = QStringLiteral("SMS gönderilemedi.");
        a.technical = QString::fromLocal8Bit(e.what());
    }
    return answered(std::move(a), account.password);
}

ChannelAttempt SendMail(const SendAccounts& accounts, const MailWork& work, const QList<CarriedLine>& lines)
{
    const SmtpAccount& account = accounts.mail;
    const SmtpOptions& options = accounts.smtp;
    const QString& pdfFolder = accounts.pdfFolder;
    ChannelAttempt a;
    a.channel = Channel::Mail;
    a.recipients = mailRecipients(work.mail, work.mail2);
    a.lines = lines;
    // Checked before the PDF is made. DispatchRun::execute looks for this kind when it tells the
    // observer that the mail settings are missing.
    if (account.host.isEmpty()) {
        a.kind = FailureKind::SettingsMissing;
        a.reason = SupplierMail::settingsMissingText();
        a.at = QDateTime::currentDateTime();
        return a;
    }
    try {
        const QString folder = pdfFolder.isEmpty() ? mailPdfFolder() : pdfFolder;
        const QString path = NewMailPdfPath(folder);
        // Removes the PDF on every way out of the try block, also when rendering or sending
        // raises. It is declared before the QFile, so it is destroyed after it and the file is
        // closed by then.
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{path};
        renderMailReport(work.rows, path, QDate::currentDate(), work.page, work.changes);
        QFile pdf(path);
        if (!pdf.open(QIODevice::ReadOnly))
            throw MailReportError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), pdf.errorString()));
        const QByteArray bytes = pdf.readAll();
        pdf.close();
        const MailMessage message =
            buildSupplierMessage(account.user, work.mail, work.mail2, QFileInfo(path).fileName(), bytes);
        const SmtpResult result = sendSmtpMail(account, options, message);
        a.accepted = result.ok;
        if (result.ok) {
            for (const QByteArray& h : message.headers) {
                // The prefix is 12 characters long, so mid(12) leaves the bare id, which becomes
                // the attempt's code.
                if (h.startsWith("Message-ID: "))
                    a.code = QString::fromLatin1(h.mid(12));
            }
        } else {
            a.kind = result.failure.kind;
            a.reason = result.failure.cause;
            a.technical = result.failure.detail;
        }
    } catch (const MailReportError& e) {
        a.kind = FailureKind::PdfFailed;
        a.reason = QStringLiteral("Sipariş listesi (PDF) yazılamadı. Geçici klasörün yazılabildiğini kontrol ediniz.");
        a.technical = e.message();
    } catch (const std::exception& e) {
        a.kind = FailureKind::Other;
        a.reason = QStringLiteral("E-posta gönderilemedi.");
        a.technical = QString::fromLocal8Bit(e.what());
    }
    return answered(std::move(a), account.password);
}

// The promise can be set only once; dropping it afterwards makes further calls harmless, which the
// error path in execute relies on.
void SendEvent::answerAhead(qlonglong recordId)
{
    if (!recorded)
        return;
    recorded->set_value(recordId);
    recorded.reset();
}

SendingPool::SendingPool(SendAccounts accounts, const QList<SupplierJob>& jobs, const QList<int>& toSend, int parallel)
    : m_accounts(std::move(accounts)), m_jobs(jobs), m_toSend(toSend)
{
    // Never more threads than jobs: a parallel of 4 with 2 jobs gives 2, and at least one thread
    // is kept.
    m_pool.setMaxThreadCount(std::max(1, std::min<int>(parallel, int(m_toSend.size()))));
    // The threads live as long as the run: each keeps its libcurl handle
    // (CurlSession::forThisThread) for every message it sends.
    m_pool.setExpiryTimeout(-1);
    for (int job : m_toSend) {
        m_pool.start([this, job] {
            {
                // The check and the entry in m_started share one lock, so stopStarting sees a job
                // either as started or as never to start. Tasks may run before the constructor
                // returns.
                std::lock_guard lock(m_mutex);
                if (m_stopped)
                    return;
                m_started << job;
            }
            work(job);
        });
    }
}

SendingPool::~SendingPool()
{
    std::deque<SendEvent> left;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_closing = true;
        left.swap(m_events);
    }
    // Must come before waitForDone: a worker waiting for its record would otherwise never finish.
    // A message already on the wire is waited for.
    for (SendEvent& event : left)
        event.answerAhead(-1);
    m_pool.waitForDone();
}

// Returns the jobs no worker has begun; those already begun run on to their Done. Once the pool is
// stopped the list is empty, so a second call reports no job again.
QList<int> SendingPool::stopStarting()
{
    std::lock_guard lock(m_mutex);
    QList<int> never;
    if (!m_stopped) {
        for (int job : m_toSend) {
            if (!m_started.contains(job))
                never << job;
        }
    }
    m_stopped = true;
    return never;
}

std::optional<SendEvent> SendingPool::next(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers events posted before the wait and wakeups without an event; an empty
    // result means the time ran out.
    if (!m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_events.empty(); }))
        return std::nullopt;
    SendEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

void SendingPool::post(SendEvent event)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_events.push_back(std::move(event));
            // The queued event owns the promise now. Leaving this copy without one makes the
            // answerAhead below do nothing, so -1 reaches only events that were not queued.
            event.recorded.reset();
        }
    }
    // Nobody reads any more: what was to be recorded ahead does not leave.
    event.answerAhead(-1);
    m_ready.notify_one();
}

qlonglong SendingPool::ahead(int job, const ChannelAttempt& planned)
{
    auto recorded = std::make_shared<std::promise<qlonglong>>();
    std::future<qlonglong> id = recorded->get_future();
    SendEvent event;
    event.type = SendEvent::Type::Ahead;
    event.job = job;
    event.attempt = planned;
    event.recorded = std::move(recorded);
    post(std::move(event));
    try {
        // Blocks this worker until the run's thread has recorded the attempt, so no message
        // overtakes its own record.
        return id.get();
    } catch (const std::future_error&) {
        return -1; // the event was dropped unanswered: the message does not leave
    }
}

void SendingPool::work(int j)
{
    const SupplierJob& job = m_jobs[j];
    const auto go = [&](Channel channel, const QList<CarriedLine>& lines, const std::function<ChannelAttempt()>& send) {
        ChannelAttempt planned;
        planned.channel = channel;
        planned.recipients = channel == Channel::Sms ? QStringList{smsRecipient(job.supplier.gsm)}
                                                     : mailRecipients(job.supplier.mail, job.supplier.mail2);
        planned.lines = lines;
        const qlonglong id = ahead(j, planned);
        SendEvent answer;
        answer.type = SendEvent::Type::Answer;
        answer.job = j;
        answer.attempt = id < 0 ? notRecorded(planned) : send();
        // An id of 57 stays 57; 0 (journal only) and -1 (not recorded) both become 0, meaning no
        // database row.
        answer.attempt.recordId = std::max<qlonglong>(0, id);
        // Read before the move, which may leave the attempt empty.
        const bool accepted = answer.attempt.accepted;
        post(std::move(answer));
        return accepted;
    };
    bool smsAccepted = false;
    if (job.sms)
        smsAccepted = go(Channel::Sms, job.smsLines, [&] { return SendSms(m_accounts, *job.sms, job.smsLines); });
    // With the flag set the mail is only the fallback: it goes when the SMS was refused, failed or
    // was never part of the job. Without the flag it goes in any case.
    if (job.mail && !(job.mailOnlyIfSmsRefused && smsAccepted))
        go(Channel::Mail, job.mailLines, [&] { return SendMail(m_accounts, *job.mail, job.mailLines); });
    // Posted last and also after failures; execute counts its remaining jobs down on it.
    SendEvent done;
    done.type = SendEvent::Type::Done;
    done.job = j;
    post(std::move(done));
}

} // namespace vt::dispatch
