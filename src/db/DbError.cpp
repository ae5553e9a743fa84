/*
 * Turns a failed statement's QSqlError into a DbError holding the technical message, a Turkish
 * cause for the user and flags that tell callers whether the failure was busy, lost or damaged.
 * The fromSql overload that takes a kind routes by database: SQLite failures are looked up in the
 * causes table by result code and then by English text, PostgreSQL ones by SQLSTATE, SQL Server
 * ones by message number and text. A lost connection is built by connectionLost instead of the
 * ordinary path, because it carries its own flag. userText finally joins cause and message for
 * display.
 */
#include "db/DbError.h"

#include <QSqlError>

namespace vt::db {

namespace {

// SQLite's primary result codes for the failures a user can meet.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
    // A statement on a table the database lacks: SQLite gives it the generic
    // code, so it is known by its text alone.
    MissingTable = -1,
};

struct Cause {
    // A primary result code, or -1 for the entry known by its text. findCause compares this with a
    // number from 0 to 255, so -1 can never match by code.
    int code;
    const char* englishText; // the library's text for the code
    // UTF-8 bytes, so readers must decode them with QString::fromUtf8; a Latin-1 conversion would
    // garble the Turkish letters.
    const char* turkish;
};

// One place for every known cause: a short sentence a branch user understands.
const Cause causes[] = {
    {Busy, "database is locked",
     "Veritabanı şu anda başka bir bilgisayarın kaydı nedeniyle meşgul. Birkaç saniye bekleyip "
     "işlemi yeniden deneyin."},
    {Locked, "database table is locked",
     "Veritabanı şu anda başka bir işlem nedeniyle meşgul. Birkaç saniye bekleyip işlemi yeniden "
     "deneyin."},
    {ReadOnly, "attempt to write a readonly database",
     "Veritabanı dosyasına yazılamıyor (salt okunur). Dosyanın yazma iznini bilgisayar "
     "yöneticinize açtırın."},
    {IoError, "disk I/O error",
     "Veritabanı dosyası okunurken ya da yazılırken disk hatası oluştu. Diski ve dosyayı bilgisayar "
     "yöneticinize kontrol ettirin."},
    {Corrupt, "database disk image is malformed",
     "Veritabanı dosyası bozulmuş. Programı kapatın ve bilgisayar yöneticinize başvurun; dosyanın "
     "yedekten geri yüklenmesi gerekebilir."},
    {Full, "database or disk is full",
     "Diskte yer kalmadığı için veritabanına yazılamadı. Diskte yer açıp işlemi yeniden deneyin."},
    {CantOpen, "unable to open database file",
     "Veritabanı dosyası açılamadı. Dosyanın yerini ve erişim izinlerini bilgisayar yöneticinize "
     "kontrol ettirin."},
    {MissingTable, "no such table",
     "Veritabanında programın kullandığı bir tablo yok; veritabanı bu sürüme göre kurulmamış olabilir. "
     "Sistem yöneticinize haber verin."},
    {NotADatabase, "file is not a database",
     "Seçilen dosya bu programın veritabanı değil ya da okunamıyor. Doğru veritabanı dosyasını "
     "seçin veya bilgisayar yöneticinize başvurun."},
};

// Looks by code first and by wording second, so a known code decides even when the text mentions
// another failure. A zero, negative or unlisted code leaves the choice to the text; null means
// that neither matched.
const Cause* findCause(int nativeCode, const QString& text)
{
    // Extended codes keep the primary code in their low byte.
    const int primary = nativeCode > 0 ? (nativeCode & 0xff) : 0;
    // For example 517, an extended form of busy, is 0x205 and keeps 5, which finds the Busy entry.
    // The generic code 1 matches nothing here and goes on to the text search.
    for (const Cause& c : causes) {
        if (primary == c.code)
            return &c;
    }
    for (const Cause& c : causes) {
        if (text.contains(QLatin1String(c.englishText), Qt::CaseInsensitive))
            return &c;
    }
    return nullptr;
}

} // namespace

QString embeddedErrorCause(int nativeCode, const QString& text)
{
    const Cause* c = findCause(nativeCode, text);
    return c ? QString::fromUtf8(c->turkish) : QString();
}

// Uses the same lookup as embeddedErrorCause, so the busy flag and the sentence shown come from
// the same entry.
bool isEmbeddedBusy(int nativeCode, const QString& text)
{
    const Cause* c = findCause(nativeCode, text);
    return c && (c->code == Busy || c->code == Locked);
}

bool isEmbeddedDamage(int nativeCode, const QString& text)
{
    const Cause* c = findCause(nativeCode, text);
    return c && (c->code == Corrupt || c->code == NotADatabase);
}

DbError DbError::fromSql(const QSqlError& error, bool embedded, const QString& text)
{
    QString message = text;
    // A text given by the caller replaces the driver's words in the message; they are still
    // searched for the cause below.
    if (message.isEmpty()) {
        // The library's own words first, the driver's step after them.
        message = error.databaseText();
        if (message.isEmpty())
            message = error.text();
        // QSqlError::text() already joins both texts, so without the contains check the fallback
        // above would show the driver's words twice.
        if (!error.driverText().isEmpty() && !message.contains(error.driverText()))
            message += QStringLiteral(" (") + error.driverText() + QLatin1Char(')');
        message = message.trimmed();
    }
    // Here a server error gets its message only; the overload taking a kind fills in the cause and
    // the flags afterwards.
    if (!embedded)
        return DbError(message);
    bool numeric = false;
    int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        code = 0;
    // The raw texts are searched along with the message, because a caller's own text may have
    // displaced the library's words that findCause looks for.
    const QString english = error.databaseText() + QLatin1Char(' ') + error.driverText() + QLatin1Char(' ') + message;
    DbError e(message, embeddedErrorCause(code, english));
    e.m_busy = isEmbeddedBusy(code, english);
    e.m_damaged = isEmbeddedDamage(code, english);
    return e;
}

namespace {
QString missingTableCause()
{
    // The result is dereferenced unchecked, so the causes table must keep an entry matching this
    // text. Code 0 forces the search by text.
    return QString::fromUtf8(findCause(0, QStringLiteral("no such table"))->turkish);
}

QString sharedServerBusyCause()
{
    return QStringLiteral("Veritabanı şu anda başka bir iş istasyonunun kaydıyla meşgul. "
                          "Bilgileriniz ekranda duruyor; birkaç saniye sonra yeniden kaydedin.");
}
} // namespace

static QString connectionLostCause()
{
    return QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi. Ağ bağlantısını denetleyip yeniden deneyin; "
                          "program bağlantıyı bir sonraki işlemde yeniden kurar.");
}

// An empty cause selects the standard sentence; the error is marked lost either way.
DbError DbError::connectionLost(const QString& message, const QString& cause)
{
    DbError e(message, cause.isEmpty() ? connectionLostCause() : cause);
    e.m_lost = true;
    return e;
}

// A transaction cut off before its commit is rolled back by the server, so the user can be told
// that nothing was saved. Once the commit is on its way, a missing answer may hide a success, so
// the outcome is flagged unknown and the user is asked to look before saving again.
DbError DbError::writeLost(const QString& message, bool atCommit)
{
    DbError e(message,
              atCommit ? QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmiş olabilir. Bağlantı yeniden "
                                        "kurulunca kaydın sunucuda olup olmadığına bakın, yoksa yeniden kaydedin.")
                       : QStringLiteral("Sunucu bağlantısı koptu; işlem kaydedilmedi. Bilgileriniz ekranda duruyor; "
                                        "bağlantı yeniden kurulunca yeniden kaydedin."));
    e.m_lost = true;
    e.m_outcomeUnknown = atCommit;
    return e;
}

DbError DbError::reopenCancelled()
{
    DbError e(QStringLiteral("Sunucuya yeniden bağlanma kullanıcı tarafından durduruldu."),
              QStringLiteral("Sunucuya ulaşılamadı; işlem yapılmadı. Ağ bağlantısını denetleyip yeniden deneyin."));
    // Still marked lost, since the connection was not restored; the second flag lets callers tell
    // a user's refusal from a fresh loss.
    e.m_lost = true;
    e.m_cancelled = true;
    return e;
}

DbError DbError::serverBusy(const QString& message)
{
    DbError e(message, sharedServerBusyCause());
    e.m_busy = true;
    return e;
}

// 1205 is a deadlock victim and 1222 an expired lock wait; both leave work that can be tried
// again.
bool isSqlServerRetryable(int nativeCode)
{
    return nativeCode == 1205 || nativeCode == 1222;
}

DbError DbError::fromSql(const QSqlError& error, SqlDialect::Kind kind, const QString& text)
{
    if (kind == SqlDialect::SqlServer) {
        DbError e = fromSql(error, false, text);
        // The driver may join the numbers of several messages with ';'.
        for (const QString& code : error.nativeErrorCode().split(QLatin1Char(';'))) {
            if (isSqlServerRetryable(code.trimmed().toInt())) {
                e.m_cause = sharedServerBusyCause();
                e.m_busy = true;
            }
        }
        // Busy wins over lost, so a deadlock is not reported as a broken link. The error's own
        // text is added because m_message may hold only the caller's words.
        if (!e.m_busy && isSqlServerConnectionLost(e.m_message + QLatin1Char(' ') + error.text()))
            return connectionLost(e.m_message);
        // The driver's texts are English: every failure gets a Turkish cause.
        if (e.m_cause.isEmpty())
            e.m_cause = sqlServerErrorCause(error.nativeErrorCode(), e.m_message);
        return e;
    }
    // SQLite takes the embedded path with its table lookup; any other kind left here gets the
    // plain message.
    if (kind != SqlDialect::PostgreSql)
        return fromSql(error, kind == SqlDialect::Sqlite, text);
    DbError e = fromSql(error, false, text);
    const QString state = error.nativeErrorCode();
    // Tested before the causes are chosen, since a loss must return an error with the lost flag
    // and not just a sentence.
    if (isPostgreSqlConnectionLost(state, e.m_message + QLatin1Char(' ') + error.text())) {
        // m_notRun becomes false for class 08 and for losses known only by their text: the link
        // may have broken after the statement was sent, so repeating a write could apply it twice.
        DbError lost = connectionLost(e.m_message);
        // The server ended the session before it read the statement: shutting
        // down, or the session idle for too long.
        lost.m_notRun = state == QLatin1String("57P01") || state == QLatin1String("57P02")
            || state == QLatin1String("57P03") || state == QLatin1String("57P05") || state == QLatin1String("25P03");
        return lost;
    }
    // A state without a sentence leaves the cause empty, and userText then shows the message
    // alone.
    e.m_cause = postgreSqlErrorCause(state);
    e.m_busy = isPostgreSqlRetryable(state);
    return e;
}

// Takes the first number it knows, in the order given: "3621;2627" skips 3621 and reports the
// duplicate key. Without a known number the text decides, and a general sentence ends the search,
// so the result is never empty.
QString sqlServerErrorCause(const QString& nativeCodes, const QString& text)
{
    for (const QString& part : nativeCodes.split(QLatin1Char(';'))) {
        switch (part.trimmed().toInt()) {
        case 208: // invalid object name
            return missingTableCause();
        case 2601:
        case 2627: // a unique index or key
            return QStringLiteral("Bu kayıt başka bir iş istasyonunda az önce aynı numarayla kaydedildi. "
                                  "Numarayı değiştirip yeniden kaydedin.");
        case 229:
        case 230: // permission denied
            return QStringLiteral("Veritabanı kullanıcısının bu işlem için yetkisi yok. Sistem yöneticinize "
                                  "haber verin.");
        case 2628:
        case 8152: // string or binary data would be truncated
            return QStringLiteral("Girilen metin veritabanındaki alana sığmıyor. Metni kısaltıp yeniden deneyin.");
        default:
            break;
        }
    }
    // FreeTDS's own refusal of a text the database's code page lacks.
    if (text.contains(QLatin1String("Error converting characters into server's character set"), Qt::CaseInsensitive))
        return QStringLiteral("Metindeki bazı karakterler veritabanının karakter kümesinde yok. Bu karakterleri "
                              "çıkarıp yeniden deneyin.");
    if (isSqlServerConnectionLost(text))
        return connectionLostCause();
    return QStringLiteral("SQL Server bu işlemi yapamadı. Teknik ayrıntıyı sistem yöneticinize iletin.");
}

// Works on text alone; the SQLSTATEs 08S01 and 08003 are found only if the driver writes them into
// its message.
bool isSqlServerConnectionLost(const QString& text)
{
    for (const char* lost : {"Communication link failure", "Read from the server failed", "Write to the server failed",
                             "server connection failed", "08S01", "08003", "Connection is no longer usable"}) {
        if (text.contains(QLatin1String(lost), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isPostgreSqlConnectionLost(const QString& sqlState, const QString& text)
{
    // 08: connection exception; 57P01-57P03: the server shuts down or is not
    // ready; 57P05 and 25P03: the server ended an idle session.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
        || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03")
        || sqlState == QLatin1String("57P05") || sqlState == QLatin1String("25P03"))
        return true;
    // Any other SQLSTATE is the server's own answer and settles the matter. A 23505 whose message
    // happens to quote "Broken pipe" is therefore not taken for a lost link.
    if (!sqlState.isEmpty())
        return false;
    // libpq's own words when the link is gone; it gives no SQLSTATE for them.
    for (const char* lost :
         {"server closed the connection unexpectedly", "no connection to the server",
          "could not receive data from server", "could not send data to server", "connection to server was lost",
          "SSL SYSCALL error", "SSL connection has been closed", "terminating connection", "Connection reset by peer",
          "Broken pipe", "connection not open", "database not open"}) {
        if (text.contains(QLatin1String(lost), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isPostgreSqlRetryable(const QString& sqlState)
{
    // serialization_failure, deadlock_detected, lock_not_available
    return sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01")
        || sqlState == QLatin1String("55P03");
}

QString postgreSqlErrorCause(const QString& sqlState)
{
    // Shares its test with the busy flag set in fromSql, so a state added there gets this sentence
    // too.
    if (isPostgreSqlRetryable(sqlState))
        return sharedServerBusyCause();
    if (sqlState == QLatin1String("23505"))
        return QStringLiteral("Bu kayıt başka bir iş istasyonunda az önce aynı numarayla kaydedildi. "
                              "Numarayı değiştirip yeniden kaydedin.");
    if (sqlState == QLatin1String("28P01") || sqlState == QLatin1String("28000"))
        return QStringLiteral("PostgreSQL sunucusu kullanıcı adını ya da şifreyi kabul etmedi. Yerel ayarlar "
                              "dosyasındaki ServerUser ve ServerPassword değerlerini denetleyin.");
    if (sqlState == QLatin1String("3D000"))
        return QStringLiteral("PostgreSQL sunucusunda bu adla bir veritabanı yok. Yerel ayarlar dosyasındaki "
                              "ServerDatabase değerini denetleyin.");
    if (sqlState == QLatin1String("53100"))
        return QStringLiteral("Veritabanı sunucusunun diski dolu. Sistem yöneticinize haber verin.");
    // With an empty text only the SQLSTATE can decide, so an empty state falls through to the
    // empty result.
    if (isPostgreSqlConnectionLost(sqlState, QString()))
        return connectionLostCause();
    if (sqlState == QLatin1String("42P01"))
        return missingTableCause();
    if (sqlState == QLatin1String("42501"))
        return QStringLiteral("Veritabanı kullanıcısının bu tabloya yazma yetkisi yok. Sistem yöneticinize "
                              "haber verin.");
    return {};
}

// With both parts present the cause comes first and the message follows as technical detail; with
// one part, that part stands alone.
QString DbError::userText() const
{
    // A driver may give no text at all; the box never stays empty.
    if (m_cause.isEmpty() && m_message.trimmed().isEmpty())
        return QStringLiteral("Veritabanı işlemi tamamlanamadı. İşlemi yeniden deneyin; sürerse sistem yöneticinize "
                              "haber verin.");
    if (m_cause.isEmpty())
        return m_message;
    if (m_message.isEmpty())
        return m_cause;
    return m_cause + QStringLiteral("\n\nTeknik ayrıntı: ") + m_message;
}

} // namespace vt::db
