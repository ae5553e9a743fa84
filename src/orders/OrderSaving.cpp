#include "orders/OrderSaving.h"

#include "orders/LineChanges.h"

#include "business/BusinessContext.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "db/Query.h"
#include "masterdata/TextRules.h"
#include "schema/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace vt::orders {

bool IsPastCutOff(const QTime& cutOff, const QTime& serverTime)
{
    return cutOff.isValid() && cutOff <= serverTime;
}

bool BoundByCutOff(codes::Role role)
{
    return role == codes::RoleStandard;
}

bool CutOffApplies(codes::Role role, const QTime& cutOff)
{
    return BoundByCutOff(role) && cutOff.isValid();
}

QTime ServerTimeOfDay(const db::Connection& connection)
{
    db::Query q(connection, connection.dialect().serverTimeStatement());
    q.open();
    const QTime t = q.isEmpty() ? QTime() : business::ReadTimeOfDay(q.valueAt(0, 0));
    if (!t.isValid())
        throw db::DbError(QStringLiteral("Sunucu saati okunamadı."));
    return t;
}

QString NextOrderNumber(const db::Connection& connection, int loginBranchId, const QString& branchText,
                        const QString& userName)
{
    db::Query q(connection, QStringLiteral("SELECT COUNT(ID) FROM SIPARIS WHERE SUBEID=:SUBEID"));
    q.setParam(QStringLiteral("SUBEID"), loginBranchId);
    q.open();
    const long long n = (q.isEmpty() ? 0 : q.valueAt(0, 0).toLongLong()) + 1;
    return masterdata::FitOrderNumber(branchText, userName, n);
}

bool OrderNumberInUse(const db::Connection& connection, const QString& number, int currentOrderId)
{
    QString sql = QStringLiteral("SELECT SIPARISNO FROM SIPARIS WHERE SIPARISNO=:SIPARISNO");
    if (currentOrderId >= 1)
        sql += QStringLiteral(" AND ID<>:ID");
    db::Query q(connection, sql);
    q.setParam(QStringLiteral("SIPARISNO"), number);
    if (currentOrderId >= 1)
        q.setParam(QStringLiteral("ID"), currentOrderId);
    q.open();
    return !q.isEmpty();
}

int BranchIdByName(const db::Connection& connection, const QString& name)
{
    db::Query q(connection, QStringLiteral("SELECT ID FROM SUBELER WHERE SUBE=:SUBE"));
    q.setParam(QStringLiteral("SUBE"), name);
    q.open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
}

namespace {

bool sameProduct(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

LinePlan PlanLineWrites(const QVector<StoredLine>& stored, const QVector<OrderLineDraft>& screen, bool resend)
{
    LinePlan plan;
    // Index of each stored line's pending update, -1 while untouched.
    QVector<int> updateOf(stored.size(), -1);
    for (const OrderLineDraft& line : screen) {
        bool found = false;
        for (int i = 0; i < stored.size() && !found; ++i) {
            if (!sameProduct(stored[i].productId, line.productId))
                continue;
            found = true;
            // Only a sent line whose quantity changed goes again (as a change).
            const bool clear = resend && stored[i].sent && line.quantity != stored[i].quantity;
            if (updateOf[i] < 0) {
                updateOf[i] = int(plan.updates.size());
                plan.updates.append({stored[i].id, line.quantity, clear});
            } else {
                plan.updates[updateOf[i]].quantity = line.quantity;
                plan.updates[updateOf[i]].clearSent = clear;
            }
        }
        // Lines inserted earlier in this pass are found again like stored ones.
        for (int i = 0; i < plan.inserts.size() && !found; ++i) {
            OrderLineDraft& inserted = plan.inserts[i];
            if (!sameProduct(inserted.productId, line.productId))
                continue;
            found = true;
            inserted.quantity = line.quantity;
            if (resend)
                inserted.sent = false;
        }
        if (!found)
            plan.inserts.append(line);
    }
    for (const StoredLine& s : stored) {
        bool kept = false;
        for (const OrderLineDraft& line : screen)
            kept = kept || sameProduct(s.productId, line.productId);
        if (!kept)
            plan.deletes.append(s.id);
    }
    return plan;
}

namespace {

struct Facts {
    bool numberTaken = false;
    int branchId = 0;
    int storedUnderKey = -1;
};

// What a save must know before it writes, in one statement: whether another
// order has the number, the branch's ID, and the order already stored under
// the save key by an earlier attempt.
Facts readFacts(const db::Connection& connection, const OrderDraft& order)
{
    QString sql = QStringLiteral("SELECT (SELECT COUNT(ID) FROM SIPARIS WHERE SIPARISNO=:SIPARISNO%1) AS NOKULLANIMDA, "
                                 "(SELECT MIN(ID) FROM SUBELER WHERE SUBE=:SUBE) AS SUBEID")
                      .arg(order.id >= 1 ? QStringLiteral(" AND ID<>:ID") : QString());
    const bool keyed = order.id < 1 && !order.saveKey.isEmpty() && HasSaveKeyColumn(connection);
    if (keyed)
        sql += QStringLiteral(", (SELECT MIN(ID) FROM SIPARIS WHERE KAYITANAHTARI=:KAYITANAHTARI) AS KAYITLI");
    db::Query q(connection, sql);
    q.setParam(QStringLiteral("SIPARISNO"), order.number);
    q.setParam(QStringLiteral("SUBE"), order.branchName);
    if (order.id >= 1)
        q.setParam(QStringLiteral("ID"), order.id);
    if (keyed)
        q.setParam(QStringLiteral("KAYITANAHTARI"), order.saveKey);
    q.open();
    Facts facts;
    if (q.isEmpty())
        return facts;
    facts.numberTaken = q.valueAt(0, 0).toLongLong() > 0;
    facts.branchId = q.valueAt(0, 1).isNull() ? 0 : q.valueAt(0, 1).toInt();
    if (keyed && !q.valueAt(0, 2).isNull())
        facts.storedUnderKey = q.valueAt(0, 2).toInt();
    return facts;
}

QHash<QString, QVariant> headerParams(const OrderDraft& order, int branchId)
{
    return {
        {QStringLiteral("SUBEID"), branchId},        {QStringLiteral("TARIH"), order.date},
        {QStringLiteral("NOTLAR"), order.note},      {QStringLiteral("SIPARISNO"), order.number},
        {QStringLiteral("KAYDEDEN"), order.savedBy},
    };
}

// New lines of one order, a hundred rows to a statement.
void insertLines(const db::Connection& connection, int orderId, const QVector<OrderLineDraft>& lines)
{
    for (qsizetype from = 0; from < lines.size(); from += lineRowsPerStatement) {
        const qsizetype to = qMin(lines.size(), from + lineRowsPerStatement);
        db::Query q(connection, InsertLinesSql(int(to - from)));
        q.setParam(QStringLiteral("SIPARISID"), orderId);
        for (qsizetype i = from; i < to; ++i) {
            const QString n = QString::number(i - from);
            q.setParam(QStringLiteral("U") + n, lines[i].productId);
            q.setParam(QStringLiteral("M") + n, lines[i].quantity);
            q.setParam(QStringLiteral("T") + n, lines[i].supplierId);
            q.setParam(QStringLiteral("D") + n, lines[i].sent);
        }
        q.execute();
    }
}

// New quantities of stored lines (and, with `clearSent`, not sent), a
// hundred lines to a statement.
void updateLines(const db::Connection& connection, const QVector<LinePlan::Update>& updates)
{
    // One statement serves lines that are all cleared or all kept.
    for (const bool clear : {false, true}) {
        QVector<LinePlan::Update> group;
        for (const LinePlan::Update& u : updates) {
            if (u.clearSent == clear)
                group.append(u);
        }
        for (qsizetype from = 0; from < group.size(); from += lineRowsPerStatement) {
            const qsizetype to = qMin(group.size(), from + lineRowsPerStatement);
            db::Query q(connection, UpdateLinesSql(int(to - from), clear));
            for (qsizetype i = from; i < to; ++i) {
                const QString n = QString::number(i - from);
                q.setParam(QStringLiteral("I") + n, group[i].id);
                q.setParam(QStringLiteral("M") + n, group[i].quantity);
            }
            q.execute();
        }
    }
}

void deleteLines(const db::Connection& connection, const QVector<int>& ids)
{
    for (qsizetype from = 0; from < ids.size(); from += lineRowsPerStatement) {
        const qsizetype to = qMin(ids.size(), from + lineRowsPerStatement);
        db::Query q(connection, DeleteLinesSql(int(to - from)));
        for (qsizetype i = from; i < to; ++i)
            q.setParam(QStringLiteral("I") + QString::number(i - from), ids[i]);
        q.execute();
    }
}

void updateHeader(const db::Connection& connection, const OrderDraft& order, int branchId)
{
    db::Query q(connection,
                QStringLiteral("UPDATE SIPARIS SET TARIH=:TARIH,NOTLAR=:NOTLAR,SUBEID=:SUBEID,"
                               "SIPARISNO=:SIPARISNO,KAYDEDEN=:KAYDEDEN WHERE ID=:ID"));
    const auto params = headerParams(order, branchId);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.setParam(QStringLiteral("ID"), order.id);
    q.execute();
}

QVector<StoredLine> storedLines(const db::Connection& connection, int orderId)
{
    db::Query q(connection,
                QStringLiteral("SELECT ID,URUNID,MIKTAR,TED_ID,DURUM FROM SIPHAR WHERE SIPARISID=:ID ORDER BY ID"));
    q.setParam(QStringLiteral("ID"), orderId);
    q.open();
    QVector<StoredLine> lines;
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setCurrentRow(row);
        lines.append({q.integer(QStringLiteral("ID")), q.value(QStringLiteral("URUNID")),
                      q.number(QStringLiteral("MIKTAR")), q.value(QStringLiteral("TED_ID")),
                      q.boolean(QStringLiteral("DURUM"))});
    }
    return lines;
}

} // namespace

bool HasSaveKeyColumn(const db::Connection& connection)
{
    return connection.tableColumns(QStringLiteral("SIPARIS")).contains(QStringLiteral("KAYITANAHTARI"));
}

void EnsureSaveKeyColumn(const db::Connection& connection)
{
    if (HasSaveKeyColumn(connection) || connection.tableColumns(QStringLiteral("SIPARIS")).isEmpty())
        return;
    connection.inTransaction([&] {
        // Another workstation may have added it meanwhile.
        connection.forgetColumns(QStringLiteral("SIPARIS"));
        if (HasSaveKeyColumn(connection))
            return;
        for (const QString& statement : schema::saveKeyStatements(connection.dialect().kind()))
            connection.execute(statement);
    });
    connection.forgetColumns(QStringLiteral("SIPARIS"));
}

// Put together per row count; tests/tsql checks their SQL Server forms.
QString InsertLinesSql(int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QString::fromLatin1("(:SIPARISID,:U%1,:M%1,:T%1,:D%1)").arg(i);
    return QLatin1String("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES ")
        + values.join(QLatin1Char(','));
}

QString UpdateLinesSql(int rows, bool clearSent)
{
    QStringList cases, ids;
    for (int i = 0; i < rows; ++i) {
        // The type is named: PostgreSQL cannot tell it from a CASE of parameters.
        cases << QString::fromLatin1("WHEN :I%1 THEN CAST(:M%1 AS FLOAT)").arg(i);
        ids << QString::fromLatin1(":I%1").arg(i);
    }
    return QLatin1String("UPDATE SIPHAR SET MIKTAR=CASE ID ") + cases.join(QLatin1Char(' ')) + QLatin1String(" END")
        + (clearSent ? QLatin1String(",DURUM=0") : QLatin1String("")) + QLatin1String(" WHERE ID IN (")
        + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString DeleteLinesSql(int rows)
{
    QStringList ids;
    for (int i = 0; i < rows; ++i)
        ids << QString::fromLatin1(":I%1").arg(i);
    return QLatin1String("DELETE FROM SIPHAR WHERE ID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString NewSaveKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int OrderIdBySaveKey(const db::Connection& connection, const QString& saveKey)
{
    if (saveKey.isEmpty() || !HasSaveKeyColumn(connection))
        return -1;
    db::Query q(connection, QStringLiteral("SELECT MIN(ID) FROM SIPARIS WHERE KAYITANAHTARI=:KAYITANAHTARI"));
    q.setParam(QStringLiteral("KAYITANAHTARI"), saveKey);
    q.open();
    return q.isEmpty() || q.valueAt(0, 0).isNull() ? -1 : q.valueAt(0, 0).toInt();
}

SaveResult StoreOrder(const db::Connection& connection, const OrderDraft& order, codes::Role role, const QTime& cutOff,
                      const std::function<ResendAnswer()>& askResend)
{
    if (CutOffApplies(role, cutOff) && IsPastCutOff(cutOff, ServerTimeOfDay(connection)))
        return {SaveStatus::CutOffPassed, order.id};
    if (order.lines.isEmpty())
        return {SaveStatus::NoLines, order.id};
    // The editors' bounds hold for every caller: a text the columns cannot
    // take whole is refused with its message before anything is written
    // (the embedded database would store it whole, the servers cut or refuse it).
    for (const auto& [field, text] : {std::pair(&masterdata::fields::orderNumber, order.number),
                                      std::pair(&masterdata::fields::orderNote, order.note),
                                      std::pair(&masterdata::fields::userName, order.savedBy)}) {
        if (const std::optional<QString> problem = masterdata::TextProblem(*field, text))
            throw db::DbError(*problem);
    }
    if (!order.saveKey.isEmpty()) {
        // A database made before the save key gets it at its first save
        // (known to the connection after that: no round trip).
        try {
            EnsureSaveKeyColumn(connection);
        } catch (const db::DbError& e) {
            if (e.isConnectionLost())
                throw;
            qCWarning(lcDatabase, "SIPARIS.KAYITANAHTARI eklenemedi; sipariş anahtarsız kaydediliyor: %s",
                      qUtf8Printable(e.message()));
        }
    }

    // The number is checked again inside each write transaction: the write lock
    // is held from the check to the commit, so two workstations saving the same
    // number at the same moment cannot both pass it.
    bool numberTaken = false;
    const auto writeIfNumberFree = [&](const std::function<void(const Facts&)>& writes) {
        connection.inTransaction([&] {
            const Facts facts = readFacts(connection, order);
            numberTaken = facts.numberTaken;
            if (!numberTaken)
                writes(facts);
        });
    };

    if (order.id < 1) {
        int newId = -1;
        bool foundStored = false;
        connection.inTransaction([&] {
            const Facts facts = readFacts(connection, order);
            // An earlier attempt of this save was stored; its answer was lost.
            if (facts.storedUnderKey >= 1) {
                newId = facts.storedUnderKey;
                foundStored = true;
                return;
            }
            numberTaken = facts.numberTaken;
            if (numberTaken)
                return;
            auto params = headerParams(order, facts.branchId);
            params.insert(QStringLiteral("TEKRARSAYI"), 0);
            params.insert(QStringLiteral("ISLENDI"), false);
            // A database whose owner kept the column from being added stores
            // the order without its key.
            const bool keyed = !order.saveKey.isEmpty() && HasSaveKeyColumn(connection);
            if (keyed)
                params.insert(QStringLiteral("KAYITANAHTARI"), order.saveKey);
            newId = db::Query::insertReturningId(
                connection,
                keyed
                    ? QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN,"
                                     "KAYITANAHTARI) VALUES (:SUBEID,:TARIH,:TEKRARSAYI,:NOTLAR,:ISLENDI,:SIPARISNO,"
                                     ":KAYDEDEN,:KAYITANAHTARI)")
                    : QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                                     "VALUES (:SUBEID,:TARIH,:TEKRARSAYI,:NOTLAR,:ISLENDI,:SIPARISNO,:KAYDEDEN)"),
                params);
            insertLines(connection, newId, order.lines);
        });
        if (foundStored) {
            // What is on screen now is written over it as over any stored
            // order (unchanged lines keep their rows): the lines are never
            // stored twice, and a change made since the lost answer is kept.
            OrderDraft stored = order;
            stored.id = newId;
            SaveResult result = StoreOrder(connection, stored, role, QTime(), askResend);
            result.foundStored = true;
            return result;
        }
        if (numberTaken)
            return {SaveStatus::NumberInUse, order.id};
        return {SaveStatus::Saved, newId};
    }

    bool anySent = false;
    for (const OrderLineDraft& line : order.lines)
        anySent = anySent || line.sent;
    // Checked before the question too, so that a taken number is told first.
    if (anySent && askResend && OrderNumberInUse(connection, order.number, order.id))
        return {SaveStatus::NumberInUse, order.id};
    const ResendAnswer answer = anySent && askResend ? askResend() : ResendAnswer::No;
    if (answer == ResendAnswer::Cancel) {
        // The header is rewritten, the lines are left as stored.
        writeIfNumberFree([&](const Facts& facts) { updateHeader(connection, order, facts.branchId); });
        if (numberTaken)
            return {SaveStatus::NumberInUse, order.id};
        return {SaveStatus::Cancelled, order.id};
    }
    writeIfNumberFree([&](const Facts& facts) {
        updateHeader(connection, order, facts.branchId);
        const QVector<StoredLine> stored = storedLines(connection, order.id);
        const LinePlan plan = PlanLineWrites(stored, order.lines, answer == ResendAnswer::Yes);
        // The suppliers are told what changed: the quantities they have are
        // kept for the notice, and deleted lines they have become cancellations.
        if (answer == ResendAnswer::Yes)
            NoteChangesForSuppliers(connection, order, facts.branchId, stored, plan);
        updateLines(connection, plan.updates);
        insertLines(connection, order.id, plan.inserts);
        deleteLines(connection, plan.deletes);
    });
    if (numberTaken)
        return {SaveStatus::NumberInUse, order.id};
    return {SaveStatus::Saved, order.id};
}

QString SaveBusyCause(const SqlDialect& dialect)
{
    const int attempts = dialect.isEmbedded() ? 1 : db::Connection::retryLimit();
    return QStringLiteral("Başka bir bilgisayar o sırada veritabanına kayıt yaptığı için sipariş %1 saniye içinde "
                          "kaydedilemedi. Sipariş ekranda duruyor; birkaç saniye sonra yeniden \"Kaydet\" "
                          "düğmesine basın.")
        .arg(attempts * db::Connection::busyTimeoutMs() / 1000);
}

} // namespace vt::orders
