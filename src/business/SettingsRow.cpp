/*
 * Writes an edited settings row back with statements built from the columns concerned. writeInsert
 * names just the columns that were assigned, and writeUpdate those whose value differs from the
 * one read. As the row is found by its old values, an update that matches nothing means the row
 * was changed elsewhere meanwhile, and it raises an error instead of overwriting.
 */
#include "business/SettingsRow.h"

#include "db/DbError.h"
#include "schema/SqlDialect.h"

namespace vt::business {

namespace {

// The columns the settings window edits; SONSAAT has its own statement.
const char* const kEdited[] = {"SMSUSER", "SMSPASS", "MAILUSER", "MAILPASS", "MAILSMTP", "MAILPORT", "SMSTURKCE"};
// The stored columns that identify the row read, when it is written back.
const char* const kIdentity[] = {"SMSUSER",  "SMSPASS",  "SMSBASLIK", "MAILUSER",
                                 "MAILPASS", "MAILSMTP", "MAILPORT",  "SMSTURKCE"};

QString name(const char* column)
{
    return QString::fromLatin1(column);
}

} // namespace

SettingsRow::SettingsRow(const db::Connection& connection, QObject* parent) : db::Query(connection, parent)
{ }

void SettingsRow::writeInsert(Row& row)
{
    QStringList columns, holders;
    db::Query insert(connection());
    QHash<QString, QVariant> params;
    for (const char* column : kEdited) {
        const int i = fieldIndex(name(column));
        // A column the table lacks or nobody assigned is left out, so the database's own default
        // applies to it; with none left, the statement becomes DEFAULT VALUES.
        if (i < 0 || !assigned().value(i))
            continue;
        columns << name(column);
        holders << QLatin1Char(':') + name(column);
        params.insert(name(column), row[i]);
    }
    insert.setSql(columns.isEmpty() ? QStringLiteral("INSERT INTO AYARLAR DEFAULT VALUES")
                                    : QStringLiteral("INSERT INTO AYARLAR (%1) VALUES (%2)")
                                          .arg(columns.join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        insert.setParam(it.key(), it.value());
    insert.execute();
}

void SettingsRow::writeUpdate(const Row& before, Row& row)
{
    QStringList sets;
    QHash<QString, QVariant> params;
    for (const char* column : kEdited) {
        const int i = fieldIndex(name(column));
        if (i < 0)
            continue;
        // The null states are compared as well, so going from null to an empty text, or back,
        // counts as a change whatever sameValue makes of the two.
        if (sameValue(before.value(i), row.value(i)) && before.value(i).isNull() == row.value(i).isNull())
            continue;
        sets << name(column) + QStringLiteral("=:") + name(column);
        params.insert(name(column), row[i]);
    }
    if (sets.isEmpty())
        return;
    // No key: the row is found by the values it was read with, and only one
    // such row is changed, so a second row keeps its own values.
    QStringList condition;
    // SONSAAT is not among these columns, so a cut-off written in the meantime does not make the
    // update miss its row.
    for (const char* column : kIdentity) {
        const int i = fieldIndex(name(column));
        if (i < 0)
            continue;
        // In SQL, "=" with null is never true, so a null column needs IS NULL or the row would not
        // be found.
        if (before.value(i).isNull()) {
            condition << name(column) + QStringLiteral(" IS NULL");
        } else {
            // The O_ prefix keeps old and new values apart. Changing MAILPORT from 25 to 587 sets
            // MAILPORT=:MAILPORT with 587 where MAILPORT=:O_MAILPORT with 25.
            condition << name(column) + QStringLiteral("=:O_") + name(column);
            params.insert(QStringLiteral("O_") + name(column), before.value(i));
        }
    }
    db::Query update(connection());
    update.setSql(connection().dialect().updateOneRow(QStringLiteral("AYARLAR"), sets.join(QLatin1Char(',')),
                                                      condition.join(QStringLiteral(" AND "))));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        update.setParam(it.key(), it.value());
    if (update.execute() == 0)
        throw db::DbError(QStringLiteral("Ayarlar başka bir yerde değiştirilmiş; kayıt yapılamadı. "
                                         "Pencereyi kapatıp yeniden açın."));
}

} // namespace vt::business
