/*
 * Keeps orders as JSON files in one folder, one file per save key, so that they outlive the
 * program's run. `keep` writes or replaces the file of an order, `first` reads back the oldest one
 * for a branch and user, and `forget` deletes it by its key. Reading does not remove a file, so an
 * order comes up again until it is forgotten. The object holds only the folder; all other state is
 * on disk.
 */
#include "orders/OrderDrafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace vt::orders {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonValue json(const QVariant& v)
{
    // Null is written as JSON null, so a line without a supplier stays distinct from one with
    // supplier 0.
    return v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v);
}

QVariant variant(const QJsonValue& v)
{
    // A member absent from the file reads as undefined and is treated like null.
    return v.isNull() || v.isUndefined() ? QVariant() : v.toVariant();
}

// Only the program's own key shape names a file: nothing else reaches a path.
bool isSaveKey(const QString& key)
{
    // A hyphenated UUID of 36 characters passes; the same one in braces does not, since only hex
    // digits and hyphens are let through.
    if (key.isEmpty() || key.size() > 40)
        return false;
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char('-');
    });
}

} // namespace

QString OrderDrafts::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/kaydedilmemis-siparisler");
}

OrderDrafts::OrderDrafts(const QString& folder) : m_folder(folder)
{ }

QString OrderDrafts::fileOf(const QString& saveKey) const
{
    return m_folder + QLatin1Char('/') + saveKey + QStringLiteral(".json");
}

bool OrderDrafts::keep(const KeptOrder& kept, QString* error) const
{
    // Returns false so that a caller can leave with the message in one statement; `error` may be
    // null.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Checked before the folder is touched, because the key becomes the file name.
    if (!isSaveKey(kept.order.saveKey))
        return fail(QStringLiteral("Siparişin kayıt anahtarı yok."));
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("%1 klasörü oluşturulamadı.").arg(m_folder));
    // A folder needs the execute right as well, or its owner could not open the files in it on
    // Unix.
    QFile::setPermissions(m_folder, ownerOnly | QFileDevice::ExeOwner);
    QJsonObject o;
    o[QStringLiteral("id")] = kept.order.id;
    o[QStringLiteral("saveKey")] = kept.order.saveKey;
    o[QStringLiteral("number")] = kept.order.number;
    o[QStringLiteral("date")] = kept.order.date.toString(Qt::ISODateWithMs);
    o[QStringLiteral("branchName")] = kept.order.branchName;
    o[QStringLiteral("note")] = kept.order.note;
    o[QStringLiteral("savedBy")] = kept.order.savedBy;
    o[QStringLiteral("branchId")] = kept.branchId;
    o[QStringLiteral("userName")] = kept.userName;
    QJsonArray lines;
    for (qsizetype i = 0; i < kept.order.lines.size(); ++i) {
        const OrderLineDraft& line = kept.order.lines[i];
        // `shown` runs parallel to the lines by index; a missing entry gives an empty list, and
        // its three texts are then written as null.
        const QVariantList shown = kept.shown.value(i);
        QJsonObject l;
        l[QStringLiteral("productId")] = json(line.productId);
        l[QStringLiteral("quantity")] = line.quantity;
        l[QStringLiteral("supplierId")] = json(line.supplierId);
        l[QStringLiteral("sent")] = line.sent;
        l[QStringLiteral("productName")] = json(shown.value(0));
        l[QStringLiteral("unit")] = json(shown.value(1));
        l[QStringLiteral("supplierTitle")] = json(shown.value(2));
        lines.append(l);
    }
    o[QStringLiteral("lines")] = lines;
    const QByteArray data = QJsonDocument(o).toJson();

    // Written beside and renamed over, so that a crash leaves the old file or
    // the new one, never half of one; made owner-only before anything is in it.
    const QString file = fileOf(kept.order.saveKey);
    const QString fresh = file + QStringLiteral(".yeni");
    // NewOnly refuses an existing file, so one left by an interrupted write would block each later
    // try.
    QFile::remove(fresh);
    QFile out(fresh);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return fail(QStringLiteral("%1 yazılamadı: %2").arg(fresh, out.errorString()));
    out.setPermissions(ownerOnly);
    // The flush brings out a write error, such as a full disk, while the previous file is still in
    // place.
    if (out.write(data) != data.size() || !out.flush()) {
        out.close();
        QFile::remove(fresh);
        return fail(QStringLiteral("%1 yazılamadı: %2").arg(fresh, out.errorString()));
    }
    out.close();
    // QFile::rename does not overwrite, so the target has to be gone first.
    QFile::remove(file);
    if (!QFile::rename(fresh, file)) {
        QFile::remove(fresh);
        return fail(QStringLiteral("%1 yazılamadı.").arg(file));
    }
    return true;
}

std::optional<KeptOrder> OrderDrafts::first(int branchId, const QString& userName) const
{
    QDir dir(m_folder);
    // QDir::Time puts the newest first and Reversed turns that round. The order is by modification
    // time, so an order kept again moves to the end. A leftover ".yeni" file does not match the
    // pattern, and a missing folder gives an empty list.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
        // Text that is not valid JSON gives an empty object, so a damaged file is passed over and
        // the search goes on.
        if (o.isEmpty() || o.value(QStringLiteral("branchId")).toInt() != branchId
            || o.value(QStringLiteral("userName")).toString() != userName)
            continue;
        KeptOrder kept;
        kept.branchId = branchId;
        kept.userName = userName;
        // An absent ID becomes -1, the value of an order not stored yet.
        kept.order.id = o.value(QStringLiteral("id")).toInt(-1);
        kept.order.saveKey = o.value(QStringLiteral("saveKey")).toString();
        // The key comes from the content, not the file name, so it is checked again before it is
        // handed on to name a file.
        if (!isSaveKey(kept.order.saveKey))
            continue;
        kept.order.number = o.value(QStringLiteral("number")).toString();
        kept.order.date = QDateTime::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs);
        kept.order.branchName = o.value(QStringLiteral("branchName")).toString();
        kept.order.note = o.value(QStringLiteral("note")).toString();
        kept.order.savedBy = o.value(QStringLiteral("savedBy")).toString();
        const QJsonArray lines = o.value(QStringLiteral("lines")).toArray();
        for (const QJsonValue& v : lines) {
            const QJsonObject l = v.toObject();
            OrderLineDraft line;
            line.productId = variant(l.value(QStringLiteral("productId")));
            // JSON has no integer type of its own, so the number is turned back into an int; an
            // invalid value stays invalid and keeps meaning "none".
            if (line.productId.isValid())
                line.productId = line.productId.toInt();
            line.quantity = l.value(QStringLiteral("quantity")).toDouble();
            line.supplierId = variant(l.value(QStringLiteral("supplierId")));
            if (line.supplierId.isValid())
                line.supplierId = line.supplierId.toInt();
            line.sent = l.value(QStringLiteral("sent")).toBool();
            kept.order.lines.append(line);
            // One entry per line, in the order `keep` takes them: product name, unit, supplier
            // title.
            kept.shown.append(QVariantList{variant(l.value(QStringLiteral("productName"))),
                                           variant(l.value(QStringLiteral("unit"))),
                                           variant(l.value(QStringLiteral("supplierTitle")))});
        }
        return kept;
    }
    return std::nullopt;
}

void OrderDrafts::forget(const QString& saveKey) const
{
    // A key of another shape is ignored, and so is one whose file is already gone.
    if (isSaveKey(saveKey))
        QFile::remove(fileOf(saveKey));
}

} // namespace vt::orders
