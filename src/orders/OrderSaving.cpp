#include "orders/OrderSaving.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "masterdata/TextRules.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace vt::orders {

QTime ReadTimeOfDay(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // A date-time text keeps its time part; SQL Server's TIME may carry up to
    // seven fraction digits, of which milliseconds are enough here.
    QString time = text.contains(QLatin1Char(' ')) ? text.section(QLatin1Char(' '), -1) : text;
    if (time.contains(QLatin1Char('T')))
        time = time.section(QLatin1Char('T'), -1);
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time = time.left(dot + 4);
    for (const QString& format : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss.z"),
                                  QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime t = QTime::fromString(time, format);
        if (t.isValid())
            return t;
    }
    return {};
}

bool IsPastCutOff(const QTime& cutOff, const QTime& serverTime)
{
    return cutOff.isValid() && cutOff <= serverTime;
}

bool CutOffApplies(int role, const QTime& cutOff)
{
    return role == 0 && cutOff.isValid();
}

QTime ServerTimeOfDay(const db::Connection& connection)
{
    db::Query q(connection, connection.dialect().serverTimeStatement());
    q.open();
    const QTime t = q.isEmpty() ? QTime() : ReadTimeOfDay(q.valueAt(0, 0));
    if (!t.isValid())
        throw db::DbError(QStringLiteral("Sunucu saati okunamadı."));
    return t;
}

QTime ReadCutOffTime(const db::Connection& connection)
{
    db::Query q(connection, QStringLiteral("select * FROM AYARLAR"));
    q.open();
    return q.isEmpty() ? QTime() : ReadTimeOfDay(q.value(QStringLiteral("SONSAAT")));
}

QString NextOrderNumber(const db::Connection& connection, int loginBranchId,
                        const QString& branchText, const QString& userName)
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
            if (updateOf[i] < 0) {
                updateOf[i] = int(plan.updates.size());
                plan.updates.append({stored[i].id, line.quantity, resend});
            } else {
                plan.updates[updateOf[i]].quantity = line.quantity;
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

QHash<QString, QVariant> headerParams(const db::Connection& connection, const OrderDraft& order)
{
    return {
        {QStringLiteral("SUBEID"), BranchIdByName(connection, order.branchName)},
        {QStringLiteral("TARIH"), order.date},
        {QStringLiteral("NOTLAR"), order.note},
        {QStringLiteral("SIPARISNO"), order.number},
        {QStringLiteral("KAYDEDEN"), order.savedBy},
    };
}

void insertLine(const db::Connection& connection, int orderId, const OrderLineDraft& line)
{
    db::Query q(connection, QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) "
                                           "VALUES (:SIPARISID,:URUNID,:MIKTAR,:TED_ID,:DURUM)"));
    q.setParam(QStringLiteral("SIPARISID"), orderId);
    q.setParam(QStringLiteral("URUNID"), line.productId);
    q.setParam(QStringLiteral("MIKTAR"), line.quantity);
    q.setParam(QStringLiteral("TED_ID"), line.supplierId);
    q.setParam(QStringLiteral("DURUM"), line.sent);
    q.execute();
}

void updateHeader(const db::Connection& connection, const OrderDraft& order)
{
    db::Query q(connection, QStringLiteral("UPDATE SIPARIS SET TARIH=:TARIH,NOTLAR=:NOTLAR,SUBEID=:SUBEID,"
                                           "SIPARISNO=:SIPARISNO,KAYDEDEN=:KAYDEDEN WHERE ID=:ID"));
    const auto params = headerParams(connection, order);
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

SaveResult StoreOrder(const db::Connection& connection, const OrderDraft& order, int role,
                      const QTime& cutOff, const std::function<ResendAnswer()>& askResend)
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

    // The number is checked again inside each write transaction: the write lock
    // is held from the check to the commit, so two workstations saving the same
    // number at the same moment cannot both pass it.
    bool numberTaken = false;
    const auto writeIfNumberFree = [&](const std::function<void()>& writes) {
        connection.inTransaction([&] {
            numberTaken = OrderNumberInUse(connection, order.number, order.id);
            if (!numberTaken)
                writes();
        });
    };

    if (order.id < 1) {
        int newId = -1;
        writeIfNumberFree([&] {
            newId = db::Query::insertReturningId(
                connection,
                QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                               "VALUES (:SUBEID,:TARIH,:TEKRARSAYI,:NOTLAR,:ISLENDI,:SIPARISNO,:KAYDEDEN)"),
                [&] {
                    auto params = headerParams(connection, order);
                    params.insert(QStringLiteral("TEKRARSAYI"), 0);
                    params.insert(QStringLiteral("ISLENDI"), false);
                    return params;
                }());
            for (const OrderLineDraft& line : order.lines)
                insertLine(connection, newId, line);
        });
        if (numberTaken)
            return {SaveStatus::NumberInUse, order.id};
        return {SaveStatus::Saved, newId};
    }

    // Checked before the question too, so that a taken number is told first.
    if (OrderNumberInUse(connection, order.number, order.id))
        return {SaveStatus::NumberInUse, order.id};
    bool anySent = false;
    for (const OrderLineDraft& line : order.lines)
        anySent = anySent || line.sent;
    const ResendAnswer answer = anySent && askResend ? askResend() : ResendAnswer::No;
    if (answer == ResendAnswer::Cancel) {
        // The header is rewritten, the lines are left as stored.
        writeIfNumberFree([&] { updateHeader(connection, order); });
        if (numberTaken)
            return {SaveStatus::NumberInUse, order.id};
        return {SaveStatus::Cancelled, order.id};
    }
    writeIfNumberFree([&] {
        updateHeader(connection, order);
        const LinePlan plan = PlanLineWrites(storedLines(connection, order.id), order.lines,
                                             answer == ResendAnswer::Yes);
        for (const LinePlan::Update& u : plan.updates) {
            db::Query q(connection, QStringLiteral("UPDATE SIPHAR SET MIKTAR=:MIKTAR")
                                        + (u.clearSent ? QStringLiteral(",DURUM=:DURUM") : QString())
                                        + QStringLiteral(" WHERE ID=:ID"));
            q.setParam(QStringLiteral("MIKTAR"), u.quantity);
            q.setParam(QStringLiteral("ID"), u.id);
            if (u.clearSent)
                q.setParam(QStringLiteral("DURUM"), false);
            q.execute();
        }
        for (const OrderLineDraft& line : plan.inserts)
            insertLine(connection, order.id, line);
        for (int id : plan.deletes) {
            db::Query q(connection, QStringLiteral("DELETE FROM SIPHAR WHERE ID=:ID"));
            q.setParam(QStringLiteral("ID"), id);
            q.execute();
        }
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
