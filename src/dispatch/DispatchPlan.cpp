/*
 * Turns a day's orders into one job per supplier, holding the SMS text and mail rows that a later
 * step can send without a database. PlanDispatch lists and claims the suppliers, reads the day's
 * lines grouped by TED_ID and the day's notices, then sets aside suppliers that are held elsewhere
 * or have a message of unknown outcome. For the rest it splits new lines from changes, narrows
 * both for a retry, and fills a shared table from which each channel's content is built. Jobs and
 * outcomes are appended in step, since a job refers to its outcome by index in the summary.
 */
#include "dispatch/DispatchPlan.h"

#include "db/MemTable.h"
#include "db/Query.h"
#include "dispatch/ChangeNotices.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchViews.h"
#include "dispatch/SupplierLines.h"
#include "dispatch/SupplierMail.h"
#include "output/QuantityText.h"
#include "schema/Codes.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vt::dispatch {

namespace {
const QString crlf = QStringLiteral("\r\n");
const QString dryRunReason = QStringLiteral("Deneme: gönderilmedi");

// One line of the day with its sent flag. The flag starts from DURUM or the request's alsoSent,
// and a retry clears it on its own copies, so it may differ from the database.
struct DayLine {
    CarriedLine carried;
    bool sent = false;
};

// A supplier's lines as the SMS text and the mail table read them.
void fillLineTable(db::MemTable& table, const QList<DayLine>& lines)
{
    // One table serves supplier after supplier, so the fields are named on the first fill only.
    if (table.fieldCount() == 0)
        table.setFieldNames({QStringLiteral("SUBESI"), QStringLiteral("URUNADI"), QStringLiteral("MIKTAR"),
                             QStringLiteral("BIRIM"), QStringLiteral("DURUM")});
    // Reopened before each fill: rows of the previous supplier must not end up in this one's
    // message.
    table.close();
    table.open();
    for (const DayLine& l : lines) {
        table.append();
        table.setValue(QStringLiteral("SUBESI"), l.carried.branch);
        table.setValue(QStringLiteral("URUNADI"), l.carried.product);
        table.setValue(QStringLiteral("MIKTAR"), l.carried.quantity);
        table.setValue(QStringLiteral("BIRIM"), l.carried.unit);
        // DURUM here is the plan's flag, not the column as read, so the text builders skip the
        // same lines as carriedOf does.
        table.setValue(QStringLiteral("DURUM"), l.sent);
        table.post();
    }
}

// Has to filter as the message builders do with `onlyUnsent`: the result is kept as the list of
// lines the message carried.
QList<CarriedLine> carriedOf(const QList<DayLine>& lines, bool onlyUnsent)
{
    QList<CarriedLine> out;
    for (const DayLine& l : lines) {
        if (!onlyUnsent || !l.sent)
            out << l.carried;
    }
    return out;
}

// The suppliers the plan is for, in title order; after them those whose only
// news of the day are cancellations (their lines are gone from the day).
QList<Supplier> suppliersOf(const db::Connection& connection, const QDate& day, const PlanRequest& request)
{
    // The caller's row is taken as it is, without a query; `request.suppliers` plays no part here.
    if (request.single)
        return {*request.single};
    QList<Supplier> suppliers;
    QSet<int> listed;
    db::Query tedList(connection, TedListSql(connection.dialect()));
    BindDay(tedList, day);
    tedList.open();
    for (bool more = tedList.first(); more; more = tedList.next()) {
        const Supplier s = Supplier::fromCurrentRow(tedList);
        // Noted before the filter, so the set covers the whole day's list and the second loop adds
        // only suppliers that have no row in it.
        listed.insert(s.id);
        if (!request.suppliers.isEmpty() && !request.suppliers.contains(s.id))
            continue;
        suppliers << s;
    }
    tedList.close();
    // ID is renamed to TED_ID so that Supplier::fromCurrentRow can read a card like a row of the
    // supplier list.
    db::Query card(connection,
                   QStringLiteral("SELECT ID AS TED_ID, UNVAN, GSM, MAIL, MAIL2, YONTEM FROM TEDARIKCI WHERE ID=:ID"));
    for (int id : SuppliersWithCancellations(connection, day)) {
        // With a request for 7 and 9, cancellations for 5, 7 and 9, and 7 already listed, only 9
        // is looked up.
        if (listed.contains(id) || (!request.suppliers.isEmpty() && !request.suppliers.contains(id)))
            continue;
        card.close();
        card.setParam(QStringLiteral("ID"), id);
        card.open();
        // A supplier whose card no longer exists is left out of the plan.
        if (!card.isEmpty())
            suppliers << Supplier::fromCurrentRow(card);
    }
    return suppliers;
}

// A supplier's lines split for a message: the new (or, for the single run,
// every) lines, and the changes of lines it has at another quantity.
struct SplitLines {
    QList<DayLine> main;
    QList<CarriedLine> changes;
};

// Only unsent lines can become changes; a sent line stays in `main` whatever its quantity. An
// unsent line told as 10 and now 12 goes to `changes` with `before` 10 and quantity 12; told as 10
// and still 10, it stays in `main`.
SplitLines splitLines(const QList<DayLine>& own, const DayNotices& notices, const QList<CarriedLine>& cancellations)
{
    SplitLines out;
    for (const DayLine& l : own) {
        // A line the supplier has at this very quantity is not a change (the
        // order window marks a line brought back to it sent again).
        if (!l.sent && notices.changed(l.carried.lineId, l.carried.quantity)) {
            CarriedLine c = l.carried;
            c.change = true;
            c.before = notices.told.value(c.lineId);
            out.changes << c;
        } else {
            out.main << l;
        }
    }
    // Cancelled lines have no row among the day's lines, so they come ready made from the notices
    // and follow the quantity changes.
    out.changes << cancellations;
    return out;
}

// The day's lines by TED_ID; the lines of no known supplier are only counted.
QHash<int, QList<DayLine>> dayLines(const db::Connection& connection, const QDate& day, const QSet<qlonglong>& alsoSent,
                                    RunSummary& summary)
{
    db::Query lines(connection, DayLinesSql(connection.dialect()));
    BindDay(lines, day);
    lines.open();
    QHash<int, QList<DayLine>> bySupplier;
    // Field positions are looked up once, outside the loop over all the day's rows.
    const int fId = lines.fieldIndex(QStringLiteral("ID")), fOrder = lines.fieldIndex(QStringLiteral("SIPARISID")),
              fProduct = lines.fieldIndex(QStringLiteral("URUNID")), fQty = lines.fieldIndex(QStringLiteral("MIKTAR")),
              fTed = lines.fieldIndex(QStringLiteral("TED_ID")), fSent = lines.fieldIndex(QStringLiteral("DURUM")),
              fKnown = lines.fieldIndex(QStringLiteral("TEDARIKCI_ID")),
              fName = lines.fieldIndex(QStringLiteral("URUNADI")), fUnit = lines.fieldIndex(QStringLiteral("BIRIM")),
              fBranch = lines.fieldIndex(QStringLiteral("SUBESI"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        if (lines.valueAt(r, fKnown).isNull()) {
            // Counted over the whole day, even when the request names only some suppliers.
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
        l.sent = lines.valueAt(r, fSent).toBool() || alsoSent.contains(l.carried.lineId);
        // Appending in row order keeps the query's sorting by branch, department and product
        // within each supplier.
        bySupplier[lines.valueAt(r, fTed).toInt()] << l;
    }
    lines.close();
    return bySupplier;
}

} // namespace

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

// The rows must arrive with each branch's lines together, as DayLinesSql orders them: a product
// line is added at the end, not looked up under its header.
OrderSmsText BuildOrderSms(const QString& dayText, const db::RowSet& tedHar, bool onlyUnsent)
{
    QStringList lines{dayText + QStringLiteral(" TARIHLI SIPARISLER")};
    for (const SupplierLine& line : SupplierLines(tedHar, onlyUnsent)) {
        const QString header = line.subesi + QStringLiteral(" SUBESI:");
        // Searches all lines taken so far, ignoring case, so "Merkez" followed by "MERKEZ" gets
        // one header.
        const bool listed = std::any_of(lines.cbegin(), lines.cend(), [&](const QString& taken) {
            return taken.compare(header, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            lines << header;
        lines << line.urunadi + QLatin1Char(' ') + output::SupplierQuantityText(line.miktar) + QLatin1Char(' ')
                + line.birim;
    }
    OrderSmsText result;
    // Counts the day's line and the headers too: one branch with two products gives 1 + 1 + 2 = 4,
    // and an order without lines gives 1.
    result.lineCount = int(lines.size());
    for (const QString& line : std::as_const(lines))
        result.text += line + crlf;
    return result;
}

// The run reads the day's lines once for all its suppliers (TedHarSql per
// supplier would cost a statement each).
QString DayLinesSql(const SqlDialect& dialect)
{
    // Names come from subselects rather than joins, so a line whose product, branch or supplier is
    // missing still returns, with NULL there. The day is a half-open range: an order at any time
    // from :GUN on counts, one at :ERTESI itself does not. H.ID comes last to fix the order of
    // otherwise equal lines.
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

// The number is joined as stored, with no trimming; an empty GSM yields "90" alone.
QString smsRecipient(const QString& gsm)
{
    return QStringLiteral("90") + gsm;
}

// The first address is listed even when blank, the second only when it has text, so the list holds
// one or two entries.
QStringList mailRecipients(const QString& mail, const QString& mail2)
{
    QStringList to{mail.trimmed()};
    if (!mail2.trimmed().isEmpty())
        to << mail2.trimmed();
    return to;
}

QList<SupplierJob> PlanDispatch(const db::Connection& connection, const QDate& day, const QString& dayText,
                                const PlanRequest& request, RunSummary& summary, RunClaims* claims)
{
    const bool single = request.single.has_value();
    const bool onlyUnsent = request.onlyUnsent;
    QList<SupplierJob> jobs;

    // The suppliers first, claimed before their lines are read.
    const QList<Supplier> suppliers = suppliersOf(connection, day, request);
    QList<int> ids;
    for (const Supplier& s : suppliers) {
        // Rows without a positive id stand for no supplier, so there is nothing to claim for them.
        if (s.id > 0)
            ids << s.id;
    }
    const QHash<int, ClaimHolder> heldElsewhere = claims ? claims->claim(ids) : LiveClaims(connection, day, ids);

    const QSet<qlonglong> alsoSent(request.alsoSent.cbegin(), request.alsoSent.cend());
    const QHash<int, QList<DayLine>> bySupplier = dayLines(connection, day, alsoSent, summary);
    const DayNotices notices = ReadDayNotices(connection, day);

    // Messages of earlier runs whose answer never came: their suppliers wait
    // for the user's decision (or the run's own, resendUnknown).
    QHash<int, QList<ChannelAttempt>> unknown;
    for (const UnknownAttempt& u : UnknownAttempts(connection, day)) {
        if (heldElsewhere.contains(u.supplierId))
            continue; // the run holding it may still get its answer
        // A resolved attempt is kept out of `unknown`, so its supplier is planned normally below.
        // A dry run must not write the decision and therefore still shows the supplier as waiting.
        if (request.resendUnknown && !request.dryRun) {
            ResolveUnknown(connection, u.attempt.recordId, UnknownDecision::Resend, request.user);
            continue;
        }
        unknown[u.supplierId] << u.attempt;
    }

    db::MemTable table;
    db::MemTable mailTable;
    PrepareMailTable(mailTable);
    for (const Supplier& s : suppliers) {
        if (!single && !bySupplier.contains(s.id) && !notices.cancellations.contains(s.id))
            continue; // lines without a supplier, counted above
        SupplierOutcome outcome;
        outcome.supplierId = s.id;
        outcome.title = s.unvan;
        outcome.method = s.yontem;
        SupplierJob job;
        // Taken before the outcome is appended: with 3 outcomes already in the summary this job
        // gets 3. Each path below that adds a job must add its outcome as well, or later indexes
        // would point at the wrong supplier.
        job.outcome = int(summary.suppliers.size());
        job.supplier = s;
        // The job is added without SMS or mail work, so sends() is false and the supplier appears
        // in the summary only.
        if (const auto holder = heldElsewhere.constFind(s.id); holder != heldElsewhere.cend()) {
            outcome.claimedBy = holder->text();
            summary.suppliers << outcome;
            jobs << job;
            continue;
        }
        if (unknown.contains(s.id)) {
            outcome.unknown = unknown.value(s.id);
            // Say what each carried, by name, from the day's lines.
            for (ChannelAttempt& a : outcome.unknown) {
                // A carried line that is no longer among the supplier's lines of the day keeps the
                // texts it came with.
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
            jobs << job;
            // Nothing goes to this supplier in this run, so its claim need not keep other runs
            // away.
            if (claims)
                claims->release(s.id);
            continue;
        }
        // Lines the supplier has at another quantity, and lines deleted after
        // they went, go as changes after the new ones.
        SplitLines split = splitLines(bySupplier.value(s.id), notices, notices.cancellations.value(s.id));
        QList<DayLine> own = split.main;
        // Any other method leaves both flags false, which leads to the note further down.
        bool smsWay = s.yontem == codes::methodSms || s.yontem == codes::methodBoth;
        bool mailWay = s.yontem == codes::methodMail || s.yontem == codes::methodBoth;
        if (const auto retry = request.retry.constFind(s.id); retry != request.retry.cend()) {
            // Again by the one channel that failed, with what its message carried.
            QList<DayLine> again;
            for (DayLine l : std::as_const(own)) {
                l.sent = false; // told by the other channel already: this one carries them all the same
                if (retry->lines.contains(l.carried.lineId))
                    again << l;
            }
            own = again;
            QList<CarriedLine> changesAgain;
            for (const CarriedLine& c : std::as_const(split.changes)) {
                if (retry->lines.contains(c.lineId))
                    changesAgain << c;
            }
            split.changes = changesAgain;
            // A retry can only take a channel away: the supplier's current method must still
            // include it.
            smsWay = smsWay && retry->channel == Channel::Sms;
            mailWay = mailWay && retry->channel == Channel::Mail;
        }
        // Built after the retry has narrowed both lists, and shared by both channels: new lines
        // first, then changes, as the messages place them.
        const QList<CarriedLine> carried = carriedOf(own, onlyUnsent) + split.changes;
        fillLineTable(table, own);
        // The single run sends by each channel even when the day has no line
        // for the supplier (the SMS is then its first line alone).
        if (smsWay) {
            OrderSmsText text = BuildOrderSms(dayText, table, onlyUnsent);
            for (const QString& line : ChangeSmsLines(split.changes)) {
                text.text += line + crlf;
                ++text.lineCount;
            }
            // The day's line alone counts 1, so a batch run sends only when an order or change
            // line was added; a single change line makes it 2.
            if (text.lineCount > 1 || single) {
                job.sms = SmsWork{text.text, s.gsm};
                job.smsLines = carried;
            }
        }
        if (mailWay) {
            FillMailTable(table, onlyUnsent, mailTable);
            // Changes alone are enough for an e-mail, even when the order table is empty.
            if (!mailTable.isEmpty() || !split.changes.isEmpty() || single) {
                job.mail = MailWork{mailReportRows(mailTable), s.mail, s.mail2, ChangeRows(split.changes)};
                job.mailLines = carried;
            }
        }
        // A retry is exempt because it has already settled on one channel: a mail retry has no SMS
        // whose refusal it could wait for.
        job.mailOnlyIfSmsRefused = onlyUnsent && s.yontem == codes::methodBoth && !request.retry.contains(s.id);
        // The note needs waiting lines: in a batch run, a supplier whose lines are all sent and
        // unchanged gets none.
        if (!smsWay && !mailWay && !carried.isEmpty()) {
            outcome.note = QStringLiteral("Gönderim yöntemi tanımsız (\"%1\"): satırlar gönderilmedi. Tedarikçi "
                                          "kartında yöntemi Sms, Mail ya da Tümü olarak seçiniz.")
                               .arg(s.yontem);
        }
        // Comes after both channels are decided, since sends() depends on the work they set.
        if (claims && !job.sends())
            claims->release(s.id);
        summary.suppliers << outcome;
        jobs << job;
    }
    return jobs;
}

// Uses the job's own line lists and the shared recipient helpers; a job without work, such as one
// held elsewhere, gives an empty list.
QList<ChannelAttempt> DryRunAttempts(const SupplierJob& job)
{
    QList<ChannelAttempt> attempts;
    if (job.sms) {
        ChannelAttempt a;
        a.channel = Channel::Sms;
        a.recipients = {smsRecipient(job.supplier.gsm)};
        a.reason = dryRunReason;
        a.lines = job.smsLines;
        attempts << a;
    }
    if (job.mail) {
        ChannelAttempt a;
        a.channel = Channel::Mail;
        a.recipients = mailRecipients(job.supplier.mail, job.supplier.mail2);
        // The condition is mentioned only when an SMS is planned too; otherwise the e-mail depends
        // on nothing and gets the plain reason.
        a.reason = job.sms && job.mailOnlyIfSmsRefused
            ? dryRunReason + QStringLiteral(" (SMS kabul edilmezse e-posta ile gider)")
            : dryRunReason;
        a.lines = job.mailLines;
        attempts << a;
    }
    return attempts;
}

} // namespace vt::dispatch
