/*
 * Keeps a local record of dispatches as a text file with one JSON object per line, so that
 * outcomes can still be brought into the database later. Writing only appends: an entry journaled
 * ahead, its outcome under the same key, and a "written" marker that cancels that key. Reading
 * folds these lines into one entry per open key. apply replays the open entries of the connected
 * database through MarkAndRecord and then rewrites the file with what is left, while compact
 * rewrites it without touching the database. Appending and rewriting go through JournalLock.
 */
#include "dispatch/DispatchJournal.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "dispatch/DispatchRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>

#include <optional>

namespace vt::dispatch {

namespace {

// The field names must match those in fromJson, and files written earlier have to stay readable,
// so a renamed field would silently read back as its default. "written" markers do not pass
// through here; markWritten builds them itself.
QJsonObject toJson(const JournalEntry& e)
{
    QJsonArray attempts;
    for (const ChannelAttempt& a : e.attempts) {
        QJsonArray lines;
        for (const CarriedLine& l : a.lines) {
            // JSON numbers are doubles, so ids survive the round trip exactly up to 2^53
            // (9007199254740992).
            lines.append(QJsonObject{{QStringLiteral("id"), double(l.lineId)},
                                     {QStringLiteral("order"), double(l.orderId)},
                                     {QStringLiteral("product"), l.productId},
                                     {QStringLiteral("quantity"), l.quantity},
                                     {QStringLiteral("name"), l.product},
                                     {QStringLiteral("unit"), l.unit},
                                     {QStringLiteral("branch"), l.branch},
                                     {QStringLiteral("change"), l.change},
                                     {QStringLiteral("before"), l.before},
                                     {QStringLiteral("cancelled"), l.cancelled}});
        }
        attempts.append(QJsonObject{{QStringLiteral("channel"), channelCode(a.channel)},
                                    {QStringLiteral("recipients"), QJsonArray::fromStringList(a.recipients)},
                                    {QStringLiteral("accepted"), a.accepted},
                                    {QStringLiteral("kind"), failureKindCode(a.kind)},
                                    {QStringLiteral("reason"), a.reason},
                                    {QStringLiteral("technical"), a.technical},
                                    {QStringLiteral("code"), a.code},
                                    {QStringLiteral("at"), a.at.toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("record"), double(a.recordId)},
                                    {QStringLiteral("lines"), lines}});
    }
    return {{QStringLiteral("type"),
             e.type == JournalEntry::Type::Ahead ? QStringLiteral("ahead") : QStringLiteral("outcome")},
            {QStringLiteral("key"), e.key},
            {QStringLiteral("run"), e.runId},
            {QStringLiteral("day"), e.day.toString(Qt::ISODate)},
            {QStringLiteral("user"), e.user},
            {QStringLiteral("supplier"), e.supplierId},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("database"), e.database},
            {QStringLiteral("attempts"), attempts}};
}

// A field that is missing or has another JSON type gives its default: 0, false, an empty text or
// an invalid date. So a line from before a field existed still loads.
JournalEntry fromJson(const QJsonObject& o)
{
    JournalEntry e;
    // Anything but "ahead" counts as an outcome, including a line without a type. readEntries must
    // therefore sort out the "written" markers before it calls this.
    e.type = o.value(QStringLiteral("type")).toString() == QLatin1String("ahead") ? JournalEntry::Type::Ahead
                                                                                  : JournalEntry::Type::Outcome;
    e.key = o.value(QStringLiteral("key")).toString();
    e.runId = o.value(QStringLiteral("run")).toString();
    e.day = QDate::fromString(o.value(QStringLiteral("day")).toString(), Qt::ISODate);
    e.user = o.value(QStringLiteral("user")).toString();
    e.supplierId = o.value(QStringLiteral("supplier")).toInt();
    e.title = o.value(QStringLiteral("title")).toString();
    e.database = o.value(QStringLiteral("database")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("attempts")).toArray()) {
        const QJsonObject ao = v.toObject();
        ChannelAttempt a;
        a.channel = channelFromCode(ao.value(QStringLiteral("channel")).toString());
        for (const QJsonValue& r : ao.value(QStringLiteral("recipients")).toArray())
            a.recipients << r.toString();
        a.accepted = ao.value(QStringLiteral("accepted")).toBool();
        a.kind = failureKindFromCode(ao.value(QStringLiteral("kind")).toString());
        a.reason = ao.value(QStringLiteral("reason")).toString();
        a.technical = ao.value(QStringLiteral("technical")).toString();
        a.code = ao.value(QStringLiteral("code")).toString();
        a.at = QDateTime::fromString(ao.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs);
        a.recordId = qlonglong(ao.value(QStringLiteral("record")).toDouble());
        for (const QJsonValue& lv : ao.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject lo = lv.toObject();
            CarriedLine l;
            l.lineId = qlonglong(lo.value(QStringLiteral("id")).toDouble());
            l.orderId = qlonglong(lo.value(QStringLiteral("order")).toDouble());
            l.productId = lo.value(QStringLiteral("product")).toInt();
            l.quantity = lo.value(QStringLiteral("quantity")).toDouble();
            l.product = lo.value(QStringLiteral("name")).toString();
            l.unit = lo.value(QStringLiteral("unit")).toString();
            l.branch = lo.value(QStringLiteral("branch")).toString();
            l.change = lo.value(QStringLiteral("change")).toBool();
            l.before = lo.value(QStringLiteral("before")).toDouble();
            l.cancelled = lo.value(QStringLiteral("cancelled")).toBool();
            a.lines << l;
        }
        e.attempts << a;
    }
    return e;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// One process at a time reads or writes the journal (a window and a timed run
// of the same user may meet).
struct JournalLock {
    explicit JournalLock(const QString& path) : lock(path + QStringLiteral(".lock"))
    {
        // Times are in milliseconds: wait up to 30 seconds for the other holder, and treat a lock
        // file older than 60 seconds as left behind. The lock goes when the struct leaves scope.
        lock.setStaleLockTime(60000);
        held = lock.tryLock(30000);
    }
    // Not recursive: code that already holds a JournalLock must not call append, markWritten or
    // compact, as the second lock would wait out its 30 seconds against the first.
    QLockFile lock;
    bool held = false;
};

} // namespace

namespace {

bool appendLine(const QString& path, const QJsonObject& object, QString* error)
{
    // The folder may not exist on first use, and the lock file needs it as well, so it is made
    // before the lock.
    QDir().mkpath(QFileInfo(path).absolutePath());
    JournalLock lock(path);
    QFile file(path);
    // Made owner-only from the start (it names suppliers and their addresses).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Compact output holds no raw line break, since those within texts are escaped. This keeps one
    // object on one line, which readEntries depends on.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    // The flush hands Qt's buffer to the system, so an error shows up here and not unnoticed when
    // the file closes. True is returned after that.
    if (file.write(line) != line.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// What the file holds, one entry per key not yet written, in file order.
QList<JournalEntry> readEntries(const QString& path)
{
    // Example: "ahead" k1, "ahead" k2, outcome k1, "written" k2 gives one entry, the outcome of
    // k1, in the place where k1 first stood. A file that cannot be opened gives an empty list, the
    // same as no journal.
    QList<JournalEntry> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Position in out by key. The positions hold because nothing is removed from out until the
    // whole file is read.
    QHash<QString, qsizetype> at;
    QSet<QString> written;
    int line = 0;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine().trimmed();
        // Counts blank and unreadable lines too, so the key made from it below is the same each
        // time the unchanged file is read.
        ++line;
        if (text.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        if (!doc.isObject()) {
            qCWarning(lcDispatch, "Yerel gönderim günlüğünde okunamayan satır atlandı: %s", qUtf8Printable(path));
            continue;
        }
        const QJsonObject o = doc.object();
        if (o.value(QStringLiteral("type")).toString() == QLatin1String("written")) {
            written.insert(o.value(QStringLiteral("key")).toString());
            continue;
        }
        JournalEntry e = fromJson(o);
        if (e.key.isEmpty())
            e.key = QStringLiteral("satir-%1").arg(line); // written before entries had keys
        const auto known = at.constFind(e.key);
        if (known == at.cend()) {
            at.insert(e.key, out.size());
            // A later "ahead" line with a known key falls through both branches, so it cannot
            // replace an outcome already read.
            out << e;
        } else if (e.type == JournalEntry::Type::Outcome) {
            out[*known] = e; // the answer of an attempt journaled ahead
        }
    }
    // Markers are applied at the end, so their position relative to the entry does not matter.
    out.removeIf([&](const JournalEntry& e) { return written.contains(e.key); });
    return out;
}

// Replaces the journal with the kept entries. The caller must hold the JournalLock from before it
// read them, or a line appended in between would be lost.
void rewrite(const QString& path, const QList<JournalEntry>& kept)
{
    if (kept.isEmpty()) {
        // No file means nothing is open; apply and compact return early on that.
        QFile::remove(path);
        return;
    }
    // QSaveFile writes beside the target and swaps it in at commit, so a failure halfway leaves
    // the old journal in place.
    QSaveFile rest(path);
    if (rest.open(QIODevice::WriteOnly)) {
        for (const JournalEntry& e : kept)
            rest.write(QJsonDocument(toJson(e)).toJson(QJsonDocument::Compact) + '\n');
        rest.setPermissions(ownerOnly);
        rest.commit();
    }
}

} // namespace

// Puts a new key into the caller's entry when it has none. The caller needs that key afterwards,
// to append the outcome under it or to pass it to markWritten.
bool DispatchJournal::append(JournalEntry& entry, QString* error) const
{
    if (entry.key.isEmpty())
        entry.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return appendLine(m_path, toJson(entry), error);
}

bool DispatchJournal::append(const JournalEntry& entry, QString* error) const
{
    // The copy must not be const: that is what selects the other overload in the call below, where
    // a const one would call this method again without end. A key made there is not given back.
    JournalEntry keyed = entry;
    return append(keyed, error);
}

// Appends a marker instead of editing the file; the entry vanishes for readers at once and from
// the file at the next rewrite.
bool DispatchJournal::markWritten(const QString& key, QString* error) const
{
    return appendLine(m_path, {{QStringLiteral("type"), QStringLiteral("written")}, {QStringLiteral("key"), key}},
                      error);
}

QList<JournalEntry> DispatchJournal::entries() const
{
    return readEntries(m_path);
}

// Drops cancelled entries, replaced "ahead" lines and unreadable lines from the file. The open
// entries stay, keys included.
void DispatchJournal::compact() const
{
    if (!QFileInfo::exists(m_path))
        return;
    JournalLock lock(m_path);
    rewrite(m_path, readEntries(m_path));
}

// Names the database an entry belongs to, so that a journal shared by several databases is not
// replayed into the wrong one. Host srv, port 5000 and database shop give "srv:5000/shop"; an
// embedded database is named by its absolute file path, independent of the working folder.
QString DispatchJournal::databaseOf(const db::Connection& connection)
{
    const QSqlDatabase db = connection.database();
    if (connection.dialect().isEmbedded())
        return QFileInfo(db.databaseName()).absoluteFilePath();
    return QStringLiteral("%1:%2/%3").arg(db.hostName()).arg(db.port()).arg(db.databaseName());
}

// Lists the lines a supplier accepted whose outcome is still open in the journal. "Ahead" entries
// do not count, since no answer is known for them. A line accepted in two attempts appears twice.
QList<qlonglong> DispatchJournal::acceptedLineIds(const db::Connection& connection) const
{
    QList<qlonglong> ids;
    const QString database = databaseOf(connection);
    for (const JournalEntry& e : entries()) {
        if (e.database != database || e.type != JournalEntry::Type::Outcome)
            continue;
        for (const ChannelAttempt& a : e.attempts) {
            if (!a.accepted)
                continue;
            for (const CarriedLine& l : a.lines)
                ids << l.lineId;
        }
    }
    return ids;
}

// Writes the open entries of this database, one transaction for each, and returns the sum of what
// MarkAndRecord reported. Example with three entries where the second fails: the first is
// committed and leaves the file, the second and third stay, and DbError is raised.
int DispatchJournal::apply(const db::Connection& connection) const
{
    if (!QFileInfo::exists(m_path))
        return 0;
    JournalLock lock(m_path);
    const QString database = databaseOf(connection);
    QList<JournalEntry> kept;
    int applied = 0;
    std::optional<db::DbError> failure;
    for (const JournalEntry& e : readEntries(m_path)) {
        // After the first failure the rest is kept untried, which also preserves the file order
        // for the next call. Entries of another database stay without counting as a failure.
        if (e.database != database || failure) {
            kept << e;
            continue;
        }
        try {
            int marked = 0;
            connection.inTransaction([&] {
                // The entry itself must stay as it was read, because it goes back into the file if
                // the transaction fails; the changes below are made on a copy.
                QList<ChannelAttempt> attempts = e.attempts;
                if (e.type == JournalEntry::Type::Ahead) {
                    // It left and no answer was kept: its outcome is unknown.
                    for (ChannelAttempt& a : attempts) {
                        a.accepted = false;
                        a.kind = FailureKind::Unknown;
                    }
                }
                QList<CarriedLine> changed;
                marked =
                    MarkAndRecord(connection, attempts, changed, e.runId, e.day, e.user, e.supplierId, e.title, true);
            });
            // Reached after the transaction has ended without an error, so a rolled back entry
            // adds nothing.
            applied += marked;
            qCInfo(lcDispatch, "Yerel günlükten yazıldı: %s, %d satır", qUtf8Printable(e.title), marked);
        } catch (const db::DbError& error) {
            // Remembered and not raised here, since the file must first be rewritten without the
            // entries already committed; otherwise the next call would replay them.
            failure = error;
            kept << e;
        }
    }
    rewrite(m_path, kept);
    if (failure) {
        // Nothing may go while an accepted order is not marked.
        throw db::DbError(
            failure->message(),
            QStringLiteral("Önceki bir gönderimde tedarikçilerin kabul ettiği siparişlerin işaretleri hâlâ "
                           "veritabanına yazılamıyor; aynı siparişler ikinci kez gitmesin diye hiçbir şey "
                           "gönderilmedi. Veritabanı bağlantısını kontrol edip tekrar deneyiniz."));
    }
    return applied;
}

} // namespace vt::dispatch
