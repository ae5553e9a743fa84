#include "dispatch/DispatchRun.h"

#include "db/Logging.h"

#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierLines.h"
#include "dispatch/SupplierMail.h"
#include "schema/Codes.h"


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
QString TedHarSql(const SqlDialect& dialect)
{
    return QStringLiteral(
               "select H.*, (SELECT ADI FROM URUNLER WHERE ID=URUNID) AS URUNADI, (SELECT BIRIM FROM "
               "URUNLER WHERE ID=URUNID) AS BIRIM, (SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID) AS "
               "DEPARTMAN, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI, (SELECT YONTEM "
               "FROM TEDARIKCI WHERE ID=TED_ID) AS YONTEM, (SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID) "
               "AS SUBESI, S.SIPARISNO AS SIPARISNO, %1 AS TARIH FROM SIPARIS S CROSS JOIN SIPHAR H "
               "WHERE H.SIPARISID=S.ID AND S.TARIH>=:GUN AND S.TARIH<:ERTESI AND +H.TED_ID=:TED_ID "
               "ORDER BY %2 ASC,%3 ASC, %4 ASC, H.ID ASC")
        .arg(dialect.dayOf(QStringLiteral("S.TARIH")),
             dialect.textOrder(QStringLiteral("(SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID)")),
             dialect.textOrder(QStringLiteral("(SELECT DEPARTMAN FROM URUNLER WHERE ID=URUNID)")),
             dialect.textOrder(QStringLiteral("(SELECT ADI FROM URUNLER WHERE ID=URUNID)")));
}

void BindDay(db::Query& query, const QDate& day)
{
    const SqlDialect& dialect = query.connection().dialect();
    query.setParam(QStringLiteral("GUN"), dialect.dayStart(day));
    query.setParam(QStringLiteral("ERTESI"), dialect.dayStart(day.addDays(1)));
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
        lines << line.urunadi + QLatin1Char(' ') + quantityText(line.miktar) + QLatin1Char(' ') + line.birim;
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
    return s;
}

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
    db::Query Ayar(m_connection, QStringLiteral("SELECT SMSUSER, SMSPASS FROM AYARLAR"));
    Ayar.open();
    m_smsAccount.username = Ayar.text(QStringLiteral("SMSUSER"));
    m_smsAccount.password = Ayar.text(QStringLiteral("SMSPASS"));
    logging::addSecret(m_smsAccount.password);
}

void DispatchRun::ReadLines(int supplierId)
{
    m_tedHar->close();
    BindDay(*m_tedHar, m_day);
    m_tedHar->setParam(QStringLiteral("TED_ID"), supplierId);
    m_tedHar->open();
}

bool DispatchRun::SendOrderSms(const Supplier& supplier, const QString& text, QString* why)
{
    sms::SmsResult reply;
    const bool accepted = sms::SendOrderSms(m_smsAccount, supplier.gsm, text, m_settings.gateway, &reply);
    QString reason;
    if (!accepted) {
        reason = sms::refusalText(reply);
        if (!m_smsAccount.password.isEmpty())
            reason.replace(m_smsAccount.password, QStringLiteral("***"));
        if (why)
            *why = reason;
        qCWarning(lcDispatch, "SMS gönderilemedi: %s (%s): %s", qUtf8Printable(supplier.unvan),
                  qUtf8Printable(supplier.gsm), qUtf8Printable(reason));
    } else {
        qCInfo(lcDispatch, "SMS kabul edildi: %s (%s)", qUtf8Printable(supplier.unvan), qUtf8Printable(supplier.gsm));
    }
    return accepted;
}

bool DispatchRun::FillMail(bool onlyUnsent)
{
    FillMailTable(*m_tedHar, onlyUnsent, m_dxMail);
    return !m_dxMail.isEmpty();
}

bool DispatchRun::SendSupplierMail(const Supplier& supplier, QString* why)
{
    dispatch::SupplierMail mailer(m_connection, m_dxMail, m_settings.smtp);
    mailer.setSettingsMissingNotice(m_observer.mailSettingsMissing);
    if (!m_settings.pdfFolder.isEmpty())
        mailer.setPdfFolder(m_settings.pdfFolder);
    const bool sent = mailer.SendSupplierMail(supplier.mail, supplier.mail2);
    if (!sent && why)
        *why = mailer.failureText();
    const QString recipients = supplier.mail2.trimmed().isEmpty() ? supplier.mail : supplier.mail + QStringLiteral(", ") + supplier.mail2;
    if (sent)
        qCInfo(lcDispatch, "E-posta kabul edildi: %s (%s)", qUtf8Printable(supplier.unvan), qUtf8Printable(recipients));
    else
        qCWarning(lcDispatch, "E-posta gönderilemedi: %s (%s): %s", qUtf8Printable(supplier.unvan),
                  qUtf8Printable(recipients), qUtf8Printable(mailer.failureText()));
    return sent;
}

QStringList DispatchRun::RunBatch()
{
    readSmsAccount();
    db::Query TedList(m_connection, TedListSql(m_connection.dialect()));
    BindDay(TedList, m_day);
    TedList.open();
    // The supplier list is read once; each supplier's lines are re-read before use.
    QList<Supplier> suppliers;
    for (bool more = TedList.first(); more; more = TedList.next())
        suppliers << Supplier::fromCurrentRow(TedList);
    TedList.close();

    QStringList notNotified;
    m_failures.clear();
    auto noteFailure = [&](const QString& unvan, bool once, const QString& why) {
        if (!once || !notNotified.contains(unvan))
            notNotified << unvan;
        if (!why.isEmpty())
            m_failures.push_back({unvan, why});
    };
    // The SMS step; `once` lists a supplier only when it is not listed yet.
    auto smsStep = [&](const Supplier& s, bool once) {
        ReadLines(s.id);
        const OrderSmsText sms = BuildOrderSms(m_dayText, *m_tedHar, true);
        if (sms.lineCount <= 1)
            return;
        QString why;
        if (SendOrderSms(s, sms.text, &why))
            MarkLinesSent(m_connection, *m_tedHar);
        else
            noteFailure(s.unvan, once, why);
    };
    auto mailStep = [&](const Supplier& s, bool once) {
        ReadLines(s.id);
        if (!FillMail(true))
            return;
        QString why;
        if (SendSupplierMail(s, &why))
            MarkLinesSent(m_connection, *m_tedHar);
        else
            noteFailure(s.unvan, once, why);
    };

    if (m_observer.started)
        m_observer.started(int(suppliers.size()));
    int position = 0;
    for (const Supplier& s : std::as_const(suppliers)) {
        if (m_observer.supplier)
            m_observer.supplier(s.unvan + sep + s.yontem);
        if (s.yontem == codes::methodSms) {
            smsStep(s, false);
        } else if (s.yontem == codes::methodMail) {
            mailStep(s, false);
        } else if (s.yontem == codes::methodBoth) {
            smsStep(s, true);
            // Re-read inside: lines an accepted SMS marked read as sent and are not mailed.
            mailStep(s, true);
        }
        if (m_observer.advanced)
            m_observer.advanced(++position);
    }
    return notNotified;
}

SingleOutcome DispatchRun::RunSingle(const Supplier& supplier)
{
    using Method = SingleOutcome::Method;
    SingleOutcome outcome;
    if (supplier.yontem == codes::methodSms)
        outcome.method = Method::Sms;
    else if (supplier.yontem == codes::methodMail)
        outcome.method = Method::Mail;
    else if (supplier.yontem == codes::methodBoth)
        outcome.method = Method::Both;
    else
        return outcome;

    readSmsAccount();
    if (m_observer.started)
        m_observer.started(1);
    if (m_observer.supplier)
        m_observer.supplier(supplier.unvan + sep + supplier.yontem);

    if (outcome.method == Method::Sms || outcome.method == Method::Both) {
        ReadLines(supplier.id);
        outcome.smsSent =
            SendOrderSms(supplier, BuildOrderSms(m_dayText, *m_tedHar, false).text, &outcome.smsFailure);
        if (outcome.smsSent)
            MarkLinesSent(m_connection, *m_tedHar);
    }
    if (outcome.method == Method::Mail || outcome.method == Method::Both) {
        // Read afresh so that a quantity changed since the view was opened goes out as changed.
        ReadLines(supplier.id);
        FillMail(false);
        outcome.mailSent = SendSupplierMail(supplier, &outcome.mailFailure);
        if (outcome.mailSent)
            MarkLinesSent(m_connection, *m_tedHar);
    }
    if (m_observer.advanced)
        m_observer.advanced(1);
    return outcome;
}

} // namespace vt::dispatch
