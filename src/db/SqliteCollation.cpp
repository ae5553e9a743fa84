/*
 * Lets SQLite sort text in Turkish order by taking the raw handle out of the Qt driver and handing
 * it a comparison function that SQLite calls back.
 */
#include "db/SqliteCollation.h"

#include "schema/SqlDialect.h"

#include <QCollator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#ifdef VT_HAVE_SQLITE3
#include <sqlite3.h>
#endif

namespace vt::db {

#ifdef VT_HAVE_SQLITE3
namespace {
int compareTurkish(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // A collator is not safe to share between threads; each connection's
    // thread gets its own.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    // SQLite gives lengths in bytes, so 6 bytes are 3 QChars. The strings borrow SQLite's memory
    // without a copy and must not outlive this call.
    const QString left = QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2);
    const QString right = QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2);
    const int order = collator.compare(left, right);
    if (order != 0)
        return order;
    // Different texts never compare equal: equality stays exact.
    return left.compare(right, Qt::CaseSensitive);
}
} // namespace
#endif

bool registerTurkishCollation(QSqlDatabase& database)
{
#ifdef VT_HAVE_SQLITE3
    const QVariant handle = database.driver()->handle();
    // The type name is checked before the cast below: another driver's handle holds a different
    // type and would be read as a wrong pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
    if (!db)
        return false;
    return sqlite3_create_collation_v2(db, SqlDialect::turkishCollationName().toUtf8().constData(), SQLITE_UTF16,
                                       nullptr, compareTurkish, nullptr)
        == SQLITE_OK;
#else
    Q_UNUSED(database)
    return false;
#endif
}

} // namespace vt::db
