/*
 * Runs the order dispatch from program start to exit status without a window: settings and logging
 * first, then an offscreen application, the database, and one batch run per day.
 * RunScheduledDispatch drives it, and the helpers turn a failure into one Turkish line through
 * problem() and a status for the process to end with. openDatabase picks PostgreSQL, SQL Server or
 * the embedded file from the settings, and its connection then serves either markPhoned or the
 * batch runs. The summaries go to standard output and the log, and DispatchExitFor reduces them to
 * a single status.
 */
#include "app/HeadlessDispatch.h"

#include "app/BusinessDatabase.h"
#include "app/ConnectionBootstrap.h"
#include "business/BusinessContext.h"
#include "db/DateText.h"
#include "db/DbError.h"
#include "db/LocalSettings.h"
#include "db/Logging.h"
#include "db/Query.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/MissedDays.h"
#include "dispatch/MissingBranches.h"
#include "dispatch/PhonedMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace vt {

namespace {

// One line on standard error: the scheduled run's way of saying what is wrong.
void problem(const QString& text)
{
    // simplified() folds line breaks and runs of spaces into single spaces, so an error text of
    // several lines still comes out as one.
    QString line = text.simplified();
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
    // RunScheduledDispatch installs the logging with toStandardError off, which keeps this copy
    // from appearing a second time on standard error.
    qCWarning(lcDispatch, "Zamanlanmış iletim: %s", qUtf8Printable(line));
}

// Words the reason why a settings file blocks the start. A state without a case of its own is
// reported as a damaged file.
QString settingsLine(const QString& path, const LocalSettings::FileCheck& check)
{
    using State = LocalSettings::FileCheck::State;
    QString text;
    switch (check.state) {
    case State::NotAFile:
        text = QStringLiteral("Yerel ayarlar dosyasının yerinde bir klasör var: %1.");
        break;
    case State::Unreadable:
        text = QStringLiteral("Yerel ayarlar dosyası okunamıyor: %1.");
        break;
    case State::InvalidValue:
        text = QStringLiteral("Yerel ayarlar dosyasında programın tanımadığı bir değer var: %1.");
        break;
    default:
        text = QStringLiteral("Yerel ayarlar dosyası bozuk, ayarlar okunamıyor: %1.");
        break;
    }
    // The path is filled in first and the detail below is formatted on its own, so a percent sign
    // in either is not taken for a placeholder.
    text = text.arg(QDir::toNativeSeparators(path)) + QStringLiteral(" İletim yapılmadı.");
    if (!check.detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(check.detail);
    return text;
}

// --mark-phoned: the supplier's unsent lines of the day marked as told by
// telephone (channel TELEFON in the record), nothing sent.
int markPhoned(const db::Connection& connection, const QDate& day, const QString& value)
{
    // RunScheduledDispatch calls this function outside its own try block, so a database error has
    // to become an exit status here. The connection stays open on every path, as the caller
    // removes it.
    try {
        QString why;
        const int supplierId = ResolveSupplier(connection, value, &why);
        if (supplierId == 0) {
            problem(why);
            return DispatchUsage;
        }
        db::Query card(
            connection,
            QStringLiteral("SELECT ID AS TED_ID, UNVAN, GSM, MAIL, MAIL2, YONTEM FROM TEDARIKCI WHERE ID=:ID"));
        card.setParam(QStringLiteral("ID"), supplierId);
        card.open();
        // Read while the cursor still stands on the row, hence before close().
        const dispatch::Supplier supplier = dispatch::Supplier::fromCurrentRow(card);
        card.close();
        const dispatch::PhonedMark mark = dispatch::MarkPhoned(connection, day, supplier, ScheduledUser());
        // A non-empty `refused` means the mark was not made. The status tells the two kinds apart:
        // 10 when an earlier message's outcome is unknown, otherwise 11.
        if (!mark.refused.isEmpty()) {
            problem(QStringLiteral("%1: işaretlenmedi. %2").arg(supplier.unvan, mark.refused));
            return mark.unknownOutcome ? DispatchUnknownOutcome : DispatchClaimedElsewhere;
        }
        const QString line = QStringLiteral("%1 (%2): %3 satır telefonla iletildi olarak işaretlendi.")
                                 .arg(supplier.unvan, dateText(day))
                                 .arg(mark.lines);
        std::fprintf(stdout, "%s\n", qUtf8Printable(line));
        std::fflush(stdout);
        qCInfo(lcDispatch, "%s", qUtf8Printable(line));
        return DispatchOk;
    } catch (const db::DbError& e) {
        qCWarning(lcDatabase, "Telefonla iletildi işareti: %s", qUtf8Printable(e.message()));
        problem(QStringLiteral("İşaretleme veritabanı hatasıyla yarıda kaldı: %1")
                    .arg(e.cause().isEmpty() ? e.message() : e.cause()));
        return DispatchNoDatabase;
    }
}

// What openDatabase hands back. The connection is for use only while status is DispatchOk; with
// any other status the problem line has already been written and the caller just returns the
// status.
struct Opened {
    db::Connection connection;
    int status = DispatchOk;
};

// Words a failed opening of the embedded file, with the absolute path, because a scheduled run's
// working directory is seldom the one the reader has in mind.
QString embeddedLine(const EmbeddedOpen& opened, const QString& file)
{
    const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QString text;
    switch (opened.failure) {
    case EmbeddedOpen::Failure::Missing:
        // Missing covers two situations: the file exists but has no order tables, or there is no
        // file at all. Asking the file system again picks the right sentence.
        text = QFileInfo::exists(file) ? QStringLiteral("Veritabanı dosyasında sipariş tabloları yok: %1.")
                                       : QStringLiteral("Veritabanı dosyası bulunamadı: %1.");
        text = text.arg(path) + QStringLiteral(" --database ile ya da yerel ayarlardaki bağlantıyla gösteriniz.");
        break;
    case EmbeddedOpen::Failure::ReadOnly:
        text = QStringLiteral("Veritabanı dosyasına ya da bulunduğu klasöre yazılamıyor: %1. "
                              "Bu kullanıcının yazma iznini kontrol ediniz.")
                   .arg(path);
        break;
    case EmbeddedOpen::Failure::Damaged:
        text = QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil: %1.").arg(path);
        break;
    default:
        text = QStringLiteral("Veritabanı dosyası açılamadı: %1.").arg(path);
        break;
    }
    text += QStringLiteral(" İletim yapılmadı.");
    // For ReadOnly the sentence above already says what to check, so the technical detail is left
    // out.
    if (!opened.detail.isEmpty() && opened.failure != EmbeddedOpen::Failure::ReadOnly)
        text += QStringLiteral(" (%1)").arg(opened.detail.simplified());
    return text;
}

// Both texts go into one arg() call, which replaces the markers in a single pass: a "%2" inside
// `what` stays as it is. An empty cause adds nothing, not even the space.
QString unreachableLine(const QString& what, const QString& cause)
{
    return QStringLiteral("İş veritabanına bağlanılamadı (%1). İletim yapılmadı.%2")
        .arg(what, cause.isEmpty() ? QString() : QStringLiteral(" ") + cause.simplified());
}

// The business database as the program reaches it, without any window.
Opened openDatabase(const LocalSettings& settings, const QString& databaseFile)
{
    // The first configured route decides: PostgreSQL, then the connection directory, then the
    // embedded file. A server that cannot be reached does not fall through to the next route, so
    // orders are not read from a database other than the configured one. `databaseFile` counts
    // only for the embedded route.
    Opened result;
    const QString name = bootstrap::uniqueConnectionName(QStringLiteral("Zamanlanmis"));
    if (settings.usesPostgreSql()) {
        const db::PostgreSqlServer server = PostgreSqlServerOf(settings);
        // Registered before the connection attempt, because the catch block below logs the error's
        // text.
        logging::addSecret(server.password);
        try {
            result.connection = db::Connection::openPostgreSql(server, name);
            // A reachable database without the order tables is as useless to the run as an
            // unreachable one. The connection is removed right here, since the caller returns on a
            // bad status without touching it.
            if (result.connection.isEmpty()) {
                problem(QStringLiteral("PostgreSQL veritabanında sipariş tabloları yok (%1:%2, %3). İletim yapılmadı.")
                            .arg(server.host)
                            .arg(server.port)
                            .arg(server.database));
                result.connection.remove();
                result.status = DispatchNoDatabase;
            }
        } catch (const db::DbError& e) {
            qCWarning(lcConnection, "PostgreSQL'e bağlanılamadı: %s", qUtf8Printable(e.message()));
            problem(unreachableLine(QStringLiteral("PostgreSQL %1:%2").arg(server.host).arg(server.port),
                                    e.cause().isEmpty() ? e.message() : e.cause()));
            result.status = DispatchNoDatabase;
        }
        return result;
    }
    if (settings.hasDirectory()) {
        const bootstrap::DirectorySettings directory = bootstrap::DirectorySettings::from(settings);
        try {
            // The directory is asked first; its answer supplies the login from which the SQL
            // Server address is composed. An error in any of these steps lands in the same catch
            // block and names the directory's host.
            const bootstrap::ServerLogin login = bootstrap::lookupDirectory(directory);
            const QString address = bootstrap::composeAddress(login);
            result.connection =
                bootstrap::openSqlServer(address, login, bootstrap::SqlServerOptions::from(settings), name);
            qCInfo(lcConnection, "İş veritabanına bağlanıldı: %s", qUtf8Printable(address));
        } catch (const db::DbError& e) {
            qCWarning(lcConnection, "SQL Server'a bağlanılamadı: %s", qUtf8Printable(e.message()));
            problem(unreachableLine(QStringLiteral("bağlantı dizini %1").arg(directory.host), e.message()));
            result.status = DispatchNoDatabase;
        }
        return result;
    }
    const QString file = databaseFile.isEmpty() ? defaultEmbeddedDatabaseFile() : databaseFile;
    const EmbeddedOpen opened = openEmbeddedDatabase(file, name, false);
    // Read-only and damaged files have statuses of their own (5 and 6). Any other failure, a
    // missing file included, ends as 1.
    switch (opened.failure) {
    case EmbeddedOpen::Failure::None:
        result.connection = opened.connection;
        return result;
    case EmbeddedOpen::Failure::ReadOnly:
        result.status = DispatchDatabaseReadOnly;
        break;
    case EmbeddedOpen::Failure::Damaged:
        result.status = DispatchDatabaseDamaged;
        break;
    default:
        result.status = DispatchNoDatabase;
        break;
    }
    problem(embeddedLine(opened, file));
    return result;
}

// The application: QtGui for the PDF order lists, on the offscreen platform
// whatever the environment says, so that no display is needed or touched.
std::unique_ptr<QGuiApplication> makeApplication(int argc, char* argv[], std::vector<char*>& arguments, int& count)
{
    // Must be set before the application object exists, because Qt loads its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to the argument strings for its whole life, so these two are
    // static. For the same reason the vector and the count belong to the caller, which declares
    // them ahead of the application and so destroys them after it.
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    arguments.assign(argv, argv + argc);
    arguments.push_back(platform); // the last -platform given wins
    arguments.push_back(offscreen);
    arguments.push_back(nullptr);
    // The closing null pointer is not counted: with argc 3 the vector holds six entries and count
    // is 5.
    count = argc + 2;
    auto app = std::make_unique<QGuiApplication>(count, arguments.data());
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    return app;
}

} // namespace

// The checks run from the gravest outcome to the mildest and the first hit decides. A run with
// both a failed supplier (7) and marks left in the journal (8) therefore ends with 7. A dry run
// ends with 0 whatever it lists, since it was not meant to send.
int DispatchExitFor(const dispatch::RunSummary& summary)
{
    if (summary.dryRun)
        return DispatchOk;
    if (summary.anyFailed())
        return DispatchSupplierFailed;
    // Lines that no run can send stay unsent: a supplier whose method the run
    // does not know, lines without a supplier.
    const bool leftUnsent = summary.linesWithoutSupplier > 0
        || std::any_of(summary.suppliers.cbegin(), summary.suppliers.cend(),
                       [](const dispatch::SupplierOutcome& s) { return !s.note.isEmpty(); });
    if (leftUnsent)
        return DispatchUnsendable;
    if (summary.anyUnknown())
        return DispatchUnknownOutcome;
    if (summary.anyClaimed())
        return DispatchClaimedElsewhere;
    // Reached only when nothing failed, stayed unsendable, was unknown or was claimed: the
    // messages are out and just the marks are waiting.
    for (const dispatch::SupplierOutcome& s : summary.suppliers)
        if (s.marksJournaled)
            return DispatchMarksJournaled;
    return DispatchOk;
}

// Reduces several days to one status. The numbers do not rise with gravity, so taking the maximum
// would be wrong: days ending with 8, 12 and 7 give 7, not 12.
int DispatchExitFor(const QList<dispatch::RunSummary>& days)
{
    // Same order as the checks in the one-day overload. A new status has to be added in both
    // places, otherwise a run over several days would report it as 0.
    static const int gravest[] = {DispatchSupplierFailed, DispatchUnsendable, DispatchUnknownOutcome,
                                  DispatchClaimedElsewhere, DispatchMarksJournaled};
    QList<int> statuses;
    for (const dispatch::RunSummary& day : days)
        statuses << DispatchExitFor(day);
    for (const int status : gravest) {
        if (statuses.contains(status))
            return status;
    }
    return DispatchOk;
}

// `*days` receives the default before any check, so it holds a usable number on every return path,
// also when the setting is empty or refused.
bool LookBackDays(int* days, QString* problemText)
{
    const QString key = QStringLiteral("DispatchLookBackDays");
    const QString text = LocalSettings::current().text(key).trimmed();
    *days = dispatch::defaultLookBackDays;
    if (text.isEmpty())
        return true;
    bool number = false;
    const int value = text.toInt(&number);
    // "abc" and "7.5" fail the conversion, "-1" and "400" the range. 0 is accepted and means no
    // day before today.
    if (!number || value < 0 || value > dispatch::maxLookBackDays) {
        *problemText = QStringLiteral("Yerel ayarlardaki %1 değeri geçersiz: \"%2\". 0 ile %3 arasında bir gün sayısı "
                                      "yazınız (boş: %4). İletim yapılmadı.")
                           .arg(key, text)
                           .arg(dispatch::maxLookBackDays)
                           .arg(dispatch::defaultLookBackDays);
        return false;
    }
    *days = value;
    return true;
}

// Uses the effective user id, so the record names the account whose permissions the process runs
// with.
QString ScheduledUser()
{
    QString name;
    // getpwuid returns null for a user id without an account entry. Then the USER variable is
    // taken, and if that is unset too, a text such as "uid 1000".
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER", QStringLiteral("uid %1").arg(::geteuid()));
    return QStringLiteral("zamanlanmış (%1)").arg(name);
}

// Reads the whole supplier table once and compares in the program, so that Turkish case rules
// apply whatever the database's own collation does.
int ResolveSupplier(const db::Connection& connection, const QString& value, QString* problemText)
{
    const QString wanted = value.trimmed();
    bool numeric = false;
    const int id = wanted.toInt(&numeric);
    db::Query q(connection, QStringLiteral("SELECT ID, UNVAN FROM TEDARIKCI"));
    q.open();
    QList<int> exact, folded;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Under Turkish rules "i" becomes "İ" and "ı" becomes "I", so "ilk gıda" finds "İLK GIDA". The
    // default rules would turn it into "ILK GIDA" and miss it.
    const QString wantedUpper = turkish.toUpper(wanted);
    for (bool more = q.first(); more; more = q.next()) {
        const int rowId = q.integer(QStringLiteral("ID"));
        const QString title = q.text(QStringLiteral("UNVAN"));
        // A matching number wins at once, even over a title matched in an earlier row. A number
        // that no supplier has can still match a title made of digits.
        if (numeric && rowId == id)
            return id;
        if (title.trimmed() == wanted)
            exact << rowId;
        else if (turkish.toUpper(title.trimmed()) == wantedUpper)
            folded << rowId;
    }
    q.close();
    // Exact titles outrank those that differ in case: one exact and two folded matches give the
    // exact one. Two exact matches are ambiguous, and the message lists their numbers.
    const QList<int>& found = exact.isEmpty() ? folded : exact;
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        *problemText = QStringLiteral("\"%1\" numaralı ya da unvanlı bir tedarikçi yok. İletim yapılmadı.").arg(wanted);
    } else {
        QStringList ids;
        for (int f : found)
            ids << QString::number(f);
        *problemText = QStringLiteral("\"%1\" unvanlı birden çok tedarikçi var (no %2); --supplier ile numarasını "
                                      "veriniz. İletim yapılmadı.")
                           .arg(wanted, ids.join(QStringLiteral(", ")));
    }
    return 0;
}

int RunScheduledDispatch(int argc, char* argv[], const QString& configFile, const QString& databaseFile,
                         const DispatchOptions& options)
{
    const QString settingsPath = configFile.isEmpty() ? LocalSettings::defaultPath() : configFile;
    // Has to come first, because the logging set up below and everything after it read
    // LocalSettings::current().
    LocalSettings::setCurrent(settingsPath);
    {
        // Before anything else, Qt's own start included: standard error carries
        // only this run's own lines (cron mails it, the journal keeps it); the
        // log file has everything. An unreadable settings file gives the defaults.
        QCoreApplication::setApplicationName(QStringLiteral("velmora-tedarik"));
        logging::Options log;
        log.level = logging::levelFromText(LocalSettings::current().logLevel());
        log.directory = LocalSettings::current().logDirectory();
        log.toStandardError = false;
        logging::install(log);
    }
    std::vector<char*> arguments;
    int count = 0;
    const std::unique_ptr<QGuiApplication> app = makeApplication(argc, argv, arguments, count);

    // A file that cannot be read would make every key read as its default: the
    // run would go to the embedded database instead of the shared one.
    const LocalSettings::FileCheck check = LocalSettings::current().prepareFile();
    if (check.blocksStart()) {
        problem(settingsLine(settingsPath, check));
        return DispatchSettingsUnreadable;
    }
    int lookBack = dispatch::defaultLookBackDays;
    // With --day the look-back is not used, so the setting is not even read and a wrong value in
    // it cannot stop such a run.
    if (QString why; !options.day.isValid() && !LookBackDays(&lookBack, &why)) {
        problem(why);
        return DispatchSettingsUnreadable;
    }
    Opened opened = openDatabase(LocalSettings::current(), databaseFile);
    if (opened.status != DispatchOk)
        return opened.status;
    db::Connection& connection = opened.connection;
    // The settings and "today" of this run, as a window has them from its context.
    business::BusinessContext business(connection);
    // Taken once, so a run that goes on past midnight keeps working with the day it started on.
    const QDate today = business.today();
    qCInfo(lcDispatch, "Zamanlanmış iletim başladı: %s%s%s (ayarlar: %s)",
           qUtf8Printable(options.day.isValid() ? QStringLiteral("gün %1").arg(options.day.toString(Qt::ISODate))
                                                : QStringLiteral("son %1 günün gönderilmemiş satırları ve bugün (%2)")
                                                      .arg(lookBack)
                                                      .arg(today.toString(Qt::ISODate))),
           options.supplier.isEmpty() ? "" : ", tedarikçi ", qUtf8Printable(options.supplier),
           qUtf8Printable(settingsPath));
    int status = DispatchOk;
    // Marking replaces the dispatch entirely. Without --day it covers today alone; the look-back
    // plays no part.
    if (!options.markPhoned.isEmpty()) {
        status = markPhoned(connection, options.day.isValid() ? options.day : today, options.markPhoned);
        connection.remove();
        return status;
    }
    try {
        dispatch::RunOptions runOptions;
        runOptions.dryRun = options.dryRun;
        runOptions.resendUnknown = options.resendUnknown;
        // 0 leaves the default that RunOptions brings along.
        if (options.parallel > 0)
            runOptions.parallel = options.parallel;
        runOptions.user = ScheduledUser();
        // Resolved before the record tables and the first day, so a mistyped supplier ends the run
        // before anything is sent.
        if (!options.supplier.isEmpty()) {
            QString why;
            const int supplierId = ResolveSupplier(connection, options.supplier, &why);
            if (supplierId == 0) {
                problem(why);
                connection.remove();
                return DispatchUsage;
            }
            runOptions.suppliers << supplierId;
        }
        dispatch::EnsureRecordTables(connection);
        // Without --day: every day with a line left unsent within the
        // look-back (a run missed while the machine was off), then today; each
        // day is the one-day run as it always was, with a summary of its own.
        const QList<QDate> days =
            options.day.isValid() ? QList<QDate>{options.day} : dispatch::DaysToDispatch(connection, today, lookBack);
        QList<dispatch::RunSummary> summaries;
        for (const QDate& day : days) {
            dispatch::RunSummary summary;
            {
                // Settings are built anew for each day, and refresh() supplies the business part,
                // so a day does not depend on what was read for the one before. The inner block
                // ends the DispatchRun before its summary is printed.
                dispatch::RunSettings settings = dispatch::RunSettings::fromLocal();
                settings.business = business.refresh();
                dispatch::DispatchRun run(connection, day, day.toString(dateFormat()), settings);
                summary = run.Batch(runOptions);
            }
            QString text = summary.text();
            // A dry run also names the branches without an order, to be called before the real run.
            if (options.dryRun) {
                if (!text.endsWith(QLatin1Char('\n')))
                    text += QLatin1Char('\n');
                text += dispatch::MissingBranchesText(dispatch::ReadMissingBranches(connection, day), day);
            }
            // From the second summary on, a blank line separates it from the one above. The
            // closing newline is added only when the text lacks one.
            std::fprintf(stdout, "%s%s%s", summaries.isEmpty() ? "" : "\n", qUtf8Printable(text),
                         text.endsWith(QLatin1Char('\n')) ? "" : "\n");
            // Output into a pipe or file is buffered in blocks. Flushing per day keeps the
            // finished summaries if a later day is cut short.
            std::fflush(stdout);
            qCInfo(lcDispatch).noquote() << QStringLiteral("Zamanlanmış iletimin özeti:\n") + text;
            // Reported as a line of its own; the exit status is worked out separately from the
            // summaries.
            if (!summary.recordProblem.isEmpty())
                problem(summary.recordProblem);
            summaries << summary;
        }
        if (days.size() > 1) {
            QStringList names;
            for (const QDate& day : days)
                names << dateText(day);
            const QString line =
                QStringLiteral("\nGönderilmemiş satırı olan günler gönderildi (son %1 gün ve bugün): %2\n")
                    .arg(lookBack)
                    .arg(names.join(QStringLiteral(", ")));
            std::fprintf(stdout, "%s", qUtf8Printable(line));
            std::fflush(stdout);
        }
        status = DispatchExitFor(summaries);
    } catch (const db::DbError& e) {
        // Days already finished keep their printed summaries, but the process ends with 1 and
        // their own statuses are not evaluated.
        qCWarning(lcDatabase, "Zamanlanmış iletim: %s", qUtf8Printable(e.message()));
        problem(QStringLiteral("İletim veritabanı hatasıyla yarıda kaldı: %1")
                    .arg(e.cause().isEmpty() ? e.message() : e.cause()));
        status = DispatchNoDatabase;
    } catch (const std::exception& e) {
        // A fault outside the database (the order list's folder, memory):
        // said in a line of its own rather than ending the process unexplained.
        problem(QStringLiteral("İletim beklenmeyen bir hatayla yarıda kaldı; günlük dosyasına bakınız. "
                               "Teknik ayrıntı: %1")
                    .arg(QString::fromUtf8(e.what())));
        status = DispatchStopped;
    }
    // Reached after success and after both kinds of error, so the connection is removed in each
    // case.
    connection.remove();
    qCInfo(lcDispatch, "Zamanlanmış iletim bitti, çıkış durumu %d", status);
    return status;
}

} // namespace vt
