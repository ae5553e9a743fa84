/*
 * Takes the program from its command line to the main window's event loop. ParseStartupOptions
 * gives either options to run with or an exit status to end with. RunProgram then works in a fixed
 * order: local settings, database, demo data or first administrator, login, main window; a step
 * that fails or is cancelled returns its own exit status and the later ones do not run. The
 * display functions cover the time before that: NoDisplayReason looks at the environment, and
 * EndOnPlatformFailure installs a message handler that turns a fatal Qt message into a Turkish
 * sentence. That handler and EndOnPlatformFailure share the two global pointers.
 */
#include "app/Startup.h"

#include "app/BusinessDatabase.h"
#include "app/DataModule.h"
#include "app/FIlkKurulum.h"
#include "app/FirstRun.h"
#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/LocalSettings.h"
#include "db/Logging.h"
#include "orders/FSipDetay.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"
#include "ui/ServerReconnect.h"

#include "Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vt {

// The statuses are written down in two enums, and whoever starts the program sees just the number.
// If the enums drift apart, the build stops here.
static_assert(int(DispatchNoDatabase) == ExitNoDatabase && int(DispatchUsage) == ExitUsage
                  && int(DispatchSettingsUnreadable) == ExitSettingsUnreadable
                  && int(DispatchDatabaseReadOnly) == ExitDatabaseReadOnly
                  && int(DispatchDatabaseDamaged) == ExitDatabaseDamaged,
              "the scheduled dispatch shares the start-up's exit statuses");

namespace {

// The platform names Qt is asked for: "-platform NAME" (or "--platform") wins
// over QT_QPA_PLATFORM; either may list fallbacks separated by ';', each with
// ":options" after its name.
QStringList requestedPlatforms(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QString requested = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // Starts after the program name and stops one short of the end, so a last "-platform" without
    // a value is ignored. With several, the last one wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            requested = arguments.at(i + 1);
    }
    QStringList names;
    // "wayland;xcb:opt=1" gives "wayland" and "xcb": the options after the colon are cut off, and
    // empty parts are dropped.
    for (const QString& part : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// A set WAYLAND_DISPLAY is taken at its word, without looking for its socket. When it is unset,
// the default socket name wayland-0 is looked for in the runtime folder, since a client would try
// that one too.
bool waylandDisplayExists(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return true;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

// The handler in place before EndOnPlatformFailure(true), put back by EndOnPlatformFailure(false).
// Until then it gets no messages while the list below exists.
QtMessageHandler g_previousHandler = nullptr;
// Qt's messages while the platform starts, held so that on failure the Turkish
// sentence comes first and Qt's own text follows it.
QStringList* g_heldMessages = nullptr;

// Messages below fatal are collected and the start goes on. A fatal one ends the process here:
// returning would let Qt abort, and the caller would see a crash instead of ExitNoDisplay.
void platformFailureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        // The category is put in front unless it is the default one, so a message of
        // "qt.qpa.plugin" is kept as "qt.qpa.plugin: ...".
        if (g_heldMessages)
            g_heldMessages->append(context.category && qstrcmp(context.category, "default") != 0
                                       ? QString::fromLatin1(context.category) + QStringLiteral(": ") + message
                                       : message);
        else if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    // DISPLAY is set but the platform still failed, so the reason names the screen: ":0" gives ":0
    // ekranı yanıt vermiyor".
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString reason = display.isEmpty() ? QStringLiteral("ekran sunucusu yanıt vermiyor")
                                             : QStringLiteral("%1 ekranı yanıt vermiyor").arg(display);
    QStringList lines{NoDisplayText(reason)};
    if (g_heldMessages)
        lines += *g_heldMessages;
    lines << message;
    std::fprintf(stderr, "%s\n", qPrintable(lines.join(QLatin1Char('\n'))));
    std::fflush(stderr);
    // _Exit skips destructors and exit handlers, which would otherwise run over a half-built
    // application. It need not flush the streams either, hence the fflush before it.
    std::_Exit(ExitNoDisplay);
}

QString settingsProblemText(const QString& path, const LocalSettings::FileCheck& check)
{
    using State = LocalSettings::FileCheck::State;
    QString text;
    switch (check.state) {
    case State::NotAFile:
        text = QStringLiteral("Yerel ayarlar dosyasının yerinde bir klasör var:\n%1\n"
                              "Klasörü kaldırınız ya da --config ile bir ayar dosyası gösteriniz.");
        break;
    case State::Unreadable:
        text = QStringLiteral("Yerel ayarlar dosyası okunamıyor:\n%1\n"
                              "Dosyanın bu kullanıcı tarafından okunabildiğini (ör. chmod 600) kontrol ediniz.");
        break;
    case State::Malformed:
        text = QStringLiteral("Yerel ayarlar dosyası bozuk, ayarlar okunamıyor:\n%1\n"
                              "Dosyayı düzeltiniz ya da yedeğinden geri yükleyiniz.");
        break;
    case State::InvalidValue:
        text = QStringLiteral("Yerel ayarlar dosyasında programın tanımadığı bir değer var:\n%1\n"
                              "Değeri düzeltiniz; program bu dosyayla yerel veritabanına geçmez.");
        break;
    // States that do not stop the start have no text. RunProgram shows this result for each state
    // that blocksStart() reports, so a new blocking state needs its own case or the user gets an
    // empty message.
    default:
        return {};
    }
    // The path is filled in before the detail is appended, so a "%1" inside the detail stays as it
    // is.
    text = text.arg(QDir::toNativeSeparators(path));
    text += QStringLiteral("\nProgram kapatılacak.");
    if (!check.detail.isEmpty())
        text += QStringLiteral("\n\nTeknik ayrıntı: ") + check.detail;
    return text;
}

} // namespace

// Returns an empty string as soon as one requested platform could start, otherwise the variables
// that are not set. With neither variable set and no platform asked for, the result is "DISPLAY ve
// WAYLAND_DISPLAY ayarlı değil". A display that is named but does not answer is not noticed here;
// that case ends in platformFailureHandler.
QString NoDisplayReason(const QStringList& arguments, const QProcessEnvironment& environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QStringList platforms = requestedPlatforms(arguments, environment);
    // With no platform asked for, either kind of desktop session will do, so both are tried.
    if (platforms.isEmpty())
        platforms = {QStringLiteral("xcb"), QStringLiteral("wayland")};
    QStringList missing;
    for (const QString& name : std::as_const(platforms)) {
        if (name == QLatin1String("xcb")) {
            if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
                return {};
            missing << QStringLiteral("DISPLAY");
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (waylandDisplayExists(environment))
                return {};
            missing << QStringLiteral("WAYLAND_DISPLAY");
        } else {
            // offscreen, minimal, vnc, eglfs, ...: no display server needed.
            return {};
        }
    }
    // "wayland;wayland-egl" would otherwise name WAYLAND_DISPLAY twice.
    missing.removeDuplicates();
    return missing.join(QStringLiteral(" ve ")) + QStringLiteral(" ayarlı değil");
#else
    Q_UNUSED(arguments);
    Q_UNUSED(environment);
    return {};
#endif
}

QString NoDisplayText(const QString& reason)
{
    return QStringLiteral("Velmora Tedarik ekrana bağlanamadı (%1). Programı bir masaüstü oturumunda "
                          "başlatınız ya da DISPLAY değişkenini çalışan bir ekrana ayarlayınız.")
        .arg(reason);
}

// Call with true before the platform starts and with false once it has. The list's existence marks
// the active state, so a second true or a false without a true does nothing.
void EndOnPlatformFailure(bool active)
{
    if (active) {
        if (g_heldMessages)
            return;
        // The list exists before the handler is installed, so the first message already has a
        // place to go.
        g_heldMessages = new QStringList;
        g_previousHandler = qInstallMessageHandler(platformFailureHandler);
        return;
    }
    if (!g_heldMessages)
        return;
    // The old handler returns before the replay below; otherwise qWarning would hand the held
    // lines back to platformFailureHandler. The severity was not kept, so the lines all come out
    // as warnings.
    qInstallMessageHandler(g_previousHandler);
    const QStringList held = *g_heldMessages;
    delete g_heldMessages;
    g_heldMessages = nullptr;
    g_previousHandler = nullptr;
    // The platform started after all: its warnings go where they always go.
    for (const QString& line : held)
        qWarning("%s", qPrintable(line));
}

// For problems the user has to see. The text goes to stderr before the dialog opens, so it is
// already in the terminal or log while the dialog waits. There is no parent because the start may
// have no window yet.
void ReportStartupProblem(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    Prompts::instance().error(nullptr, text);
}

// For what can be told without a dialog; whether the start goes on is the caller's decision.
void StartupNotice(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

namespace {

// The parser runs before the application (and Qt's own translations) exist:
// its few fixed words are put into Turkish here.
QString TurkishHelpText(QString text)
{
    // Anchored to the beginning, so the same word further down in an option's description stays
    // untouched. These replacements rely on Qt's exact English wording; a phrase that does not
    // match simply stays English.
    static const QRegularExpression usage(QStringLiteral("^Usage: "));
    text.replace(usage, QStringLiteral("Kullanım: "));
    text.replace(QStringLiteral(" [options]"), QStringLiteral(" [seçenekler]"));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nSeçenekler:\n"));
    text.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nArgümanlar:\n"));
    return text;
}

// Qt's own sentence follows in brackets: "Unknown option 'foo'." becomes "Bilinmeyen seçenek: foo
// (Unknown option 'foo'.)". A sentence that fits no form is returned unchanged.
QString TurkishParserError(const QString& error)
{
    struct Form {
        const char* english;
        const char* turkish;
    };
    // The first pattern covers one unknown option in quotes and several after a colon: "Unknown
    // options: a, b." captures "a, b". Its capture is lazy, since a greedy one would swallow the
    // closing quote.
    static const Form forms[] = {
        {"^Unknown options?:? '?(.+?)'?\\.$", "Bilinmeyen seçenek: %1"},
        {"^Missing value after '(.+)'\\.$", "%1 seçeneğinin değeri yazılmamış."},
        {"^Unexpected value after '(.+)'\\.$", "%1 seçeneği değer almaz."},
    };
    for (const Form& f : forms) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(f.english)).match(error);
        if (m.hasMatch())
            return QString::fromUtf8(f.turkish).arg(m.captured(1)) + QStringLiteral(" (") + error + QLatin1Char(')');
    }
    return error;
}

} // namespace

// An exit code of -1 on return means the options are valid and the program goes on. With another
// value the caller should end with it, and the returned options are just defaults. The pointer
// must not be null.
StartupOptions ParseStartupOptions(const QStringList& arguments, int* exitCode)
{
    *exitCode = -1;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora Tedarik: şubelerin satın alma siparişleri."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Bu yardımı gösterir."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Yerel ayarlar dosyası (varsayılan: %1).").arg(LocalSettings::defaultPath()),
        QStringLiteral("DOSYA"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Gömülü veritabanı dosyası (bağlantı dizini ayarlanmamışsa)."),
                                      QStringLiteral("DOSYA"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Boş gömülü veritabanını örnek verilerle doldurur."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Sürümü yazar."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(config);
    parser.addOption(database);
    parser.addOption(demo);
    const QCommandLineOption dispatch(QStringLiteral("dispatch"),
                                      QStringLiteral("Günün yeni siparişlerini pencere açmadan tedarikçilere iletir "
                                                     "(zamanlanmış çalışma; ekran gerekmez)."));
    const QCommandLineOption day(QStringLiteral("day"),
                                 QStringLiteral("--dispatch ile: iletilecek gün, YYYY-AA-GG (varsayılan: son günlerin "
                                                "gönderilmemiş satırları ve bugün; bkz. DispatchLookBackDays)."),
                                 QStringLiteral("GÜN"));
    const QCommandLineOption supplier(QStringLiteral("supplier"),
                                      QStringLiteral("--dispatch ile: yalnızca bu tedarikçi (numarası ya da unvanı)."),
                                      QStringLiteral("TEDARİKÇİ"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("--dispatch ile: neyin gideceğini listeler; hiçbir şey göndermez, "
                                                   "kaydetmez."));
    const QCommandLineOption parallel(
        QStringLiteral("parallel"),
        QStringLiteral("--dispatch ile: aynı anda iletilen tedarikçi sayısı (1-%1).").arg(maxParallel),
        QStringLiteral("N"));
    const QCommandLineOption resendUnknown(
        QStringLiteral("resend-unknown"),
        QStringLiteral("--dispatch ile: önceki bir gönderimin sonucu bilinmeyen iletilerini yeniden gönderir "
                       "(verilmezse bu tedarikçilere dokunulmaz ve çıkış durumu 10 olur)."));
    const QCommandLineOption markPhoned(
        QStringLiteral("mark-phoned"),
        QStringLiteral("Tedarikçinin günün iletilmemiş satırlarını (ve bekleyen değişikliklerini) telefonla iletildi "
                       "olarak işaretler; hiçbir şey göndermez (numarası ya da unvanı; --day ile başka bir gün)."),
        QStringLiteral("TEDARİKÇİ"));
    parser.addOption(dispatch);
    parser.addOption(markPhoned);
    parser.addOption(day);
    parser.addOption(resendUnknown);
    parser.addOption(supplier);
    parser.addOption(dryRun);
    parser.addOption(parallel);
    // parse() reports errors and leaves the ending to the caller, while process() would print and
    // exit by itself.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s\n",
                     qPrintable(QStringLiteral("Komut satırı hatalı; seçenekleri görmek için: velmora-tedarik --help")),
                     qPrintable(TurkishParserError(parser.errorText())));
        *exitCode = ExitUsage;
        return {};
    }
    // Help and version are answered before the combinations are checked, so "--help --day x" still
    // prints the help. Both go to stdout because they were asked for; errors go to stderr.
    if (parser.isSet(help)) {
        QString text = TurkishHelpText(parser.helpText());
        // Qt writes this placeholder into the usage line when no application object exists to give
        // the name.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("velmora-tedarik"));
        std::fprintf(stdout, "%s", qPrintable(text));
        *exitCode = ExitOk;
        return {};
    }
    if (parser.isSet(version)) {
        std::fprintf(stdout, "velmora-tedarik %s\n", VT_VERSION);
        *exitCode = ExitOk;
        return {};
    }
    // Prints the sentence, sets the status and returns default options, so a check can leave the
    // function with one return statement.
    const auto usage = [&](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        *exitCode = ExitUsage;
        return StartupOptions{};
    };
    StartupOptions options;
    // Marking as phoned counts as a dispatch run, so it also passes through the dispatch branch
    // below: there --day is read and --demo refused.
    options.dispatch = parser.isSet(dispatch) || parser.isSet(markPhoned);
    if (parser.isSet(markPhoned)) {
        if (parser.isSet(dispatch))
            return usage(QStringLiteral("--mark-phoned ile --dispatch birlikte kullanılamaz."));
        // --day is missing from this list on purpose, as it chooses the day whose lines are
        // marked. The message takes the option's own name, as in "--dry-run --mark-phoned ile
        // kullanılamaz."
        for (const QCommandLineOption* o : {&supplier, &dryRun, &parallel, &resendUnknown})
            if (parser.isSet(*o))
                return usage(QStringLiteral("--%1 --mark-phoned ile kullanılamaz.").arg(o->names().constFirst()));
        options.dispatchOptions.markPhoned = parser.value(markPhoned).trimmed();
        if (options.dispatchOptions.markPhoned.isEmpty())
            return usage(QStringLiteral("--mark-phoned için bir tedarikçi numarası ya da unvanı yazılmalı."));
    }
    if (!options.dispatch) {
        // Refused rather than ignored: someone who typed --dry-run but forgot --dispatch should
        // not find an ordinary start instead.
        for (const QCommandLineOption* o : {&day, &supplier, &dryRun, &parallel, &resendUnknown})
            if (parser.isSet(*o))
                return usage(
                    QStringLiteral("--%1 yalnızca --dispatch ile kullanılabilir.").arg(o->names().constFirst()));
    } else {
        if (parser.isSet(demo))
            return usage(QStringLiteral("--demo ile --dispatch birlikte kullanılamaz."));
        DispatchOptions& d = options.dispatchOptions;
        if (parser.isSet(day)) {
            // The format is strict and the date must exist: "2026-02-30" and "14.03.2026" both
            // give an invalid date and end in the usage error.
            d.day = QDate::fromString(parser.value(day), QStringLiteral("yyyy-MM-dd"));
            if (!d.day.isValid())
                return usage(
                    QStringLiteral("--day için geçerli bir gün YYYY-AA-GG biçiminde yazılmalı (ör. 2026-03-14): \"%1\"")
                        .arg(parser.value(day)));
        }
        if (parser.isSet(supplier)) {
            d.supplier = parser.value(supplier).trimmed();
            // The value is trimmed first, so one made of spaces is refused too and does not go on
            // as an empty supplier.
            if (d.supplier.isEmpty())
                return usage(QStringLiteral("--supplier için bir tedarikçi numarası ya da unvanı yazılmalı."));
        }
        d.dryRun = parser.isSet(dryRun);
        d.resendUnknown = parser.isSet(resendUnknown);
        if (parser.isSet(parallel)) {
            bool ok = false;
            d.parallel = parser.value(parallel).toInt(&ok);
            // "4x" fails the conversion, while "0" converts but lies below the range. Without
            // --parallel the default of DispatchOptions stays.
            if (!ok || d.parallel < 1 || d.parallel > maxParallel)
                return usage(QStringLiteral("--parallel için 1 ile %1 arasında bir sayı yazılmalı: \"%2\"")
                                 .arg(maxParallel)
                                 .arg(parser.value(parallel)));
        }
    }
    options.configFile = parser.value(config);
    options.databaseFile = parser.value(database);
    options.demo = parser.isSet(demo);
    return options;
}

// Returns the process's exit status. Cancelling the first setup or the login is the user's choice
// and counts as ExitOk. With runEventLoop false it returns right after onLoggedIn, and the windows
// built here are destroyed on the way out.
int RunProgram(QApplication& app, const StartupOptions& options, bool runEventLoop,
               const std::function<void(TMain&)>& onLoggedIn)
{
    // Must come first: the file check, the demo refusal, the database options and the window's
    // state file all read LocalSettings::current().
    LocalSettings::setCurrent(options.configFile.isEmpty() ? LocalSettings::defaultPath() : options.configFile);
    {
        // A file that cannot be read would make every key read as its default,
        // and a workstation set up for the shared server would quietly work on
        // a local database instead.
        const LocalSettings::FileCheck check = LocalSettings::current().prepareFile();
        if (check.blocksStart()) {
            ReportStartupProblem(settingsProblemText(LocalSettings::current().path(), check));
            return ExitSettingsUnreadable;
        }
        if (check.state == LocalSettings::FileCheck::State::NotCreated) {
            StartupNotice(
                QStringLiteral("Yerel ayarlar dosyası oluşturulamadı (%1: %2); varsayılan ayarlarla devam ediliyor.")
                    .arg(QDir::toNativeSeparators(LocalSettings::current().path()), check.detail));
        }
    }

    // Demo users (an administrator with password 1234 among them) never go
    // into a shared server: refused before any connection is made.
    if (options.demo && (LocalSettings::current().hasDirectory() || LocalSettings::current().usesPostgreSql())) {
        StartupNotice(QStringLiteral("--demo yalnızca gömülü veritabanıyla kullanılabilir: bu kurulum ortak bir "
                                     "sunucuya (%1) bağlanıyor ve örnek kullanıcılar oraya yazılmaz. Denemek için "
                                     "--config ile boş bir ayar dosyası gösteriniz.")
                          .arg(LocalSettings::current().usesPostgreSql() ? QStringLiteral("PostgreSQL")
                                                                         : QStringLiteral("SQL Server")));
        return ExitUsage;
    }

    // A connection lost later is opened again at the next action, the user
    // told while the server does not answer.
    ServerReconnect::instance().install();
    // Declared before the windows so that it is destroyed after them: they work on its connection,
    // and the main window keeps a pointer to its business context.
    TDm Dm;
    DataModuleOptions dataOptions;
    dataOptions.settings = LocalSettings::current();
    dataOptions.databaseFile = options.databaseFile;
    // A read-only and a damaged database have statuses of their own, so a calling script can tell
    // them from a database that could not be opened for another reason.
    if (!Dm.DataModuleCreate(dataOptions)) {
        switch (Dm.lastFailure()) {
        case TDm::Failure::ReadOnly:
            return ExitDatabaseReadOnly;
        case TDm::Failure::Damaged:
            return ExitDatabaseDamaged;
        default:
            return ExitNoDatabase;
        }
    }

    const bool embedded = !Dm.Data().dialect().isSqlServer();
    if (options.demo) {
        bool filled = false;
        // Two outcomes are kept apart: guarded returning false means the filling failed and ends
        // the start, while filled staying false means there were records already, which is told
        // and the start goes on.
        if (!guarded(nullptr, [&] { filled = FillDemoData(Dm.Data()); }))
            return ExitNoDatabase;
        if (filled)
            qCInfo(lcApp, "--demo: boş gömülü veritabanı örnek verilerle dolduruldu: %s",
                   qUtf8Printable(QDir::toNativeSeparators(options.databaseFile)));
        if (!filled) {
            StartupNotice(QStringLiteral("--demo: veritabanında zaten kayıt var, örnek veriler eklenmedi "
                                         "(yalnızca boş bir veritabanı doldurulur)."));
        }
    }
    if (embedded) {
        bool empty = false;
        if (!guarded(nullptr, [&] { empty = Dm.hasNoUsers(); }))
            return ExitNoDatabase;
        // Without a user nobody could get past the login below, so the first branch and
        // administrator are created before it.
        if (empty) {
            TIlkKurulum setup;
            if (Prompts::instance().execDialog(setup) != QDialog::Accepted)
                return ExitOk;
            // The dialog has closed but still exists, so its fields can be read and it can serve
            // as the parent of an error message.
            if (!guarded(&setup, [&] {
                    CreateFirstAdministrator(Dm.Data(), setup.branchName(), setup.userName(), setup.password());
                }))
                return ExitNoDatabase;
        }
    }

    // Only what the login window needs is built before it shows: the main window
    // (its ribbon, pictures and grid texts) and the hidden order details window
    // come after a successful login.
    std::unique_ptr<TMain> Main;
    std::unique_ptr<orders::TSipDetay> SipDetay;
    // The first call builds the window and later calls return the same one. Data and business
    // context are set before the working windows are registered, so no factory can run without
    // them.
    const auto buildMain = [&]() -> TMain& {
        if (!Main) {
            Main = std::make_unique<TMain>();
            Main->setStateFile(TMain::stateFileFor(LocalSettings::current().path()));
            Main->setData(Dm.Data());
            Main->setBusiness(Dm.business());
            RegisterWindows(*Main);
            SipDetay = std::make_unique<orders::TSipDetay>(Dm.Data());
        }
        return *Main;
    };
    // The form calls buildMain through a copy that refers to Main and SipDetay, so both have to be
    // declared before it.
    TLoginForm LoginForm(buildMain, Dm.Data());
    if (Prompts::instance().execDialog(LoginForm) != QDialog::Accepted)
        return ExitOk;
    // Gets the window the login has already filled with the current user, not a second one.
    TMain& main = buildMain();
    if (!Dm.sqliteFile().isEmpty()) {
        // The start read only the tables of the login; the whole file now, off
        // the UI thread. Damage is told once, as a warning: the user may be at work.
        const QString file = Dm.sqliteFile();
        // The file name is captured by value because the answer can arrive after this block has
        // ended. The main window is captured by reference: it lives until RunProgram returns,
        // which is after the event loop.
        StartWholeCheck(file, &main, [file, &main](const QString& damage) {
            if (damage.isEmpty())
                return;
            qCCritical(lcApp, "Veritabanı dosyası bozuk: %s: %s", qUtf8Printable(file), qUtf8Printable(damage));
            Prompts::instance().message(&main, damagedAfterLoginText(file, damage), titles::warning,
                                        PromptIcon::Warning, PromptButton::Ok);
        });
    }
    // Called before the event loop is decided on, so the callback runs with the logged-in window
    // in both modes; an empty function is skipped.
    if (onLoggedIn)
        onLoggedIn(main);
    if (!runEventLoop)
        return ExitOk;
    return app.exec();
}

} // namespace vt
