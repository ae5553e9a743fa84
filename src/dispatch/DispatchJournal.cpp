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

namespace vt::dispatch {

namespace {

QJsonObject toJson(const JournalEntry& e)
{
    QJsonArray attempts;
    for (const ChannelAttempt& a : e.attempts) {
        QJsonArray lines;
        for (const CarriedLine& l : a.lines) {
            lines.append(QJsonObject{{QStringLiteral("id"), double(l.lineId)},
                                     {QStringLiteral("order"), double(l.orderId)},
                                     {QStringLiteral("product"), l.productId},
                                     {QStringLiteral("quantity"), l.quantity},
                                     {QStringLiteral("name"), l.product},
                                     {QStringLiteral("unit"), l.unit},
                                     {QStringLiteral("branch"), l.branch}});
        }
        attempts.append(QJsonObject{{QStringLiteral("channel"), channelCode(a.channel)},
                                    {QStringLiteral("recipients"), QJsonArray::fromStringList(a.recipients)},
                                    {QStringLiteral("accepted"), a.accepted},
                                    {QStringLiteral("kind"), failureKindCode(a.kind)},
                                    {QStringLiteral("reason"), a.reason},
                                    {QStringLiteral("technical"), a.technical},
                                    {QStringLiteral("code"), a.code},
                                    {QStringLiteral("at"), a.at.toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("lines"), lines}});
    }
    return {{QStringLiteral("run"), e.runId},
            {QStringLiteral("day"), e.day.toString(Qt::ISODate)},
            {QStringLiteral("user"), e.user},
            {QStringLiteral("supplier"), e.supplierId},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("attempts"), attempts}};
}

JournalEntry fromJson(const QJsonObject& o)
{
    JournalEntry e;
    e.runId = o.value(QStringLiteral("run")).toString();
    e.day = QDate::fromString(o.value(QStringLiteral("day")).toString(), Qt::ISODate);
    e.user = o.value(QStringLiteral("user")).toString();
    e.supplierId = o.value(QStringLiteral("supplier")).toInt();
    e.title = o.value(QStringLiteral("title")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("attempts")).toArray()) {
        const QJsonObject ao = v.toObject();
        ChannelAttempt a;
        a.channel = ao.value(QStringLiteral("channel")).toString() == QLatin1String("SMS") ? Channel::Sms : Channel::Mail;
        for (const QJsonValue& r : ao.value(QStringLiteral("recipients")).toArray())
            a.recipients << r.toString();
        a.accepted = ao.value(QStringLiteral("accepted")).toBool();
        a.kind = failureKindFromCode(ao.value(QStringLiteral("kind")).toString());
        a.reason = ao.value(QStringLiteral("reason")).toString();
        a.technical = ao.value(QStringLiteral("technical")).toString();
        a.code = ao.value(QStringLiteral("code")).toString();
        a.at = QDateTime::fromString(ao.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs);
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
        lock.setStaleLockTime(60000);
        held = lock.tryLock(30000);
    }
    QLockFile lock;
    bool held = false;
};

} // namespace

bool DispatchJournal::append(const JournalEntry& entry, QString* error) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    JournalLock lock(m_path);
    QFile file(m_path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!existed)
        file.setPermissions(ownerOnly);
    const QByteArray line = QJsonDocument(toJson(entry)).toJson(QJsonDocument::Compact) + '\n';
    if (file.write(line) != line.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<JournalEntry> DispatchJournal::entries() const
{
    QList<JournalEntry> out;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            out << fromJson(doc.object());
        else
            qCWarning(lcDispatch, "Yerel gönderim günlüğünde okunamayan satır atlandı: %s", qUtf8Printable(m_path));
    }
    return out;
}

QList<qlonglong> DispatchJournal::acceptedLineIds() const
{
    QList<qlonglong> ids;
    for (const JournalEntry& e : entries()) {
        for (const ChannelAttempt& a : e.attempts) {
            if (!a.accepted)
                continue;
            for (const CarriedLine& l : a.lines)
                ids << l.lineId;
        }
    }
    return ids;
}

int DispatchJournal::apply(const db::Connection& connection) const
{
    if (!QFileInfo::exists(m_path))
        return 0;
    JournalLock lock(m_path);
    const QList<JournalEntry> all = entries();
    int applied = 0;
    for (int i = 0; i < all.size(); ++i) {
        const JournalEntry& e = all[i];
        try {
            int marked = 0;
            connection.inTransaction([&] {
                QList<ChannelAttempt> attempts = e.attempts;
                QList<CarriedLine> changed;
                marked = MarkAndRecord(connection, attempts, changed, e.runId, e.day, e.user, e.supplierId, e.title,
                                       true);
            });
            applied += marked;
            qCInfo(lcDispatch, "Yerel günlükten yazıldı: %s, %d satır", qUtf8Printable(e.title), marked);
        } catch (const db::DbError& error) {
            // Keep this entry and those after it.
            QSaveFile rest(m_path);
            if (rest.open(QIODevice::WriteOnly)) {
                for (int j = i; j < all.size(); ++j)
                    rest.write(QJsonDocument(toJson(all[j])).toJson(QJsonDocument::Compact) + '\n');
                rest.setPermissions(ownerOnly);
                rest.commit();
            }
            throw db::DbError(error.message(), QStringLiteral("Önceki bir gönderimde tedarikçilerin kabul ettiği siparişlerin işaretleri "
                                             "hâlâ veritabanına yazılamıyor; aynı siparişler ikinci kez gitmesin diye "
                                             "hiçbir şey gönderilmedi. Veritabanı bağlantısını kontrol edip tekrar "
                                             "deneyiniz."));
        }
    }
    QFile::remove(m_path);
    return applied;
}

} // namespace vt::dispatch
