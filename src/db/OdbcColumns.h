#pragma once

#include <QSqlRecord>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace vt::db {

// Columns that Qt's ODBC driver cannot read intact over FreeTDS, read by the
// data layer itself through the statement's ODBC handle:
// - time(n) (SQL_SS_TIME2, -154), which Qt maps to a byte array: read as text
//   and given as a QTime (SONSAAT would otherwise read as "unset");
// - nvarchar(max) / varchar(max) (no column size), which Qt 6.4 reads as an
//   empty text once it is longer than 256 characters.
// Every other column is read by Qt as before.
class OdbcColumns {
public:
    // Which columns of a result need reading here; none for other drivers.
    OdbcColumns(const QSqlQuery& query, const QSqlRecord& record);
    bool any() const { return !m_special.isEmpty(); }
    // Column i of the current row: read here when it needs it, else by Qt.
    // Columns must be asked for in ascending order within a row.
    QVariant value(QSqlQuery& query, int column) const;

    // Column `column` (0-based) of the statement's current row, read by its
    // SQL type (as SQLDescribeCol gives it) into the value Qt would give:
    // integers, numbers as double, date, time (time(n) too), date-time,
    // bytes; texts and every other type as the whole UTF-16 text.
    // For a statement Qt did not run itself.
    static QVariant read(void* statement, int column, int sqlType);

    // The SQL type numbers concerned.
    static constexpr int sqlSsTime2 = -154;
    static constexpr int sqlSsTimestampOffset = -155;

private:
    enum class Kind { Time, LongText };
    QHash<int, Kind> m_special;
    void* m_statement = nullptr;
};

} // namespace vt::db
