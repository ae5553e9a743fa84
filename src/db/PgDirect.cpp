/*
 * Sends SQL straight through libpq on the connection that Qt's PostgreSQL driver already holds,
 * and turns the answers into Qt values. Callers first get the raw connection from handleOf; only a
 * non-null one may go to run or runScript, because those call the resolved function pointers
 * without testing them. run numbers the placeholders, converts the values and executes, while
 * runScript passes its text on as it is. Both end in outcomeOf, which reads the rows, frees the
 * result and reports a failure inside the Outcome instead of throwing. The function table is
 * resolved once and shared by every call.
 */
#include "db/PgDirect.h"

#include "db/LibraryOnDemand.h"
#include "db/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace vt::db::pg {

namespace {

// The few libpq functions used, resolved from the library Qt's driver loaded.
// Their signatures and the constants below are libpq's stable interface.
struct Lib {
    using ExecParams = void* (*)(void*, const char*, int, const unsigned int*, const char* const*, const int*,
                                 const int*, int);
    // Connections and results are both plain void pointers here, so the compiler cannot catch one
    // passed in place of the other.
    ExecParams execParams = nullptr;
    int (*resultStatus)(const void*) = nullptr;
    char* (*resultErrorField)(const void*, int) = nullptr;
    char* (*errorMessage)(const void*) = nullptr;
    int (*ntuples)(const void*) = nullptr;
    int (*nfields)(const void*) = nullptr;
    char* (*fname)(const void*, int) = nullptr;
    unsigned int (*ftype)(const void*, int) = nullptr;
    char* (*getvalue)(const void*, int, int) = nullptr;
    int (*getisnull)(const void*, int, int) = nullptr;
    int (*getlength)(const void*, int, int) = nullptr;
    char* (*cmdTuples)(void*) = nullptr;
    void* (*exec)(void*, const char*) = nullptr;
    void (*clear)(void*) = nullptr;
    int (*status)(const void*) = nullptr;
    // Returns memory allocated by libpq, which must go back through freemem.
    unsigned char* (*unescapeBytea)(const unsigned char*, size_t*) = nullptr;
    void (*freemem)(void*) = nullptr;
    // True only when every pointer above was found; handleOf checks it before giving out a
    // connection.
    bool ok = false;
};

// Resolved on the first call, and C++ makes that initialisation safe between threads. A failure is
// remembered too: the library is not tried again and the warning is logged once per process.
const Lib& lib()
{
    static const Lib l = [] {
        static QLibrary library;
        Lib f;
        if (!LoadFirstOf(library, {std::pair{"pq", 5}, std::pair{"pq", -1}, std::pair{"libpq", -1}})) {
            qCWarning(lcConnection, "libpq yüklenemedi; ifadeler Qt sürücüsüyle gönderiliyor: %s",
                      qUtf8Printable(library.errorString()));
            return f;
        }
        // The chain stops at the first function that is missing, so later pointers stay null. With
        // ok false the table counts as unusable as a whole.
        f.ok = ResolveInto(library, "PQexecParams", f.execParams)
            && ResolveInto(library, "PQresultStatus", f.resultStatus)
            && ResolveInto(library, "PQresultErrorField", f.resultErrorField)
            && ResolveInto(library, "PQerrorMessage", f.errorMessage) && ResolveInto(library, "PQntuples", f.ntuples)
            && ResolveInto(library, "PQnfields", f.nfields) && ResolveInto(library, "PQfname", f.fname)
            && ResolveInto(library, "PQftype", f.ftype) && ResolveInto(library, "PQgetvalue", f.getvalue)
            && ResolveInto(library, "PQgetisnull", f.getisnull) && ResolveInto(library, "PQgetlength", f.getlength)
            && ResolveInto(library, "PQcmdTuples", f.cmdTuples) && ResolveInto(library, "PQexec", f.exec)
            && ResolveInto(library, "PQclear", f.clear) && ResolveInto(library, "PQstatus", f.status)
            && ResolveInto(library, "PQunescapeBytea", f.unescapeBytea) && ResolveInto(library, "PQfreemem", f.freemem);
        if (!f.ok)
            qCWarning(lcConnection, "libpq'da beklenen işlevler yok; ifadeler Qt sürücüsüyle gönderiliyor");
        return f;
    }();
    return l;
}

// ExecStatusType, ConnStatusType and the error field codes.
constexpr int commandOk = 1, tuplesOk = 2, singleTuple = 9;
constexpr int connectionBad = 1;
constexpr int diagSqlState = 'C';

// Type OIDs of the results read as something other than text.
enum Oid : unsigned int {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    OidType = 26,
    Float4 = 700,
    Float8 = 701,
    Numeric = 1700,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    TimestampTz = 1184,
    TimeTz = 1266
};

// Gives a null cell the type its column's other values have, so its cases must stay in step with
// those of readValue.
QMetaType typeOf(unsigned int oid)
{
    switch (oid) {
    case Bool:
        return QMetaType(QMetaType::Bool);
    case Int8:
        return QMetaType(QMetaType::LongLong);
    case Int2:
    case Int4:
    case OidType:
        return QMetaType(QMetaType::Int);
    case Float4:
    case Float8:
    case Numeric:
        return QMetaType(QMetaType::Double);
    case Date:
        return QMetaType(QMetaType::QDate);
    case Time:
    case TimeTz:
        return QMetaType(QMetaType::QTime);
    case Timestamp:
    case TimestampTz:
        return QMetaType(QMetaType::QDateTime);
    case Bytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// "2024-05-01 08:30:00.123+03" and the like as Qt's driver reads them: a
// value with an offset is turned into local time, one without it is local.
QDateTime readTimestamp(const QByteArray& text)
{
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    // Qt reads at most milliseconds; an offset of whole hours needs its minutes.
    const qsizetype sign = qMax(s.lastIndexOf(QLatin1Char('+')), s.indexOf(QLatin1Char('-'), 10));
    QString offset;
    if (sign > 10) {
        offset = s.mid(sign);
        s.truncate(sign);
        // "+03" has three characters and becomes "+03:00"; "+05:30" already has its minutes and
        // stays.
        if (offset.size() == 3)
            offset += QStringLiteral(":00");
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Keeps the dot and three digits: ".123456" becomes ".123". This must follow the removal of
    // the offset, or a short fraction such as ".5+03" would lose part of it.
    if (dot >= 0)
        s.truncate(qMin(s.size(), dot + 4));
    QDateTime dt = QDateTime::fromString(s + offset, Qt::ISODateWithMs);
    if (dt.isValid() && !offset.isEmpty())
        dt = dt.toLocalTime();
    return dt;
}

// Expects cells in text format, which is what run asks for and what PQexec delivers. The row and
// column must lie within the result.
QVariant readValue(const Lib& f, const void* result, int row, int column, unsigned int oid)
{
    if (f.getisnull(result, row, column))
        return QVariant(typeOf(oid));
    const char* raw = f.getvalue(result, row, column);
    const int length = f.getlength(result, row, column);
    // Wraps libpq's memory without copying, so it is valid only until the result is cleared. Each
    // branch below converts it into a value with its own storage.
    const QByteArray text = QByteArray::fromRawData(raw, length);
    switch (oid) {
    case Bool:
        // The server writes booleans as "t" and "f".
        return QVariant(text == "t");
    case Int8:
        return QVariant(text.toLongLong());
    case Int2:
    case Int4:
    case OidType:
        return QVariant(text.toInt());
    case Float4:
    case Float8:
    case Numeric: {
        // The server spells out its special values, so they are matched as words before the
        // general number conversion.
        if (text == "NaN")
            return QVariant(std::nan(""));
        if (text == "Infinity")
            return QVariant(HUGE_VAL);
        if (text == "-Infinity")
            return QVariant(-HUGE_VAL);
        return QVariant(text.toDouble());
    }
    case Date:
        return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    case Time:
    case TimeTz: {
        QString s = QString::fromLatin1(text);
        // A time has no hyphens of its own, so the first sign starts the offset.
        // "08:30:00.123456+03" is cut to "08:30:00.123456" and then to "08:30:00.123"; the offset
        // is dropped without shifting the time.
        const qsizetype zone = qMax(s.indexOf(QLatin1Char('+')), s.indexOf(QLatin1Char('-')));
        if (zone > 0)
            s.truncate(zone);
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            s.truncate(qMin(s.size(), dot + 4));
        return QVariant(QTime::fromString(s, Qt::ISODateWithMs));
    }
    case Timestamp:
    case TimestampTz:
        return QVariant(readTimestamp(text));
    case Bytea: {
        size_t size = 0;
        unsigned char* bytes = f.unescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        if (!bytes)
            return QVariant(QByteArray());
        // Copied with its explicit size, since the bytes may contain zeros, and then released by
        // libpq's own function because libpq allocated them.
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        f.freemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text));
    }
}

// A bound value as text for the server (null stays null); bytes go binary.
struct Bound {
    QByteArray data;
    bool null = false;
    bool binary = false;
};

// The type of the variant alone decides the text form. Types without a case of their own go as
// their string form in UTF-8.
Bound bindValue(const QVariant& v)
{
    Bound b;
    if (!v.isValid() || v.isNull()) {
        b.null = true;
        return b;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.data = v.toBool() ? "true" : "false";
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            b.data = "NaN";
        else if (std::isinf(d))
            b.data = d > 0 ? "Infinity" : "-Infinity";
        else
            b.data = QByteArray::number(d, 'g', 17);
        break;
    }
    case QMetaType::QDate:
        b.data = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QTime:
        b.data = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDateTime: {
        // The wall time with its offset: a timestamp column keeps the wall
        // time, a timestamptz the instant.
        const QDateTime dt = v.toDateTime();
        // Qt writes no offset for a plain local time, so the value is first given a fixed one,
        // which makes the text end in, say, "+03:00".
        b.data = dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
        break;
    }
    case QMetaType::QByteArray:
        b.data = v.toByteArray();
        // Sent raw with its length, so no escaping is needed and a zero byte does not end the
        // value.
        b.binary = true;
        break;
    default:
        b.data = v.toString().toUtf8();
        break;
    }
    return b;
}

// Declared ahead because run and runScript use it before its definition further down.
Outcome outcomeOf(void* connection, void* result);

// Letters beyond ASCII count as well. The test must match the one in Query.cpp, or the two scans
// would disagree about where a name ends.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

void* handleOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver || !db.isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // The variant is read through an untyped pointer below, so its type name must first prove that
    // it holds a libpq connection. Either spelling of the type is accepted.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // constData points at the stored pointer, not at the connection, hence the extra dereference.
    void* connection = *static_cast<void* const*>(handle.constData());
    return connection && lib().ok ? connection : nullptr;
}

// Names are compared in upper case, so `names` must be upper case too. With names ID and AD,
// "AD=:ad AND ID=:ID" becomes "AD=$2 AND ID=$1"; a repeated name gets the same number again.
QString numbered(const QString& sql, const QStringList& names)
{
    // The same scan as Query::placeholders.
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote, as in 'O''N', closes the literal and opens it again at once, so the
            // scan stays right without a special case.
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            out += c;
            continue;
        }
        // Keeps casts intact: in "x::text" the first colon follows an identifier character and the
        // second follows a colon, so both are copied.
        if (c != QLatin1Char(':') || (i > 0 && (sql[i - 1] == QLatin1Char(':') || isIdentifierChar(sql[i - 1])))) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && isIdentifierChar(sql[j]))
            ++j;
        // A colon with no name behind it, or with a digit as in ":30", is ordinary text.
        if (j == i + 1 || sql[i + 1].isDigit()) {
            out += c;
            continue;
        }
        const qsizetype at = names.indexOf(sql.mid(i + 1, j - i - 1).toUpper());
        if (at < 0) {
            out += c;
            continue;
        }
        out += QLatin1Char('$') + QString::number(at + 1);
        // The loop's own increment then lands on the first character after the name.
        i = j - 1;
    }
    return out;
}

// `values` must be in the order of `names`, since the value at index 0 becomes $1. PQexecParams
// accepts a single statement only; several go through runScript.
Outcome run(void* connection, const QString& sql, const QStringList& names, const QVector<QVariant>& values)
{
    const Lib& f = lib();
    Outcome out;
    const QByteArray text = (names.isEmpty() ? sql : numbered(sql, names)).toUtf8();
    // Owns the converted bytes. The arrays below only point into it, so it must live until
    // execParams has returned.
    std::vector<Bound> bound;
    bound.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        bound.push_back(bindValue(v));
    std::vector<const char*> data(bound.size());
    std::vector<int> lengths(bound.size()), formats(bound.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        // A null pointer means SQL NULL. An empty text still has a valid pointer to an empty
        // string, so the two stay distinct.
        data[i] = bound[i].null ? nullptr : bound[i].data.constData();
        lengths[i] = int(bound[i].data.size());
        formats[i] = bound[i].binary ? 1 : 0;
    }
    // No parameter types are given, so the server infers them from the statement. The final 0 asks
    // for text results, as readValue needs.
    void* result =
        f.execParams(connection, text.constData(), int(bound.size()), nullptr, bound.empty() ? nullptr : data.data(),
                     bound.empty() ? nullptr : lengths.data(), bound.empty() ? nullptr : formats.data(), 0);
    return outcomeOf(connection, result);
}

Outcome runScript(void* connection, const QString& sql)
{
    return outcomeOf(connection, lib().exec(connection, sql.toUtf8().constData()));
}

namespace {

// Takes over the result and clears it on both ways out. A null result, which libpq returns when it
// could not even make one, is accepted and becomes an error.
Outcome outcomeOf(void* connection, void* result)
{
    const Lib& f = lib();
    Outcome out;
    const int status = result ? f.resultStatus(result) : -1;
    if (status != commandOk && status != tuplesOk && status != singleTuple) {
        // The error as Qt's driver words it, so that a box reads the same
        // whichever way the statement went.
        QString message = QString::fromUtf8(f.errorMessage(connection));
        QString state;
        if (result) {
            // The field may be missing; a null pointer then gives an empty state, which the check
            // of the connection below can fill in.
            state = QString::fromLatin1(f.resultErrorField(result, diagSqlState));
            message += QStringLiteral("(%1)").arg(state);
        }
        // A link libpq gave up on carries no SQLSTATE: connection_failure.
        if (state.isEmpty() && f.status(connection) == connectionBad)
            state = QStringLiteral("08006");
        out.error =
            QSqlError(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", "Unable to create query"),
                      message, QSqlError::StatementError, state);
        if (result)
            f.clear(result);
        return out;
    }
    out.ok = true;
    if (status == tuplesOk || status == singleTuple) {
        out.hasRows = true;
        const int columns = f.nfields(result);
        const int rows = f.ntuples(result);
        QVector<unsigned int> types(columns);
        for (int c = 0; c < columns; ++c) {
            out.fields << QString::fromUtf8(f.fname(result, c));
            types[c] = f.ftype(result, c);
        }
        out.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = readValue(f, result, r, c, types[c]);
            out.rows.append(std::move(row));
        }
    }
    // Copied at once, because the text belongs to the result and is gone after clear.
    const QByteArray affected(f.cmdTuples(result));
    // An UPDATE of three rows reports "3". Statements that count no rows, such as CREATE TABLE,
    // report an empty text and give 0.
    out.affected = affected.isEmpty() ? (out.hasRows ? int(out.rows.size()) : 0) : affected.toInt();
    f.clear(result);
    return out;
}

} // namespace

} // namespace vt::db::pg
