// The business context over a real database (the embedded file, and the
// PostgreSQL server in core_tests_pg): the settings row read as typed values,
// read again after another workstation changed it, the settings window's
// writes, and the clock tests set "now" on.
#include "TempDatabase.h"

#include "business/BusinessContext.h"
#include "business/SettingsRow.h"
#include "db/DbError.h"
#include "db/Logging.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using vt::business::BusinessContext;
using vt::test::TempDatabase;

namespace {

// Another workstation: a connection of its own to the same database.
struct OtherWorkstation {
    // A connection of its own means its writes reach the tested context only through the database.
    // The explicit remove in the destructor ends the connection with the scope, so a temporary
    // object lasts for one statement.
    explicit OtherWorkstation(const TempDatabase& db) : connection(db.openAnother(QStringLiteral("other-ws"))) { }
    ~OtherWorkstation() { connection.remove(); }
    void exec(const QString& sql) const { connection.execute(sql); }
    db::Connection connection;
};

// The columns go into the SQL as they are, and there is no WHERE, so this relies on the table
// holding one row. A NULL comes back as an empty text here; a test that must tell the two apart
// asks the scalar itself with isNull().
QString stored(const TempDatabase& db, const char* columns)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM AYARLAR").arg(QLatin1String(columns))).toString();
}

} // namespace

TEST(BusinessSettings, AnEmptyTableGivesTheDefaults)
{
    TempDatabase db;
    BusinessContext business(db.connection());
    const business::Settings& s = business.refresh();
    // The stored flag is what tells a missing row from a row whose columns are all empty.
    EXPECT_FALSE(s.stored);
    EXPECT_TRUE(s.sms.user.isEmpty());
    EXPECT_TRUE(s.sms.password.isEmpty());
    EXPECT_TRUE(s.sms.title.isEmpty());
    EXPECT_FALSE(s.sms.turkish);
    EXPECT_TRUE(s.mail.host.isEmpty());
    EXPECT_EQ(s.mail.port, 0);
    EXPECT_TRUE(s.mail.user.isEmpty());
    EXPECT_TRUE(s.mail.password.isEmpty());
    // No cut-off is an invalid QTime, not midnight, which is a valid time.
    EXPECT_FALSE(s.cutOff.isValid());
}

TEST(BusinessSettings, AFullRowIsReadAsTypedValuesAndItsPasswordsNeverReachTheLog)
{
    TempDatabase db;
    // Both passwords share the part "Gizli", so one search of the log at the end covers them both.
    db.exec(QStringLiteral(
        "INSERT INTO AYARLAR (SMSUSER,SMSPASS,SMSBASLIK,MAILUSER,MAILPASS,MAILSMTP,MAILPORT,SMSTURKCE,SONSAAT) "
        "VALUES ('velmora','Sms*Gizli9','VELMORA','siparis@velmora.test','Mail*Gizli7','smtp.velmora.test',465,1,"
        "'17:45:00')"));
    QTemporaryDir logs;
    logging::Options o;
    o.directory = logs.path();
    // The lowest level is let through and the log is installed before the context reads, so
    // anything written while the row is read also lands in the file searched below.
    o.level = logging::Level::Debug;
    o.toStandardError = false;
    logging::install(o);

    BusinessContext business(db.connection());
    const business::Settings s = business.refresh();
    EXPECT_TRUE(s.stored);
    EXPECT_EQ(s.sms.user, QStringLiteral("velmora"));
    EXPECT_EQ(s.sms.password, QStringLiteral("Sms*Gizli9"));
    EXPECT_EQ(s.sms.title, QStringLiteral("VELMORA"));
    EXPECT_TRUE(s.sms.turkish);
    EXPECT_EQ(s.mail.host, QStringLiteral("smtp.velmora.test"));
    EXPECT_EQ(s.mail.port, 465);
    EXPECT_EQ(s.mail.user, QStringLiteral("siparis@velmora.test"));
    EXPECT_EQ(s.mail.password, QStringLiteral("Mail*Gizli7"));
    // The stored text '17:45:00' becomes a time, as the 1 in SMSTURKCE becomes true and 465 a
    // number.
    EXPECT_EQ(s.cutOff, QTime(17, 45));

    // Both passwords are logged on purpose: once the settings have been read, each must come out
    // as ***.
    qCWarning(lcDispatch, "giriş reddedildi: %s / %s", qUtf8Printable(s.sms.password), qUtf8Printable(s.mail.password));
    // The path is asked for and the file read while the log is still installed.
    QFile file(logging::currentFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    logging::uninstall();
    EXPECT_TRUE(text.contains(QStringLiteral("giriş reddedildi: *** / ***"))) << text.toStdString();
    // Searching for the common part also catches a password that was masked only in part.
    EXPECT_FALSE(text.contains(QStringLiteral("Gizli")));
}

// What another workstation writes is seen at the next refresh, not before:
// the values last read stay as they were until then.
TEST(BusinessSettings, RefreshReadsWhatAnotherWorkstationChanged)
{
    TempDatabase db;
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SONSAAT) VALUES ('velmora','17:00:00')"));
    BusinessContext business(db.connection());
    // No refresh was called before this, so settings() has to read the row itself.
    EXPECT_EQ(business.settings().cutOff, QTime(17, 0)); // read at the first use
    OtherWorkstation other(db);
    struct Case {
        const char* set;
        QTime expected;
    };
    // Each value differs from the one before it (17:00, 09:30, none, 23:59). Without that, the
    // check that the old value still stands could not tell old from new.
    for (const Case& c : {Case{"'09:30:00'", QTime(9, 30)}, Case{"NULL", QTime()}, Case{"'23:59:00'", QTime(23, 59)}}) {
        // The value is pasted in as an SQL literal, which is why the times carry their own quotes
        // and NULL has none.
        other.exec(QStringLiteral("UPDATE AYARLAR SET SONSAAT=%1").arg(QLatin1String(c.set)));
        EXPECT_NE(business.settings().cutOff, c.expected) << c.set;
        EXPECT_EQ(business.refresh().cutOff, c.expected) << c.set;
        EXPECT_EQ(business.settings().cutOff, c.expected) << c.set;
    }
    // With the row gone, refresh must also drop the 23:59 read last, not just clear the stored
    // flag.
    other.exec(QStringLiteral("DELETE FROM AYARLAR"));
    EXPECT_FALSE(business.refresh().stored);
    EXPECT_FALSE(business.settings().cutOff.isValid());
}

// The settings window's writes: a first row gets only the columns typed
// into; an edit changes only what was changed, in the row read; the cut-off
// is written as hours and minutes; the values read next are the new ones.
TEST(BusinessSettings, TheSettingsWindowsWritesInsertEditAndCutOff)
{
    TempDatabase db;
    BusinessContext business(db.connection());
    // Declared after the database and the context, the owner is destroyed before both of them.
    QObject owner;
    business::SettingsRow* row = business.editRow(&owner);
    // The table is empty, so the row opens as an insert; the second editRow below finds the posted
    // row and opens as an edit.
    EXPECT_EQ(row->state(), db::RowSet::State::Insert);
    row->setValue(QStringLiteral("SMSUSER"), QStringLiteral("velmora"));
    row->setValue(QStringLiteral("MAILPORT"), 587);
    row->post();
    // The seconds are there to be dropped: 18:15:42 is read back as 18:15. The count of 1 that
    // follows shows the cut-off went into the row just posted, not into a second one.
    business.writeCutOff(QTime(18, 15, 42));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AYARLAR")).toInt(), 1);
    EXPECT_EQ(stored(db, "MAILPORT"), QStringLiteral("587"));
    // A column nobody typed into stays NULL; it is not filled with an empty text.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT MAILUSER FROM AYARLAR")).isNull());
    // There is no refresh between the writes and this read, so the writes themselves must make the
    // context give the new values.
    const business::Settings first = business.settings();
    EXPECT_EQ(first.sms.user, QStringLiteral("velmora"));
    EXPECT_EQ(first.mail.port, 587);
    EXPECT_EQ(first.cutOff, QTime(18, 15));

    row = business.editRow(&owner);
    EXPECT_EQ(row->state(), db::RowSet::State::Edit);
    // The editing row offers the cut-off under SAATI, as hours and minutes; the comparison ignores
    // padding around it.
    EXPECT_EQ(row->text(QStringLiteral("SAATI")).trimmed(), QStringLiteral("18:15"));
    row->setValue(QStringLiteral("MAILUSER"), QStringLiteral("siparis@velmora.test"));
    row->post();
    EXPECT_EQ(business.settings().mail.user, QStringLiteral("siparis@velmora.test"));
    EXPECT_EQ(business.settings().sms.user, QStringLiteral("velmora"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AYARLAR")).toInt(), 1);
}

// An edit over a row another workstation changed meanwhile writes nothing and
// says what to do.
TEST(BusinessSettings, AnEditOverARowChangedElsewhereIsRefused)
{
    TempDatabase db;
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,MAILUSER) VALUES ('velmora','eski@velmora.test')"));
    BusinessContext business(db.connection());
    QObject owner;
    // The row is read here, before the other workstation writes. That order is what creates the
    // conflict.
    business::SettingsRow* row = business.editRow(&owner);
    // The other side changes SMSUSER while the edit below touches only MAILUSER, so the refusal
    // covers the row as a whole, not just a column both have changed.
    OtherWorkstation(db).exec(QStringLiteral("UPDATE AYARLAR SET SMSUSER='baska'"));
    row->setValue(QStringLiteral("MAILUSER"), QStringLiteral("yeni@velmora.test"));
    try {
        row->post();
        ADD_FAILURE() << "the edit was written";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Ayarlar başka bir yerde değiştirilmiş; kayıt yapılamadı. "
                                 "Pencereyi kapatıp yeniden açın."));
    }
    EXPECT_EQ(stored(db, "MAILUSER"), QStringLiteral("eski@velmora.test"));
    // The other workstation's value survives as well, so the refused edit left both columns alone.
    EXPECT_EQ(business.refresh().sms.user, QStringLiteral("baska"));
}

TEST(BusinessClock, SystemFixedAndMovingTime)
{
    // The clock needs no database, so an unopened connection is enough. The braces matter: with
    // parentheses this line would declare a function.
    BusinessContext business{db::Connection()};
    // The system time is taken before and after the call, so the check holds however slow the
    // machine is.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime systemNow = business.now();
    EXPECT_GE(systemNow, before);
    EXPECT_LE(systemNow, QDateTime::currentDateTime());

    const QDateTime fixed(QDate(2026, 12, 15), QTime(9, 41, 7));
    business.clock().setFixed(fixed);
    EXPECT_EQ(business.now(), fixed);
    // The second read shows that a fixed clock stands still between calls.
    EXPECT_EQ(business.now(), fixed);
    EXPECT_EQ(business.today(), QDate(2026, 12, 15));

    const QDateTime start(QDate(2026, 12, 15), QTime(17, 44, 59));
    business.clock().setMoving(start);
    const QDateTime first = business.now();
    const QDateTime second = business.now();
    EXPECT_GE(first, start);
    EXPECT_GE(second, first);
    // The moving clock runs on from its start; the wide limit of an hour only proves it did not
    // jump, and leaves room for a slow run.
    EXPECT_LT(second, start.addSecs(3600));

    business.clock().setSystem();
    EXPECT_GE(business.now(), before);
}
