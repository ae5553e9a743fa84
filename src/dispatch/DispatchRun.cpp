#include "dispatch/DispatchRun.h"

#include "db/Logging.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchJournal.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierLines.h"
#include "dispatch/SupplierMail.h"
#include "output/QuantityText.h"
#include "schema/Codes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace vt::dispatch {

namespace {
const QString sep = QStringLiteral(" - ");
const QString crlf = QStringLiteral("\r\n");

} // namespace

// The day's statements select the day by a half-open range on SIPARIS.TARIH
// (:GUN, :ERTESI; see BindDay), which its index serves, and reach the lines and
// suppliers from the day's orders. The last ORDER BY term (the row's ID) only
// fixes the order of rows that tie on every earlier term.
QString SipListSql(const SqlDialect& dialect)
{
    // SAAT repeats TARIH so that the grid can show the time in a column of its own.
    return QStringLiteral("SELECT *, (SELECT SUBE FROM SUBELER WHERE ID=SUBEID) AS SUBE, TARIH AS SAAT "
                          "FROM SIPARIS WHERE TARIH>=:GUN AND TARIH<:ERTESI ORDER BY %1 ASC, TARIH DESC, "
                          "ISLENDI ASC, ID ASC")
        .arg(dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=SUBEID)")));
}

QString SipHarSql()
{
    return QStringLiteral(
        "select *, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM URUNLER "
        "WHERE ID=URUNID) AS BIRIM, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, "
        "(SELECT YONTEM FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM FROM SIPHAR WHERE SIPARISID=:ID");
}

QString TedListSql(const SqlDialect& dialect)
{
    return QStringLiteral("SELECT H.TED_ID, T.UNVAN, T.GSM, T.MAIL, T.MAIL2, T.YONTEM FROM SIPARIS S "
                          "INNER JOIN SIPHAR H ON H.SIPARISID=S.ID LEFT JOIN TEDARIKCI T ON T.ID=H.TED_ID "
                          "WHERE S.TARIH>=:GUN AND S.TARIH<:ERTESI GROUP BY H.TED_ID,T.UNVAN,T.GSM,T.MAIL,"
                          "T.MAIL2,T.YONTEM ORDER BY %1, H.TED_ID")
        .arg(dialect.textOrder(QStringLiteral("T.UNVAN")));
}

// The CROSS JOIN (an inner join by its WHERE) keeps SQLite on the day's orders
// first, and the unary plus keeps it off the supplier index for the lines (it
// reaches them by SIPARISID): left to itself it walks every line of the
// supplier, of every year, through that index.
QString TedHarSql(const SqlDialect& dialect, LinesOf linesOf)
{
    // Lines without a supplier (TED_ID -1 or NULL, or a supplier deleted since)
    // answer to TED_ID -1 in the window's form.
    const QString supplier = linesOf == LinesOf::SupplierOrNone
                                 ? QStringLiteral("COALESCE((SELECT T.ID FROM TEDARIKCI T WHERE T.ID=H.TED_ID),-1)")
                                 : QStringLiteral("+H.TED_ID");
    return QStringLiteral(
               "select H.*, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM "
               "URUNLER WHERE ID=URUNID) AS BIRIM, (SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID) AS "
               "DEPARTMAN, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, (SELECT YONTEM "
               "FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM, (SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID) "
               "AS SUBESI, S.SIPARISNO AS SIPARISNO, %1 AS TARIH FROM SIPARIS S CROSS JOIN SIPHAR H "
               "WHERE H.SIPARISID=S.ID AND S.TARIH>=:GUN AND S.TARIH<:ERTESI AND %5=:TED_ID "
               "ORDER BY %2 ASC,%3 ASC, %4 ASC, H.ID ASC")
        .arg(dialect.dayOf(QStringLiteral("S.TARIH")),
             dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID)")),
             dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE ID=URUNID)")), supplier);
}

void BindDay(db::Query& query, const QDate& day)
{
    const SqlDialect& dialect = query.connection().dialect();
    query.setParam(QStringLiteral("GUN"), dialect.dayStart(day));
    query.setParam(QStringLiteral("ERTESI"), dialect.dayStart(day.addDays(1)));
}

// The run reads the day's lines once for all its suppliers (TedHarSql per
// supplier would cost a statement each).
QString DayLinesSql(const SqlDialect& dialect)
{
    return QStringLiteral(
               "SELECT H.ID, H.SIPARISID, H.URUNID, H.MIKTAR, H.TED_ID, H.DURUM, (SELECT T.ID FROM TEDARIKCI T "
               "WHERE T.ID=H.TED_ID) AS TEDARIKCI_ID, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, "
               "(SELECT BIRIM FROM URUNLER WHERE ID=URUNID) AS BIRIM, (SELECT SUBE FROM SUBELER WHERE "
               "ID=S.SUBEID) AS SUBESI FROM SIPARIS S CROSS JOIN SIPHAR H WHERE H.SIPARISID=S.ID AND "
               "S.TARIH>=:GUN AND S.TARIH<:ERTESI ORDER BY H.TED_ID ASC, %1 ASC, %2 ASC, %3 ASC, H.ID ASC")
        .arg(dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID)")),
             dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE ID=URUNID)")));
}

Supplier Supplier::fromCurrentRow(const db::RowSet& tedList)
{
    Supplier s;
    s.id = tedList.integer(QStringLiteral("TED_ID"));
    s.unvan = tedList.text(QStringLiteral("UNVAN"));
    s.gsm = tedList.text(QStringLiteral("GSM"));
    s.mail = tedList.text(QStringLiteral("MAIL"));
    s.mail2 = tedList.text(QStringLiteral("MAIL2"));
    s.yontem = tedList.text(QStringLiteral("YONTEM"));
    return s;
}

OrderSmsText BuildOrderSms(const QString& dayText, const db::RowSet& tedHar, bool onlyUnsent)
{
    QStringList lines{dayText + QStringLiteral(" TARIHLI SIPARISLER")};
    for (const SupplierLine& line : SupplierLines(tedHar, onlyUnsent)) {
        const QString header = line.subesi + QStringLiteral(" SUBESI:");
        const bool listed = std::any_of(lines.cbegin(), lines.cend(), [&](const QString& taken) {
            return taken.compare(header, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            lines << header;
        lines << line.urunadi + QLatin1Char(' ') + output::SupplierQuantityText(line.miktar) + QLatin1Char(' ') + line.birim;
    }
    OrderSmsText result;
    result.lineCount = int(lines.size());
    for (const QString& line : std::as_const(lines))
        result.text += line + crlf;
    return result;
}

void MarkLinesSent(const db::Connection& connection, const db::RowSet& tedHar)
{
    const int idField = tedHar.fieldIndex(QStringLiteral("ID"));
    const int orderField = tedHar.fieldIndex(QStringLiteral("SIPARISID"));
    if (idField < 0 || orderField < 0)
        throw db::DbError(QStringLiteral("Sipariş satırlarında ID veya SIPARISID alanı yok."));
    connection.inTransaction([&] {
        db::Query markLine(connection, QStringLiteral("UPDATE SIPHAR SET DURUM=1,ILETIM_TARIHI=%1 WHERE ID=:ID")
                                           .arg(connection.dialect().now()));
        db::Query unsent(connection, QStringLiteral("SELECT DURUM FROM SIPHAR WHERE DURUM=0 AND SIPARISID=:ID"));
        db::Query markOrder(connection, QStringLiteral("UPDATE SIPARIS SET ISLENDI=1 WHERE ID=:ID"));
        for (int r = 0; r < tedHar.recordCount(); ++r) {
            const qlonglong id = tedHar.valueAt(r, idField).toLongLong();
            const qlonglong orderId = tedHar.valueAt(r, orderField).toLongLong();
            markLine.setParam(QStringLiteral("ID"), id);
            markLine.execute();
            unsent.close();
            unsent.setParam(QStringLiteral("ID"), orderId);
            unsent.open();
            if (unsent.isEmpty()) {
                markOrder.setParam(QStringLiteral("ID"), orderId);
                markOrder.execute();
            }
        }
        unsent.close();
    });
}

void DeleteOrder(const db::Connection& connection, qlonglong orderId)
{
    connection.inTransaction([&] {
        db::Query lines(connection, QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID=:ID"));
        lines.setParam(QStringLiteral("ID"), orderId);
        lines.execute();
        db::Query header(connection, QStringLiteral("DELETE FROM SIPARIS WHERE ID=:ID"));
        header.setParam(QStringLiteral("ID"), orderId);
        header.execute();
    });
}

void DeleteOrderLine(const db::Connection& connection, qlonglong lineId)
{
    db::Query line(connection, QStringLiteral("DELETE FROM SIPHAR WHERE ID=:ID"));
    line.setParam(QStringLiteral("ID"), lineId);
    line.execute();
}

RunSettings RunSettings::fromLocal()
{
    RunSettings s;
    s.gateway = sms::GatewaySettings::fromLocal(LocalSettings::current());
    s.smtp = SmtpOptions::fromLocalSettings();
    s.journalPath = defaultJournalPath();
    return s;
}

RunOptions RunOptions::resendFailed(const RunSummary& summary)
{
    RunOptions o;
    o.resend = true;
    o.user = summary.user;
    for (const SupplierOutcome& s : summary.suppliers) {
        if (s.anyFailed())
            o.suppliers << s.supplierId;
    }
    return o;
}

QString defaultJournalPath()
{
    return QFileInfo(LocalSettings::current().path()).absolutePath() + QStringLiteral("/iletim-gunlugu.jsonl");
}

namespace {

const QString dryRunReason = QStringLiteral("Deneme: gönderilmedi");

struct DayLine {
    CarriedLine carried;
    bool sent = false;
};

// A supplier's lines as the SMS text and the mail table read them.
void fillLineTable(db::MemTable& table, const QList<DayLine>& lines)
{
    if (table.fieldCount() == 0)
        table.setFieldNames({QStringLiteral("SUBESI"), QStringLiteral("URUNADI"), QStringLiteral("MIKTAR"),
                             QStringLiteral("BIRIM"), QStringLiteral("DURUM")});
    table.close();
    table.open();
    for (const DayLine& l : lines) {
        table.append();
        table.setValue(QStringLiteral("SUBESI"), l.carried.branch);
        table.setValue(QStringLiteral("URUNADI"), l.carried.product);
        table.setValue(QStringLiteral("MIKTAR"), l.carried.quantity);
        table.setValue(QStringLiteral("BIRIM"), l.carried.unit);
        table.setValue(QStringLiteral("DURUM"), l.sent);
        table.post();
    }
}

QList<CarriedLine> carriedOf(const QList<DayLine>& lines, bool onlyUnsent)
{
    QList<CarriedLine> out;
    for (const DayLine& l : lines) {
        if (!onlyUnsent || !l.sent)
            out << l.carried;
    }
    return out;
}

QStringList mailRecipients(const Supplier& s)
{
    QStringList to{s.mail.trimmed()};
    if (!s.mail2.trimmed().isEmpty())
        to << s.mail2.trimmed();
    return to;
}

void splitText(const QString& text, ChannelAttempt& a)
{
    static const QString marker = QStringLiteral("\nTeknik ayrıntı: ");
    const qsizetype at = text.indexOf(marker);
    a.reason = at < 0 ? text : text.left(at);
    a.technical = at < 0 ? QString() : text.mid(at + marker.size());
}

// The work of one channel, done off the run's thread: nothing here touches the
// database or the observer.
struct SmsWork {
    QString text;
    QString gsm;
};
struct MailWork {
    QVector<MailReportRow> rows;
    QString mail, mail2;
};

// The attempt as its answer came: no password in its texts, the time of the answer.
ChannelAttempt answered(ChannelAttempt a, const QString& password)
{
    if (!password.isEmpty()) {
        a.reason = logging::redact(a.reason, password);
        a.technical = logging::redact(a.technical, password);
    }
    a.at = QDateTime::currentDateTime();
    return a;
}

ChannelAttempt sendSms(const sms::Account& account, const sms::GatewaySettings& gateway, const SmsWork& work,
                       const QList<CarriedLine>& lines)
{
    ChannelAttempt a;
    a.channel = Channel::Sms;
    a.recipients = {QStringLiteral("90") + work.gsm};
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
        if (e.kind() == sms::SmsError::Kind::Fault || e.kind() == sms::SmsError::Kind::NotSoap) {
            a.reason = QStringLiteral("SMS servisi isteği işleyemedi: hata bildirdi ya da anlaşılamayan bir yanıt verdi. "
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

ChannelAttempt sendMail(const SmtpAccount& account, const SmtpOptions& options, const QString& pdfFolder,
                        const MailWork& work, const QList<CarriedLine>& lines)
{
    ChannelAttempt a;
    a.channel = Channel::Mail;
    a.recipients = mailRecipients(Supplier{0, {}, {}, work.mail, work.mail2, {}});
    a.lines = lines;
    if (account.host.isEmpty()) {
        a.kind = FailureKind::SettingsMissing;
        a.reason = SupplierMail::settingsMissingText();
        a.at = QDateTime::currentDateTime();
        return a;
    }
    try {
        const QString folder = pdfFolder.isEmpty() ? mailPdfFolder() : pdfFolder;
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{path};
        renderMailReport(work.rows, path);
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

void logAttempt(const Supplier& supplier, const ChannelAttempt& a)
{
    const QString& title = supplier.unvan;
    const QString to = a.channel == Channel::Sms ? supplier.gsm : a.recipients.join(QStringLiteral(", "));
    const QString what = a.channel == Channel::Sms ? QStringLiteral("SMS") : QStringLiteral("E-posta");
    if (a.accepted) {
        qCInfo(lcDispatch, "%s kabul edildi: %s (%s)", qUtf8Printable(what), qUtf8Printable(title), qUtf8Printable(to));
    } else {
        const QString why = TransportFailure{a.reason, a.technical}.text();
        qCWarning(lcDispatch, "%s gönderilemedi: %s (%s): %s", qUtf8Printable(what), qUtf8Printable(title),
                  qUtf8Printable(to), qUtf8Printable(why));
    }
}

// What the run's workers tell the run's thread, which alone touches the
// database: an attempt about to leave (recorded ahead; the worker waits for
// the answer), an attempt's answer, and a job that is done.
struct RunEvent {
    enum class Type { Ahead, Answer, Done };
    Type type = Type::Done;
    int job = 0;
    ChannelAttempt attempt;
    // Ahead: the ILETIM.ID written, 0 when it went to the local journal, -1
    // when neither took it (the message must not go).
    std::promise<qlonglong>* recorded = nullptr;
};

class RunEvents {
public:
    void post(RunEvent event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_ready.notify_one();
    }
    std::optional<RunEvent> take(int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_events.empty(); }))
            return std::nullopt;
        RunEvent event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<RunEvent> m_events;
};

// A bounded set of worker threads over a fixed list of jobs.
class JobPool {
public:
    JobPool(QList<int> jobs, int limit, std::function<void(int job)> work)
        : m_jobs(std::move(jobs)), m_work(std::move(work))
    {
        const int count = std::max(1, std::min<int>(limit, int(m_jobs.size())));
        for (int i = 0; i < count && !m_jobs.isEmpty(); ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~JobPool() { join(); }
    void join()
    {
        stopStarting();
        for (std::thread& t : m_threads) {
            if (t.joinable())
                t.join();
        }
    }
    // No job starts any more; gives those that never started.
    QList<int> stopStarting()
    {
        std::lock_guard lock(m_mutex);
        const QList<int> never = m_jobs.mid(m_next);
        m_next = m_jobs.size();
        return never;
    }

private:
    void run()
    {
        for (;;) {
            int job;
            {
                std::lock_guard lock(m_mutex);
                if (m_next >= m_jobs.size())
                    return;
                job = m_jobs[m_next++];
            }
            m_work(job);
        }
    }

    QList<int> m_jobs;
    std::function<void(int)> m_work;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    qsizetype m_next = 0;
};

QString stoppedNote()
{
    return QStringLiteral("Gönderilmedi: işaretler ne veritabanına ne yerel günlüğe yazılabildiği için gönderim "
                          "durduruldu.");
}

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

// One supplier's work in a run.
struct DispatchRun::Job {
    int outcome = 0; // index into the summary's suppliers
    Supplier supplier;
    std::optional<SmsWork> sms;
    std::optional<MailWork> mail;
    QList<CarriedLine> smsLines, mailLines;
    // A batch run's "Tümü": the e-mail goes only when the SMS was not accepted.
    bool mailOnlyIfSmsRefused = false;
};

struct DispatchRun::Prepared {
    QList<Job> jobs;
};

DispatchRun::DispatchRun(const db::Connection& connection, const QDate& day, const QString& dayText,
                         RunSettings settings)
    : m_connection(connection), m_day(day), m_dayText(dayText), m_settings(std::move(settings)),
      m_tedHar(std::make_unique<db::Query>(connection, TedHarSql(connection.dialect())))
{
    PrepareMailTable(m_dxMail);
}

DispatchRun::~DispatchRun() = default;

void DispatchRun::readSmsAccount()
{
    m_smsAccount.username = m_settings.business.sms.user;
    m_smsAccount.password = m_settings.business.sms.password;
    logging::addSecret(m_smsAccount.password);
}

void DispatchRun::ReadLines(int supplierId)
{
    m_tedHar->close();
    BindDay(*m_tedHar, m_day);
    m_tedHar->setParam(QStringLiteral("TED_ID"), supplierId);
    m_tedHar->open();
}

QString DispatchRun::journalFile(const RunOptions& options) const
{
    if (!options.journalPath.isEmpty())
        return options.journalPath;
    return m_settings.journalPath.isEmpty() ? defaultJournalPath() : m_settings.journalPath;
}

DispatchRun::Prepared DispatchRun::prepare(const RunOptions& options, bool onlyUnsent, RunSummary& summary,
                                           RunClaims* claims, const Supplier* single)
{
    Prepared prepared;

    // The suppliers first, claimed before their lines are read: a line read
    // before the claim may have been sent by another run meanwhile.
    QList<Supplier> suppliers;
    if (single) {
        suppliers << *single;
    } else {
        db::Query tedList(m_connection, TedListSql(m_connection.dialect()));
        BindDay(tedList, m_day);
        tedList.open();
        for (bool more = tedList.first(); more; more = tedList.next()) {
            const Supplier s = Supplier::fromCurrentRow(tedList);
            if (!options.suppliers.isEmpty() && !options.suppliers.contains(s.id))
                continue;
            suppliers << s;
        }
    }
    QList<int> ids;
    for (const Supplier& s : std::as_const(suppliers)) {
        if (s.id > 0)
            ids << s.id;
    }
    const QHash<int, ClaimHolder> heldElsewhere =
        claims ? claims->claim(ids) : LiveClaims(m_connection, m_day, ids);

    QSet<qlonglong> journaled;
    if (options.dryRun) {
        // What the journal holds has gone already: a dry run lists it as sent.
        for (qlonglong id : DispatchJournal(journalFile(options)).acceptedLineIds(m_connection))
            journaled.insert(id);
    }

    db::Query lines(m_connection, DayLinesSql(m_connection.dialect()));
    BindDay(lines, m_day);
    lines.open();
    QHash<int, QList<DayLine>> bySupplier;
    const int fId = lines.fieldIndex(QStringLiteral("ID")), fOrder = lines.fieldIndex(QStringLiteral("SIPARISID")),
              fProduct = lines.fieldIndex(QStringLiteral("URUNID")), fQty = lines.fieldIndex(QStringLiteral("MIKTAR")),
              fTed = lines.fieldIndex(QStringLiteral("TED_ID")), fSent = lines.fieldIndex(QStringLiteral("DURUM")),
              fKnown = lines.fieldIndex(QStringLiteral("TEDARIKCI_ID")),
              fName = lines.fieldIndex(QStringLiteral("URUNADI")), fUnit = lines.fieldIndex(QStringLiteral("BIRIM")),
              fBranch = lines.fieldIndex(QStringLiteral("SUBESI"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        if (lines.valueAt(r, fKnown).isNull()) {
            ++summary.linesWithoutSupplier;
            continue;
        }
        DayLine l;
        l.carried.lineId = lines.valueAt(r, fId).toLongLong();
        l.carried.orderId = lines.valueAt(r, fOrder).toLongLong();
        // A NULL product or quantity is carried (and compared when marking) as 0.
        l.carried.productId = lines.valueAt(r, fProduct).toInt();
        l.carried.quantity = lines.valueAt(r, fQty).toDouble();
        l.carried.product = lines.valueAt(r, fName).toString();
        l.carried.unit = lines.valueAt(r, fUnit).toString();
        l.carried.branch = lines.valueAt(r, fBranch).toString();
        l.sent = lines.valueAt(r, fSent).toBool() || journaled.contains(l.carried.lineId);
        bySupplier[lines.valueAt(r, fTed).toInt()] << l;
    }
    lines.close();

    // Messages of earlier runs whose answer never came: their suppliers wait
    // for the user's decision (or the run's own, resendUnknown).
    QHash<int, QList<ChannelAttempt>> unknown;
    for (const UnknownAttempt& u : UnknownAttempts(m_connection, m_day)) {
        if (heldElsewhere.contains(u.supplierId))
            continue; // the run holding it may still get its answer
        if (options.resendUnknown && !options.dryRun) {
            ResolveUnknown(m_connection, u.attempt.recordId, UnknownDecision::Resend, options.user);
            continue;
        }
        unknown[u.supplierId] << u.attempt;
    }

    db::MemTable table;
    for (const Supplier& s : std::as_const(suppliers)) {
        if (!single && !bySupplier.contains(s.id))
            continue; // lines without a supplier, counted above
        SupplierOutcome outcome;
        outcome.supplierId = s.id;
        outcome.title = s.unvan;
        outcome.method = s.yontem;
        Job job;
        job.outcome = int(summary.suppliers.size());
        job.supplier = s;
        if (const auto holder = heldElsewhere.constFind(s.id); holder != heldElsewhere.cend()) {
            outcome.claimedBy = holder->text();
            summary.suppliers << outcome;
            prepared.jobs << job;
            continue;
        }
        if (unknown.contains(s.id)) {
            outcome.unknown = unknown.value(s.id);
            // Say what each carried, by name, from the day's lines.
            for (ChannelAttempt& a : outcome.unknown) {
                for (CarriedLine& l : a.lines) {
                    for (const DayLine& d : bySupplier.value(s.id)) {
                        if (d.carried.lineId == l.lineId) {
                            l.product = d.carried.product;
                            l.unit = d.carried.unit;
                            l.branch = d.carried.branch;
                        }
                    }
                }
            }
            summary.suppliers << outcome;
            prepared.jobs << job;
            if (claims)
                claims->release(s.id);
            continue;
        }
        const QList<DayLine> own = bySupplier.value(s.id);
        const bool smsWay = s.yontem == codes::methodSms || s.yontem == codes::methodBoth;
        const bool mailWay = s.yontem == codes::methodMail || s.yontem == codes::methodBoth;
        fillLineTable(table, own);
        // The single run sends by each channel even when the day has no line
        // for the supplier (the SMS is then its first line alone).
        if (smsWay) {
            const OrderSmsText text = BuildOrderSms(m_dayText, table, onlyUnsent);
            if (text.lineCount > 1 || single) {
                job.sms = SmsWork{text.text, s.gsm};
                job.smsLines = carriedOf(own, onlyUnsent);
            }
        }
        if (mailWay) {
            FillMailTable(table, onlyUnsent, m_dxMail);
            if (!m_dxMail.isEmpty() || single) {
                job.mail = MailWork{mailReportRows(m_dxMail), s.mail, s.mail2};
                job.mailLines = carriedOf(own, onlyUnsent);
            }
        }
        job.mailOnlyIfSmsRefused = onlyUnsent && s.yontem == codes::methodBoth;
        if (!smsWay && !mailWay && !carriedOf(own, onlyUnsent).isEmpty()) {
            outcome.note = QStringLiteral("Gönderim yöntemi tanımsız (\"%1\"): satırlar gönderilmedi. Tedarikçi "
                                          "kartında yöntemi Sms, Mail ya da Tümü olarak seçiniz.")
                               .arg(s.yontem);
        }
        if (claims && !job.sms && !job.mail)
            claims->release(s.id);
        summary.suppliers << outcome;
        prepared.jobs << job;
    }
    return prepared;
}

bool DispatchRun::writeOutcome(SupplierOutcome& outcome, const QList<ChannelAttempt>& attempts,
                               const RunOptions& options, const QString& user, RunSummary& summary)
{
    QList<ChannelAttempt> written;
    QList<CarriedLine> changed;
    int marked = 0;
    const auto body = [&] {
        written = attempts;
        changed.clear();
        marked = MarkAndRecord(m_connection, written, changed, m_runId, m_day, user, outcome.supplierId, outcome.title);
    };
    // Once the database has refused a supplier's marks after every try, the
    // later results of the run go straight to the journal.
    const int tries = m_marksFailing ? 0 : std::max(1, options.markAttempts);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        try {
            m_connection.inTransaction(body);
            outcome.attempts << written;
            outcome.changedInFlight << changed;
            outcome.linesMarked += marked;
            return true;
        } catch (const db::DbError& e) {
            QString problem = e.cause().isEmpty() ? e.message()
                                                  : e.cause() + QStringLiteral(" (") + e.message() + QLatin1Char(')');
            if (problem.trimmed().isEmpty())
                problem = QStringLiteral("Veritabanı işaretleri yazmadı; sürücü bir neden bildirmedi.");
            summary.recordProblem = problem;
            qCWarning(lcDispatch, "İşaretler yazılamadı (%d. deneme): %s: %s", attempt, qUtf8Printable(outcome.title),
                      qUtf8Printable(problem));
            if (attempt < tries)
                QThread::msleep(ulong(std::max(0, options.markRetryPauseMs)));
        } catch (const std::exception& e) {
            summary.recordProblem = QStringLiteral("İşaretler yazılamadı: %1").arg(QString::fromLocal8Bit(e.what()));
            break;
        }
    }
    m_marksFailing = true;
    if (summary.recordProblem.isEmpty())
        summary.recordProblem = QStringLiteral("Veritabanı işaretleri yazmadı.");
    return false;
}

qlonglong DispatchRun::recordAhead(const Job& job, const ChannelAttempt& attempt, const RunOptions& options,
                                   const QString& user, RunSummary& summary, QString* journalKey)
{
    if (!m_marksFailing) {
        try {
            qlonglong id = 0;
            m_connection.inTransaction([&] {
                id = WriteAhead(m_connection, m_runId, m_day, user, job.supplier.id, job.supplier.unvan, attempt);
            });
            if (id > 0)
                return id;
        } catch (const db::DbError& e) {
            m_marksFailing = true;
            summary.recordProblem = e.cause().isEmpty() ? e.message() : e.cause();
            qCWarning(lcDispatch, "Gönderim önceden kaydedilemedi: %s: %s", qUtf8Printable(job.supplier.unvan),
                      qUtf8Printable(e.message()));
        }
    }
    JournalEntry entry{m_runId, m_day, user, job.supplier.id, job.supplier.unvan, {attempt},
                       DispatchJournal::databaseOf(m_connection), JournalEntry::Type::Ahead, {}};
    QString error;
    if (DispatchJournal(journalFile(options)).append(entry, &error)) {
        *journalKey = entry.key;
        return 0;
    }
    qCCritical(lcDispatch, "Gönderim yerel günlüğe de kaydedilemedi: %s", qUtf8Printable(error));
    return -1;
}

bool DispatchRun::recordAnswer(const Job& job, const ChannelAttempt& attempt, const QString& aheadKey,
                               const RunOptions& options, const QString& user, RunSummary& summary)
{
    SupplierOutcome& outcome = summary.suppliers[job.outcome];
    const DispatchJournal journal(journalFile(options));
    JournalEntry entry{m_runId, m_day, user, outcome.supplierId, outcome.title, {attempt},
                       DispatchJournal::databaseOf(m_connection), JournalEntry::Type::Outcome, aheadKey};
    // An acceptance is kept locally before anything else is tried: a crash
    // from here on leaves it known.
    bool journaled = false;
    QString journalError;
    if (attempt.accepted || !aheadKey.isEmpty()) {
        journaled = journal.append(entry, &journalError);
        if (!journaled)
            qCCritical(lcDispatch, "Kabul yerel günlüğe yazılamadı: %s", qUtf8Printable(journalError));
    }
    if (writeOutcome(outcome, {attempt}, options, user, summary)) {
        if (journaled)
            journal.markWritten(entry.key);
        return true;
    }
    if (!journaled)
        journaled = journal.append(entry, &journalError);
    outcome.attempts << attempt;
    if (!journaled) {
        qCCritical(lcDispatch, "Yerel günlüğe yazılamadı: %s", qUtf8Printable(journalError));
        summary.recordProblem = QStringLiteral("%1; yerel günlük de yazılamadı: %2").arg(summary.recordProblem, journalError);
        return false;
    }
    outcome.marksJournaled = outcome.marksJournaled || attempt.accepted;
    m_journaledSuppliers.insert(outcome.supplierId);
    return true;
}

void DispatchRun::applyJournal(const RunOptions& options, RunSummary& summary)
{
    DispatchJournal journal(journalFile(options));
    summary.journalLinesApplied += journal.apply(m_connection);
}

void DispatchRun::execute(Prepared& prepared, const RunOptions& options, RunSummary& summary, RunClaims* claims)
{
    if (m_observer.started)
        m_observer.started(int(prepared.jobs.size()));
    const sms::Account smsAccount = m_smsAccount;
    const sms::GatewaySettings gateway = m_settings.gateway;
    const SmtpAccount mailAccount = m_mailAccount;
    const SmtpOptions smtp = m_settings.smtp;
    const QString pdfFolder = m_settings.pdfFolder;
    if (pdfFolder.isEmpty() && !options.dryRun) {
        try {
            mailPdfFolder(); // made once here, not raced for by the workers
        } catch (const MailReportError&) {
            // each mail says it
        }
    }

    QList<int> toSend;
    for (int j = 0; j < prepared.jobs.size(); ++j) {
        const Job& job = prepared.jobs[j];
        if (!job.sms && !job.mail)
            continue;
        if (options.dryRun) {
            QList<ChannelAttempt>& attempts = summary.suppliers[job.outcome].attempts;
            if (job.sms) {
                ChannelAttempt a;
                a.channel = Channel::Sms;
                a.recipients = {QStringLiteral("90") + job.supplier.gsm};
                a.reason = dryRunReason;
                a.lines = job.smsLines;
                attempts << a;
            }
            if (job.mail) {
                ChannelAttempt a;
                a.channel = Channel::Mail;
                a.recipients = mailRecipients(job.supplier);
                a.reason = job.sms && job.mailOnlyIfSmsRefused
                    ? dryRunReason + QStringLiteral(" (SMS kabul edilmezse e-posta ile gider)")
                    : dryRunReason;
                a.lines = job.mailLines;
                attempts << a;
            }
            continue;
        }
        toSend << j;
    }

    // Progress goes in title order: a supplier is told once it and every
    // supplier before it are done.
    QList<bool> done(prepared.jobs.size(), false);
    for (int j = 0; j < prepared.jobs.size(); ++j)
        done[j] = !toSend.contains(j);
    int told = 0;
    const auto tell = [&] {
        while (told < prepared.jobs.size() && done[told]) {
            const Job& job = prepared.jobs[told];
            if (m_observer.supplier)
                m_observer.supplier(job.supplier.unvan + sep + job.supplier.yontem);
            for (const ChannelAttempt& a : summary.suppliers[job.outcome].attempts) {
                if (a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing && m_observer.mailSettingsMissing)
                    m_observer.mailSettingsMissing();
            }
            ++told;
            if (m_observer.advanced)
                m_observer.advanced(told);
        }
    };
    tell();
    if (toSend.isEmpty())
        return;

    RunEvents events;
    const QString user = summary.user;
    const QList<Job>& jobs = prepared.jobs;
    // A worker: each channel is recorded ahead (waiting for the run's thread),
    // then sent, and its answer handed back at once.
    const auto work = [&events, &jobs, smsAccount, gateway, mailAccount, smtp, pdfFolder](int j) {
        const Job& job = jobs[j];
        const auto ahead = [&](const ChannelAttempt& planned) {
            std::promise<qlonglong> recorded;
            std::future<qlonglong> id = recorded.get_future();
            events.post({RunEvent::Type::Ahead, j, planned, &recorded});
            return id.get();
        };
        const auto go = [&](Channel channel, const QList<CarriedLine>& lines, const std::function<ChannelAttempt()>& send) {
            ChannelAttempt planned;
            planned.channel = channel;
            planned.recipients = channel == Channel::Sms ? QStringList{QStringLiteral("90") + job.supplier.gsm}
                                                         : mailRecipients(job.supplier);
            planned.lines = lines;
            const qlonglong id = ahead(planned);
            ChannelAttempt answer = id < 0 ? notRecorded(planned) : send();
            answer.recordId = std::max<qlonglong>(0, id);
            events.post({RunEvent::Type::Answer, j, answer, nullptr});
            return answer.accepted;
        };
        bool smsAccepted = false;
        if (job.sms) {
            smsAccepted = go(Channel::Sms, job.smsLines,
                             [&] { return sendSms(smsAccount, gateway, *job.sms, job.smsLines); });
        }
        if (job.mail && !(job.mailOnlyIfSmsRefused && smsAccepted)) {
            go(Channel::Mail, job.mailLines,
               [&] { return sendMail(mailAccount, smtp, pdfFolder, *job.mail, job.mailLines); });
        }
        events.post({RunEvent::Type::Done, j, {}, nullptr});
    };

    QHash<QPair<int, int>, QString> aheadKeys; // (job, channel) of attempts journaled ahead
    std::exception_ptr error;
    bool stopped = false;
    int remaining = int(toSend.size());
    const int renewEveryMs = claims ? std::max(1000, claims->seconds() * 1000 / 3) : 60000;
    QElapsedTimer sinceRenewal;
    sinceRenewal.start();
    {
        JobPool pool(toSend, std::max(1, options.parallel), work);
        while (remaining > 0) {
            std::optional<RunEvent> event = events.take(renewEveryMs);
            if (claims && sinceRenewal.elapsed() >= renewEveryMs) {
                claims->renew();
                sinceRenewal.restart();
            }
            if (!event)
                continue;
            const Job& job = prepared.jobs[event->job];
            const QPair<int, int> channelKey{event->job, int(event->attempt.channel)};
            // Every event is answered, whatever goes wrong on this thread: a
            // worker waits for its ahead record, and a message on the wire has
            // gone; the first error is raised once all are in.
            try {
                switch (event->type) {
                case RunEvent::Type::Ahead: {
                    qlonglong id = -1;
                    if (stopped) {
                        SupplierOutcome& never = summary.suppliers[job.outcome];
                        never.stopped = true;
                        never.note = stoppedNote();
                    } else {
                        QString key;
                        id = recordAhead(job, event->attempt, options, user, summary, &key);
                        if (!key.isEmpty())
                            aheadKeys.insert(channelKey, key);
                    }
                    event->recorded->set_value(id);
                    event->recorded = nullptr;
                    break;
                }
                case RunEvent::Type::Answer:
                    if (summary.suppliers[job.outcome].stopped)
                        break; // never left
                    logAttempt(job.supplier, event->attempt);
                    if (!recordAnswer(job, event->attempt, aheadKeys.take(channelKey), options, user, summary)) {
                        // Neither the database nor the journal keeps what goes: nothing more starts.
                        stopped = true;
                        for (int j : pool.stopStarting()) {
                            SupplierOutcome& never = summary.suppliers[prepared.jobs[j].outcome];
                            never.stopped = true;
                            never.note = stoppedNote();
                            done[j] = true;
                            --remaining;
                        }
                    }
                    break;
                case RunEvent::Type::Done:
                    done[event->job] = true;
                    --remaining;
                    if (claims && !m_journaledSuppliers.contains(job.supplier.id))
                        claims->release(job.supplier.id);
                    if (!error)
                        tell();
                    break;
                }
            } catch (...) {
                if (event->recorded)
                    event->recorded->set_value(-1);
                if (!error)
                    error = std::current_exception();
            }
        }
    }
    if (error)
        std::rethrow_exception(error);
}

void DispatchRun::startRun(const RunOptions& options, RunSummary& summary)
{
    m_marksFailing = false;
    m_journaledSuppliers.clear();
    m_runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    summary.day = m_day;
    summary.dryRun = options.dryRun;
    summary.user = options.user;
    summary.started = QDateTime::currentDateTime();
    EnsureRecordTables(m_connection);
    if (!options.dryRun) {
        RemoveLeftoverMailFolders();
        applyJournal(options, summary);
    }
}

void DispatchRun::endRun(const RunOptions& options, RunSummary& summary)
{
    if (!options.dryRun)
        DispatchJournal(journalFile(options)).compact();
    summary.finished = QDateTime::currentDateTime();
}

RunSummary DispatchRun::Batch(const RunOptions& options)
{
    RunSummary summary;
    summary.kind = options.resend ? RunSummary::Kind::Resend : RunSummary::Kind::Batch;
    startRun(options, summary);
    readSmsAccount();
    m_mailAccount = SupplierMail::accountOf(m_settings.business);
    std::optional<RunClaims> claims;
    if (!options.dryRun)
        claims.emplace(m_connection, m_day, m_runId, options.user, options.claimSeconds);
    Prepared prepared = prepare(options, true, summary, claims ? &*claims : nullptr);
    execute(prepared, options, summary, claims ? &*claims : nullptr);
    claims.reset();
    endRun(options, summary);
    return summary;
}

RunSummary DispatchRun::Single(const Supplier& supplier, const RunOptions& options)
{
    RunSummary summary;
    summary.kind = RunSummary::Kind::Single;
    const bool sms = supplier.yontem == codes::methodSms || supplier.yontem == codes::methodBoth;
    const bool mail = supplier.yontem == codes::methodMail || supplier.yontem == codes::methodBoth;
    if (!sms && !mail) {
        summary.day = m_day;
        summary.dryRun = options.dryRun;
        summary.user = options.user;
        summary.started = QDateTime::currentDateTime();
        SupplierOutcome outcome;
        outcome.supplierId = supplier.id;
        outcome.title = supplier.unvan;
        outcome.method = supplier.yontem;
        summary.suppliers << outcome;
        summary.finished = QDateTime::currentDateTime();
        return summary;
    }
    startRun(options, summary);
    readSmsAccount();
    m_mailAccount = SupplierMail::accountOf(m_settings.business);
    std::optional<RunClaims> claims;
    if (!options.dryRun)
        claims.emplace(m_connection, m_day, m_runId, options.user, options.claimSeconds);
    RunOptions one = options;
    one.suppliers = {supplier.id};
    one.parallel = 1;
    // Each channel after the other, the lines read afresh before each, so that
    // a quantity changed in the meantime goes out as changed. The observer
    // hears of one supplier: started and named before the first channel,
    // advanced after the last.
    const RunObserver observer = m_observer;
    struct Restore {
        DispatchRun* run;
        RunObserver observer;
        ~Restore() { run->m_observer = observer; }
    } restore{this, observer};
    SupplierOutcome total;
    total.supplierId = supplier.id;
    total.title = supplier.unvan;
    total.method = supplier.yontem;
    for (const bool smsStep : {true, false}) {
        if ((smsStep && !sms) || (!smsStep && !mail))
            continue;
        const bool first = smsStep || !sms;
        const bool last = !smsStep || !mail;
        m_observer = observer;
        if (!first) {
            m_observer.started = {};
            m_observer.supplier = {};
        }
        if (!last)
            m_observer.advanced = {};
        RunSummary part = summary;
        part.suppliers.clear();
        part.linesWithoutSupplier = 0;
        // The supplier as the caller knows it (its list row), its lines read afresh.
        Prepared p = prepare(one, false, part, claims ? &*claims : nullptr, &supplier);
        Job& job = p.jobs.first();
        job.mailOnlyIfSmsRefused = false;
        if (smsStep)
            job.mail.reset();
        else
            job.sms.reset();
        execute(p, one, part, claims ? &*claims : nullptr);
        const SupplierOutcome& o = part.suppliers.first();
        total.attempts << o.attempts;
        total.changedInFlight << o.changedInFlight;
        total.linesMarked += o.linesMarked;
        total.marksJournaled = total.marksJournaled || o.marksJournaled;
        total.unknown = o.unknown;
        total.claimedBy = o.claimedBy;
        summary.linesWithoutSupplier = part.linesWithoutSupplier;
        if (!part.recordProblem.isEmpty())
            summary.recordProblem = part.recordProblem;
        if (!o.unknown.isEmpty() || !o.claimedBy.isEmpty())
            break;
        if (smsStep && options.stopAfterSmsCallError && o.attempts.value(0).smsCallFailed())
            break;
    }
    // Both channels carry every line: a line counts once.
    QSet<qlonglong> marked;
    for (const ChannelAttempt& a : std::as_const(total.attempts)) {
        for (const CarriedLine& l : a.lines) {
            if (l.marked)
                marked.insert(l.lineId);
        }
    }
    total.linesMarked = int(marked.size());
    summary.suppliers = {total};
    claims.reset();
    endRun(options, summary);
    return summary;
}

QStringList NotNotifiedOf(const RunSummary& summary, QList<SupplierFailure>* failures)
{
    QStringList notNotified;
    for (const SupplierOutcome& s : summary.suppliers) {
        bool listed = false;
        for (const ChannelAttempt& a : s.attempts) {
            if (!a.failed())
                continue;
            if (!listed)
                notNotified << s.title;
            listed = true;
            // The missing mail settings have been told in a box of their own.
            if (failures && !(a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing))
                failures->push_back({s.title, TransportFailure{a.reason, a.technical}.text()});
        }
    }
    return notNotified;
}

void ThrowIfSmsCallFailed(const RunSummary& summary)
{
    for (const ChannelAttempt& a : summary.suppliers.value(0).attempts) {
        if (a.smsCallFailed())
            throw sms::SmsError(sms::SmsError::Kind::Transport, TransportFailure{a.reason, a.technical}.text(), a.kind);
    }
}

SingleOutcome SingleOutcomeOf(const RunSummary& summary, const QString& method)
{
    using Method = SingleOutcome::Method;
    SingleOutcome outcome;
    outcome.method = method == codes::methodSms    ? Method::Sms
                     : method == codes::methodMail ? Method::Mail
                     : method == codes::methodBoth ? Method::Both
                                                   : Method::None;
    for (const ChannelAttempt& a : summary.suppliers.value(0).attempts) {
        const bool settingsTold = a.channel == Channel::Mail && a.kind == FailureKind::SettingsMissing;
        const QString why = a.accepted || settingsTold ? QString() : TransportFailure{a.reason, a.technical}.text();
        if (a.channel == Channel::Sms) {
            outcome.smsSent = a.accepted;
            outcome.smsFailure = why;
        } else {
            outcome.mailSent = a.accepted;
            outcome.mailFailure = why;
        }
    }
    return outcome;
}

QStringList DispatchRun::RunBatch()
{
    RunOptions options;
    options.user = m_user;
    m_failures.clear();
    return NotNotifiedOf(Batch(options), &m_failures);
}

SingleOutcome DispatchRun::RunSingle(const Supplier& supplier)
{
    const QStringList methods{codes::methodSms, codes::methodMail, codes::methodBoth};
    if (!methods.contains(supplier.yontem))
        return SingleOutcomeOf({}, supplier.yontem);
    RunOptions options;
    options.user = m_user;
    // A failed gateway call ends the run and goes to the caller as the
    // gateway's error; the attempt is in the record all the same.
    options.stopAfterSmsCallError = true;
    const RunSummary summary = Single(supplier, options);
    ThrowIfSmsCallFailed(summary);
    return SingleOutcomeOf(summary, supplier.yontem);
}

} // namespace vt::dispatch
