#pragma once

#include "db/Connection.h"
#include "schema/Codes.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <functional>

namespace vt::orders {

// --- Cut-off time ------------------------------------------------------------

// True when an order saved at `serverTime` is too late: the cut-off is set and
// not later than the server's time of day (equal times are too late).
bool IsPastCutOff(const QTime& cutOff, const QTime& serverTime);

// Only standard users are bound by a set cut-off time.
bool CutOffApplies(codes::Role role, const QTime& cutOff);
// Whether the role is bound by a cut-off at all (one set or not).
bool BoundByCutOff(codes::Role role);

// The server's time of day; raises db::DbError when it cannot be read.
QTime ServerTimeOfDay(const db::Connection& connection);

// --- Order numbers -----------------------------------------------------------

// The proposed number: "<branch box text>-<user>-<n>", n being one more than the
// number of orders of the logged-in user's branch, fitted into SIPARISNO
// (masterdata::FitOrderNumber).
QString NextOrderNumber(const db::Connection& connection, int loginBranchId, const QString& branchText,
                        const QString& userName);

// Whether another order already carries `number` (the order `currentOrderId`
// itself is not counted when it is stored, i.e. 1 or more).
bool OrderNumberInUse(const db::Connection& connection, const QString& number, int currentOrderId);

// ID of the branch with this name; 0 when there is none.
int BranchIdByName(const db::Connection& connection, const QString& name);

// --- Lines -------------------------------------------------------------------

// A line as the order entry window holds it.
struct OrderLineDraft {
    QVariant productId; // URUNID (null for a line without product)
    double quantity = 0; // MIKTAR
    QVariant supplierId; // TED_ID
    bool sent = false; // DURUM
};

// A stored SIPHAR row of the order.
struct StoredLine {
    int id = 0;
    QVariant productId;
    double quantity = 0;
    QVariant supplierId;
    bool sent = false;
};

// What saving an edited order writes to its stored lines.
struct LinePlan {
    struct Update {
        int id = 0;
        double quantity = 0;
        bool clearSent = false;
    };
    QVector<Update> updates; // in the order of the stored lines first matched
    QVector<OrderLineDraft> inserts; // new rows, in line table order
    QVector<int> deletes; // IDs of stored lines whose product left the order
};

// Matches the screen lines to the stored lines by product: each screen line
// updates the first stored (or earlier inserted) line of its product, else
// becomes a new row; stored lines of products no longer in the order go.
// `resend` ("Evet" to "Bildirim") marks a sent line not sent when its quantity
// changed, so that its supplier is told of the change; unchanged lines stay sent.
LinePlan PlanLineWrites(const QVector<StoredLine>& stored, const QVector<OrderLineDraft>& screen, bool resend);

// --- Saving ------------------------------------------------------------------

struct OrderDraft {
    int id = -1; // CurrentOrderId: below 1 for an order never stored
    QString number; // SIPARISNO
    QDateTime date; // TARIH
    QString branchName; // the branch box's text
    QString note; // NOTLAR
    QString savedBy; // KAYDEDEN: the logged-in user
    QVector<OrderLineDraft> lines;
    // KAYITANAHTARI: made once for a new order by the window and sent with
    // every attempt to store it, so that a save repeated after its answer was
    // lost finds the order it stored instead of storing it twice.
    QString saveKey;
};

// The statements that write a save's lines, `rows` lines in one statement
// (at most lineRowsPerStatement): new lines (:SIPARISID, then :U<n>, :M<n>,
// :T<n>, :D<n> per row), new quantities by ID (:I<n>, :M<n>; with
// `clearSent` the lines are marked not sent too), lines deleted by ID (:I<n>).
inline constexpr int lineRowsPerStatement = 100;
QString InsertLinesSql(int rows);
QString UpdateLinesSql(int rows, bool clearSent);
QString DeleteLinesSql(int rows);

// A new save key (a random UUID without braces).
QString NewSaveKey();

enum class ResendAnswer { Yes, No, Cancel };

enum class SaveStatus {
    Saved, // header and lines written
    CutOffPassed, // too late for a standard user; nothing written
    NoLines, // nothing to save; nothing written
    NumberInUse, // another order has the number; nothing written
    Cancelled, // resend question cancelled: only the header was rewritten
};

struct SaveResult {
    SaveStatus status = SaveStatus::NoLines;
    int orderId = -1; // the stored order's ID after Saved (and Cancelled)
    // Saved: the order was found stored already under its save key (an
    // earlier attempt reached the server, its answer did not come back).
    bool foundStored = false;
};

// Adds the save key column (and its index) to a database made before it
// existed, on any of the three databases; nothing when it is there (the
// connection's column cache answers). Raises db::DbError when the database
// refuses (saves then go without a key).
void EnsureSaveKeyColumn(const db::Connection& connection);
// Whether SIPARIS has the save key column (known to the connection).
bool HasSaveKeyColumn(const db::Connection& connection);

// The ID of the order stored under `saveKey`; -1 when there is none. Raises
// db::DbError.
int OrderIdBySaveKey(const db::Connection& connection, const QString& saveKey);

// Saves an order: cut-off check for a standard user (`cutOff` as the business
// context has it just now, see BoundByCutOff), then the number check with the
// header and its lines in one write transaction (a new order is inserted, a
// stored one updated line by line). `askResend` is asked, before anything is
// written and outside the transaction, when an edited order holds lines already
// sent. Raises db::DbError; a failed save leaves the database as it was.
SaveResult StoreOrder(const db::Connection& connection, const OrderDraft& order, codes::Role role, const QTime& cutOff,
                      const std::function<ResendAnswer()>& askResend);

// The cause told when a save could not get the write lock within the wait
// (the order stays on screen); the technical text follows it in the box. On a
// shared server the save has waited once per attempt.
QString SaveBusyCause(const SqlDialect& dialect);

} // namespace vt::orders
