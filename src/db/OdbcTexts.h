#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace vt::db {

// Texts that Qt's ODBC driver cannot send whole over FreeTDS. Qt turns its
// Unicode binding off for that driver and binds every text as VARCHAR, which
// FreeTDS converts to the database's code page: a character the code page
// lacks (an emoji, another script) makes the statement fail, and another
// code page than Windows Turkish would change Turkish letters. A statement
// that writes or searches by a text beyond ASCII is therefore run here, on the statement
// handle Qt has prepared, with its texts bound as NVARCHAR (UTF-16) and every
// other value bound as Qt binds it.
class OdbcTexts {
public:
    // Whether a prepared query with its values bound must be run here: an ODBC
    // connection whose driver Qt binds narrow, and a text value beyond ASCII.
    static bool needed(const QSqlQuery& query);

    enum class Read {
        FirstValue, // a write: its row count, and the first value of a result (a new ID)
        Rows, // a read: every row of the first result set
    };
    struct Outcome {
        int rowsAffected = -1;
        QVariant firstValue; // first column of the first row of the first result set, as text
        // With Read::Rows: the first result set's column names and rows, each
        // value as Qt's driver would give it.
        QStringList fields;
        QVector<QVector<QVariant>> rows;
    };
    // Runs it; raises DbError (with SQL Server's causes) on failure.
    static Outcome run(QSqlQuery& query, Read read = Read::FirstValue);
};

} // namespace vt::db
