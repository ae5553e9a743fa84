#pragma once

#include <QVariant>

class QSqlQuery;

namespace vt::db {

// Texts that Qt's ODBC driver cannot send whole over FreeTDS. Qt turns its
// Unicode binding off for that driver and binds every text as VARCHAR, which
// FreeTDS converts to the database's code page: a character the code page
// lacks (an emoji, another script) makes the statement fail, and another
// code page than Windows Turkish would change Turkish letters. A statement
// that writes a text beyond ASCII is therefore run here, on the statement
// handle Qt has prepared, with its texts bound as NVARCHAR (UTF-16) and every
// other value bound as Qt binds it.
class OdbcTexts {
public:
    // Whether a prepared query with its values bound must be run here: an ODBC
    // connection whose driver Qt binds narrow, and a text value beyond ASCII.
    static bool needed(const QSqlQuery& query);

    struct Outcome {
        int rowsAffected = -1;
        QVariant firstValue; // first column of the first row of the first result set, as text
    };
    // Runs it; raises DbError (with SQL Server's busy causes) on failure.
    static Outcome run(QSqlQuery& query);
};

} // namespace vt::db
