/*
 * Works the settings window with simulated keys and clicks over a temporary database and checks
 * what reaches the AYARLAR table. Typically a test inserts rows as SQL literals, hands runSettings
 * a callback that types and clicks while the dialog runs, then reads the table back as joined
 * text. Tests that queue a message box from inside the dialog, or open the window from the main
 * window, set up their own prompts. Both the insert and the read follow the column order of
 * kColumns, so the expected texts depend on it. The helpers even out the differences between the
 * embedded database and PostgreSQL, such as row order.
 */
#include "app/FAyarlar.h"
#include "app/MainForm.h"
#include "app/Windows.h"

#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "Find.h"
#include <gtest/gtest.h>

using vt::TAyarlar;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

// For literals with Turkish letters: the bytes are decoded as UTF-8, so the result compares equal
// to what the widgets and the database return.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Replaces an editor's text like a user: select everything, then type.
void retype(QWidget* editor, const QString& text)
{
    editor->setFocus();
    // The selection makes the first typed key replace the old content instead of adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text would send no key and leave the old content in place, so the selection
    // is deleted with a key of its own.
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        vt::test::typeKeys(editor, text);
}

// Types "HHMM" into the time box, section by section.
void typeTime(QTimeEdit* edit, const QString& hhmm)
{
    edit->setFocus();
    // Choosing the section in code makes the digits land there whatever was selected before; the
    // TypedCutOff tests cover reaching a section by mouse.
    edit->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(edit, hhmm.left(2));
    // The minutes are selected explicitly, so the helper does not depend on the box moving on
    // after two hour digits. With "1745", left(2) gives "17" for the hours and mid(2) gives "45"
    // for the minutes.
    edit->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(edit, hhmm.mid(2));
}

// Shows the window as its opener does and lets `drive` work it.
int runSettings(const TempDatabase& db, const std::function<void(TAyarlar&)>& drive)
{
    ScriptedPrompts prompts;
    // The callback is queued before the dialog is run, because execDialog returns only once the
    // window has closed. The callback therefore has to end by closing it, as the callers here do
    // with Kaydet or Vazgeç.
    prompts.expectDialog<TAyarlar>(drive);
    TAyarlar window(db.business());
    // Fills the editors from the table, so rows have to be inserted before runSettings is called.
    window.FormCreate();
    const int result = vt::Prompts::instance().execDialog(window);
    // Catches a callback that was never used, which would otherwise let the checks inside it pass
    // unnoticed.
    EXPECT_TRUE(prompts.done());
    return result;
}

// The one column order for inserting and reading. A change here also needs the value lists of the
// tests, the expected row texts and the column count in table() changed.
const char* const kColumns = "SMSUSER,SMSPASS,SMSBASLIK,MAILUSER,MAILPASS,MAILSMTP,MAILPORT,SMSTURKCE,SONSAAT";

// Every AYARLAR row as one text per row, in stored order; sorted on
// PostgreSQL, which keeps no order for a table without a key (an updated row
// moves).
QStringList table(const TempDatabase& db)
{
    QSqlQuery query(db.connection().database());
    // In the embedded database rowid gives the order of insertion, which the tests with two rows
    // rely on.
    EXPECT_TRUE(query.exec(
        QStringLiteral("SELECT %1 FROM AYARLAR%2")
            .arg(QLatin1String(kColumns), db.onPostgreSql() ? QString() : QStringLiteral(" ORDER BY rowid"))));
    QStringList rows;
    // A null column becomes "<null>", so it cannot be mistaken for an empty text. A time that
    // arrives as a QTime is formatted with seconds, so it reads the same as one that arrives as
    // text, for example 07:30:00.
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < 9; ++i)
            values << (query.isNull(i) ? QStringLiteral("<null>")
                           : query.value(i).typeId() == QMetaType::QTime
                           ? query.value(i).toTime().toString(QStringLiteral("HH:mm:ss"))
                           : query.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    if (db.onPostgreSql())
        rows.sort();
    return rows;
}

// The values go into the statement as they stand: the caller supplies nine SQL literals in the
// order of kColumns, with texts already quoted, which is also what lets a bare NULL through.
void insertRow(const TempDatabase& db, const QString& values)
{
    db.exec(QStringLiteral("INSERT INTO AYARLAR (%1) VALUES (%2)").arg(QLatin1String(kColumns), values));
}

// The usual starting row: port 465, the SMSTURKCE flag set and a cut-off time of 07:30.
const QString kStored =
    q("'velmora','sms1','VELMORA','siparis@velmora.com.tr','m@il1','smtp.velmora.com.tr',465,1,'07:30:00'");

TEST(Settings, ShowsTheStoredRowWithPasswordsMasked)
{
    TempDatabase db;
    insertRow(db, kStored);
    TAyarlar window(db.business());
    // The window is never shown here; FormCreate alone has to fill the editors that are checked
    // below.
    window.FormCreate();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ayarlar"));
    EXPECT_EQ(window.size(), QSize(527, 225));
    EXPECT_EQ(child<QLineEdit>(&window, "smsUserEdit")->text(), QStringLiteral("velmora"));
    EXPECT_EQ(child<QLineEdit>(&window, "smsPasswordEdit")->text(), QStringLiteral("sms1"));
    EXPECT_EQ(child<QLineEdit>(&window, "mailUserEdit")->text(), QStringLiteral("siparis@velmora.com.tr"));
    EXPECT_EQ(child<QLineEdit>(&window, "mailPasswordEdit")->text(), QStringLiteral("m@il1"));
    EXPECT_EQ(child<QLineEdit>(&window, "mailServerEdit")->text(), QStringLiteral("smtp.velmora.com.tr"));
    EXPECT_EQ(child<QSpinBox>(&window, "mailPortSpin")->value(), 465);
    EXPECT_TRUE(child<QCheckBox>(&window, "smsTurkishCheck")->isChecked());
    EXPECT_EQ(child<QTimeEdit>(&window, "cutOffTimeEdit")->time(), QTime(7, 30));
    EXPECT_EQ(child<QTimeEdit>(&window, "cutOffTimeEdit")->displayFormat(), QStringLiteral("HH:mm"));
    for (QLineEdit* password :
         {child<QLineEdit>(&window, "smsPasswordEdit"), child<QLineEdit>(&window, "mailPasswordEdit")}) {
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        // text() still holds the real password, while displayText() is what the user sees; the two
        // must differ for the masking to work.
        EXPECT_NE(password->displayText(), password->text());
    }
    for (QLineEdit* plain : {child<QLineEdit>(&window, "smsUserEdit"), child<QLineEdit>(&window, "mailUserEdit"),
                             child<QLineEdit>(&window, "mailServerEdit")})
        EXPECT_EQ(plain->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(child<QGroupBox>(&window, "smsGroup")->title(), q("Sms Ayarları"));
    EXPECT_EQ(child<QGroupBox>(&window, "mailGroup")->title(), q("Mail Ayarları"));
    EXPECT_EQ(child<QLabel>(&window, "cutOffLabel")->text(), q("Son Sipariş Saati :"));
    EXPECT_EQ(child<QPushButton>(&window, "saveButton")->text(), QStringLiteral("Kaydet"));
    EXPECT_EQ(child<QPushButton>(&window, "cancelButton")->text(), q("Vazgeç"));
}

TEST(Settings, KaydetWritesTheTypedValuesAndTheCutOffTime)
{
    TempDatabase db;
    insertRow(db, kStored);
    const int result = runSettings(db, [](TAyarlar& w) {
        retype(child<QLineEdit>(&w, "smsUserEdit"), q("şube_sms"));
        retype(child<QLineEdit>(&w, "smsPasswordEdit"), q("Gizli Şifre"));
        // The stored flag is 1, so a single click clears it and the row is expected to hold 0.
        QTest::mouseClick(child<QCheckBox>(&w, "smsTurkishCheck"), Qt::LeftButton);
        retype(child<QLineEdit>(&w, "mailPasswordEdit"), QStringLiteral("yeni"));
        retype(child<QSpinBox>(&w, "mailPortSpin"), QStringLiteral("587"));
        retype(child<QLineEdit>(&w, "mailServerEdit"), QStringLiteral("smtp.ornek.com"));
        typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("1745"));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        // The window must already be closed when the click returns, not merely after the callback
        // ends.
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // VELMORA and the mail user were not typed over, so they must come through the save unchanged
    // beside the new values.
    EXPECT_EQ(table(db),
              QStringList{q("şube_sms|Gizli Şifre|VELMORA|siparis@velmora.com.tr|yeni|smtp.ornek.com|587|0|17:45:00")});
}

TEST(Settings, AnyIntegerPortIsStoredAndAnEmptyBoxStoresNull)
{
    TempDatabase db;
    insertRow(db, kStored);
    // The passes share one row, so each starts from the port the one before saved: 465 becomes
    // -25, then 70000, then null. A pass that wrote nothing would show up as the previous value.
    for (const char* port : {"-25", "70000", ""}) {
        runSettings(db, [port](TAyarlar& w) {
            retype(child<QSpinBox>(&w, "mailPortSpin"), QString::fromLatin1(port));
            QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        });
        const QVariant stored = db.scalar(QStringLiteral("SELECT MAILPORT FROM AYARLAR"));
        // Null is turned into an empty text to match the empty entry typed in the last pass; a
        // stored 0 would still fail.
        EXPECT_EQ(stored.isNull() ? QString() : stored.toString(), QString::fromLatin1(port));
    }
}

TEST(Settings, EmptyTableOpensEmptyAndKaydetInsertsOneRow)
{
    TempDatabase db;
    runSettings(db, [](TAyarlar& w) {
        for (QLineEdit* e : {child<QLineEdit>(&w, "smsUserEdit"), child<QLineEdit>(&w, "smsPasswordEdit"),
                             child<QLineEdit>(&w, "mailUserEdit"), child<QLineEdit>(&w, "mailPasswordEdit"),
                             child<QLineEdit>(&w, "mailServerEdit")})
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        // Empty is checked on the text, because value() returns a number even when the box shows
        // nothing.
        EXPECT_TRUE(child<QSpinBox>(&w, "mailPortSpin")->text().isEmpty());
        // The box looks the same for null as for 0. Since it is not clicked, the saved row must
        // keep null here, not 0.
        EXPECT_FALSE(child<QCheckBox>(&w, "smsTurkishCheck")->isChecked());
        EXPECT_EQ(child<QTimeEdit>(&w, "cutOffTimeEdit")->time(), QTime(0, 0));
        retype(child<QLineEdit>(&w, "mailUserEdit"), QStringLiteral("bilgi@velmora.com.tr"));
        retype(child<QSpinBox>(&w, "mailPortSpin"), QStringLiteral("587"));
        typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("1600"));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    // Untouched boxes leave their columns null.
    EXPECT_EQ(
        table(db),
        QStringList{QStringLiteral("<null>|<null>|<null>|bilgi@velmora.com.tr|<null>|<null>|587|<null>|16:00:00")});
}

TEST(Settings, VazgecWritesNothing)
{
    // Both starting states matter: with a row, the edits must not reach it; with an empty table,
    // opening and cancelling must not leave a new row behind.
    for (const bool empty : {true, false}) {
        TempDatabase db;
        if (!empty)
            insertRow(db, kStored);
        // Taken before the window opens, so a write made while opening would be noticed as well as
        // one made by Vazgeç.
        const QStringList before = table(db);
        const int result = runSettings(db, [](TAyarlar& w) {
            retype(child<QLineEdit>(&w, "smsUserEdit"), QStringLiteral("degisti"));
            QTest::mouseClick(child<QCheckBox>(&w, "smsTurkishCheck"), Qt::LeftButton);
            typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("2200"));
            QTest::mouseClick(child<QPushButton>(&w, "cancelButton"), Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(table(db), before) << (empty ? "empty table" : "one row");
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AYARLAR")).toInt(), empty ? 0 : 1);
    }
}

// The cut-off time as read and as Kaydet writes it back with nothing else changed.
struct CutOffCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters and digits.
    const char* name;
    const char* stored; // SQL literal
    QTime shown;
    // In the form table() prints, with seconds.
    const char* saved;
};

// Empty on purpose: it only carries the parameter, and each case makes its own database in the
// test body.
class CutOff : public ::testing::TestWithParam<CutOffCase> { };

TEST_P(CutOff, IsShownAsHoursAndMinutesAndAlwaysWritten)
{
    const CutOffCase& c = GetParam();
    TempDatabase db;
    // The literal is inserted without added quotes; a time therefore brings its own, and NULL
    // stays a real null.
    insertRow(db, QStringLiteral("'a','b','c','d','e','f',25,0,%1").arg(QLatin1String(c.stored)));
    runSettings(db, [&c](TAyarlar& w) {
        EXPECT_EQ(child<QTimeEdit>(&w, "cutOffTimeEdit")->time(), c.shown);
        // Kaydet is pressed without touching an editor, so whatever changes in the row comes from
        // saving alone.
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    EXPECT_EQ(table(db), QStringList{QStringLiteral("a|b|c|d|e|f|25|0|%1").arg(QLatin1String(c.saved))});
}

// Null turns into a stored midnight. 09:05:59 is shown as 09:05 and written back as 09:05:00, so a
// save drops the seconds even when nobody edited the time.
INSTANTIATE_TEST_SUITE_P(Cases, CutOff,
                         ::testing::Values(CutOffCase{"Null", "NULL", QTime(0, 0), "00:00:00"},
                                           CutOffCase{"Plain", "'18:15:00'", QTime(18, 15), "18:15:00"},
                                           CutOffCase{"Seconds", "'09:05:59'", QTime(9, 5), "09:05:00"},
                                           CutOffCase{"Midnight", "'00:00:00'", QTime(0, 0), "00:00:00"}),
                         [](const ::testing::TestParamInfo<CutOffCase>& info) { return std::string(info.param.name); });

TEST(Settings, TwoRowsEditTheFirstAndGiveBothTheCutOffTime)
{
    TempDatabase db;
    insertRow(db, QStringLiteral("'bir','p1',NULL,'m1','q1','s1',25,1,'08:00:00'"));
    // Differs from the first row in its texts, port and flag, so a value copied over by mistake
    // would be visible. Its null cut-off time shows that the new time is written there too.
    insertRow(db, QStringLiteral("'iki','p2',NULL,'m2','q2','s2',587,0,NULL"));
    runSettings(db, [](TAyarlar& w) {
        EXPECT_EQ(child<QLineEdit>(&w, "smsUserEdit")->text(), QStringLiteral("bir"));
        retype(child<QLineEdit>(&w, "smsUserEdit"), QStringLiteral("birinci"));
        retype(child<QLineEdit>(&w, "mailServerEdit"), QStringLiteral("smtp.bir.com"));
        typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("1930"));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    // The typed user and mail server appear in the first row only, while 19:30:00 appears in both.
    // "birinci" also sorts before "iki", so the same list fits PostgreSQL, where table() sorts the
    // rows.
    EXPECT_EQ(table(db),
              (QStringList{QStringLiteral("birinci|p1|<null>|m1|q1|smtp.bir.com|25|1|19:30:00"),
                           QStringLiteral("iki|p2|<null>|m2|q2|s2|587|0|19:30:00")}));
}

TEST(Settings, TwoIdenticalRowsStillChangeOnlyOne)
{
    TempDatabase db;
    insertRow(db, kStored);
    // With two equal rows no column value tells them apart, so an update that looked for its row
    // by the old values alone would change both.
    insertRow(db, kStored);
    runSettings(db, [](TAyarlar& w) {
        retype(child<QLineEdit>(&w, "mailUserEdit"), QStringLiteral("yeni@velmora.com.tr"));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    // The first inserted row is the edited one, so it leads in stored order. Sorted, "siparis"
    // comes before "yeni" and the two swap places, hence the sort below.
    QStringList expected{q("velmora|sms1|VELMORA|yeni@velmora.com.tr|m@il1|smtp.velmora.com.tr|465|1|07:30:00"),
                         q("velmora|sms1|VELMORA|siparis@velmora.com.tr|m@il1|smtp.velmora.com.tr|465|1|07:30:00")};
    if (db.onPostgreSql())
        expected.sort(); // no stored order there
    EXPECT_EQ(table(db), expected);
}

TEST(Settings, RefusedSaveKeepsTheWindowAndTheEntriesForARetry)
{
    TempDatabase db;
    insertRow(db, kStored);
    // The trigger fires only for updates that set SMSUSER, and the test edits just that column and
    // the cut-off time.
    db.exec(QStringLiteral("CREATE TRIGGER kilit BEFORE UPDATE OF SMSUSER ON AYARLAR "
                           "BEGIN SELECT RAISE(ABORT, 'ayarlar kilitli'); END"));
    ScriptedPrompts prompts;
    // runSettings keeps its prompts to itself; here the callback has to add a message while the
    // dialog is open, so the test holds them.
    prompts.expectDialog<TAyarlar>([&](TAyarlar& w) {
        retype(child<QLineEdit>(&w, "smsUserEdit"), QStringLiteral("yeni"));
        typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("1100"));
        // The server's own words for the refusal.
        const QString refused = db.onPostgreSql()
            ? q("ERROR:  ayarlar kilitli\nCONTEXT:  PL/pgSQL function kilit_f() line 1 at RAISE\n(P0001) "
                "(QPSQL: Sorgu oluşturulamıyor)")
            : q("ayarlar kilitli (Satır getirilemedi)");
        // Queued before the click, because the box comes up while the click is still being
        // handled.
        prompts.expectMessage(refused, vt::applicationTitle(), vt::PromptIcon::Error, vt::PromptButton::Ok);
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // The row is still being edited, so the typed values are kept and a second Kaydet can send
        // them again.
        EXPECT_EQ(child<vt::business::SettingsRow>(&w, "settingsRow")->state(), vt::db::RowSet::State::Edit);
        // The trigger does not cover SONSAAT, yet the old time must still stand: a refused save
        // may not leave the cut-off time written on its own.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SONSAAT FROM AYARLAR")).toString(), QStringLiteral("07:30:00"));

        db.exec(QStringLiteral("DROP TRIGGER kilit"));
        // Nothing is typed again before this click; "yeni" and 11:00:00 in the final row must come
        // from the entries kept after the refusal.
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    TAyarlar window(db.business());
    window.FormCreate();
    EXPECT_EQ(vt::Prompts::instance().execDialog(window), QDialog::Accepted);
    EXPECT_EQ(table(db),
              QStringList{q("yeni|sms1|VELMORA|siparis@velmora.com.tr|m@il1|smtp.velmora.com.tr|465|1|11:00:00")});
}

TEST(Settings, RowChangedElsewhereIsNotOverwrittenSilently)
{
    TempDatabase db;
    insertRow(db, kStored);
    ScriptedPrompts prompts;
    prompts.expectDialog<TAyarlar>([&](TAyarlar& w) {
        retype(child<QLineEdit>(&w, "smsUserEdit"), QStringLiteral("benim"));
        // Done after the window has read the row, so the window still holds "velmora" as the old
        // value while the table says "onun".
        db.exec(QStringLiteral("UPDATE AYARLAR SET SMSUSER='onun'"));
        prompts.expectMessage(
            q("Ayarlar başka bir yerde değiştirilmiş; kayıt yapılamadı. Pencereyi kapatıp yeniden açın."),
            vt::applicationTitle(), vt::PromptIcon::Error, vt::PromptButton::Ok);
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // The save was refused and the window stayed open, so it is closed with Vazgeç; hence the
        // Rejected result below.
        QTest::mouseClick(child<QPushButton>(&w, "cancelButton"), Qt::LeftButton);
    });
    TAyarlar window(db.business());
    window.FormCreate();
    EXPECT_EQ(vt::Prompts::instance().execDialog(window), QDialog::Rejected);
    // The other change must survive, both after the refused save and after the cancel.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SMSUSER FROM AYARLAR")).toString(), QStringLiteral("onun"));
}

TEST(Settings, EnterMovesOnAndEscapeDoesNotClose)
{
    TempDatabase db;
    insertRow(db, kStored);
    runSettings(db, [](TAyarlar& w) {
        child<QLineEdit>(&w, "smsUserEdit")->setFocus();
        QTest::keyClick(child<QLineEdit>(&w, "smsUserEdit"), Qt::Key_Return);
        // Return in an editor acts like Tab and moves to the next one; it must not set off a
        // button.
        EXPECT_TRUE(child<QLineEdit>(&w, "smsPasswordEdit")->hasFocus());
        QTest::keyClick(child<QLineEdit>(&w, "smsPasswordEdit"), Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        child<QPushButton>(&w, "saveButton")->setFocus();
        QTest::keyClick(child<QPushButton>(&w, "saveButton"), Qt::Key_Return);
        // Return on the focused Kaydet button must not press it either; a save would have closed
        // the window.
        EXPECT_TRUE(w.isVisible());
        QTest::mouseClick(child<QPushButton>(&w, "cancelButton"), Qt::LeftButton);
    });
    // Nothing was typed, so the row must be exactly as inserted.
    EXPECT_EQ(table(db),
              QStringList{q("velmora|sms1|VELMORA|siparis@velmora.com.tr|m@il1|smtp.velmora.com.tr|465|1|07:30:00")});
}

TEST(Settings, OpenedFromTheAyarlarButton)
{
    TempDatabase db;
    insertRow(db, kStored);
    vt::TMain main;
    main.setData(db.connection());
    main.setBusiness(db.business());
    vt::RegisterWindows(main);
    ScriptedPrompts prompts;
    // Set up before the button is clicked, since the window opens and closes within that click.
    prompts.expectDialog<TAyarlar>([](TAyarlar& w) {
        EXPECT_EQ(child<QLineEdit>(&w, "smsUserEdit")->text(), QStringLiteral("velmora"));
        typeTime(child<QTimeEdit>(&w, "cutOffTimeEdit"), QStringLiteral("2045"));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    // click() returns only after the dialog has ended, so the saved time can be read straight
    // afterwards.
    child<QToolButton>(&main, "settingsButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SONSAAT FROM AYARLAR")).toString(), QStringLiteral("20:45:00"));
}

} // namespace

// Digits typed after a click on the cut-off time land in the section clicked,
// without an arrow key first (the box used to refuse them).
struct TypedTimeCase {
    const char* name;
    const char* clickBefore; // the shown text left of the click: "" hits the hours, "00:" the minutes
    // Sent as one run of digits, with no key between hours and minutes.
    const char* typed;
    QTime expected;
};

class TypedCutOff : public ::testing::TestWithParam<TypedTimeCase> { };

TEST_P(TypedCutOff, DigitsTypedAfterAClickLand)
{
    const TypedTimeCase& c = GetParam();
    TempDatabase db;
    insertRow(db, QStringLiteral("'a','b','c','d','e','f',25,0,NULL"));
    runSettings(db, [&c](TAyarlar& w) {
        // The mouse has to hit the line edit inside the time box, because that is where the click
        // position decides the section.
        auto* text = child<QTimeEdit>(&w, "cutOffTimeEdit")->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        // The click position is worked out from this exact text, which the null cut-off time
        // gives.
        ASSERT_EQ(text->text(), QStringLiteral("00:00"));
        // Between the two digits of the section, as a user aims at it.
        const int inside = int(qstrlen(c.clickBefore)) + 1;
        const int y = text->height() / 2;
        // Steps right pixel by pixel until the cursor would land at the wanted place, so the test
        // does not depend on font or margins. For "" that is position 1, between the hour digits;
        // for "00:" it is 3 + 1 = 4, between the minute digits.
        int x = 0;
        while (x < text->width() && text->cursorPositionAt(QPoint(x, y)) < inside)
            ++x;
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, y));
        // The keys go to whichever widget the click gave the focus, as real typing would; naming
        // the box here would hide a click that failed to focus it.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(child<QTimeEdit>(&w, "cutOffTimeEdit")->time(), c.expected) << qPrintable(text->text());
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SONSAAT FROM AYARLAR")).toString(),
              GetParam().expected.toString(QStringLiteral("HH:mm:ss")));
}

// In the first case the hours take "17" and the box must move on by itself for "30" to reach the
// minutes. The other two check that the section not clicked stays at 00.
INSTANTIATE_TEST_SUITE_P(Cases, TypedCutOff,
                         ::testing::Values(TypedTimeCase{"HoursThenMinutes", "", "1730", QTime(17, 30)},
                                           TypedTimeCase{"HoursOnly", "", "09", QTime(9, 0)},
                                           TypedTimeCase{"MinutesOnly", "00:", "45", QTime(0, 45)}),
                         [](const ::testing::TestParamInfo<TypedTimeCase>& info) {
                             return std::string(info.param.name);
                         });
