// Hostile text in the settings window: accounts, passwords and the SMTP host
// stay within their 50-character columns and hold only printable characters.
#include "app/FAyarlar.h"

#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "TextInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "Find.h"
#include <gtest/gtest.h>

using vt::TAyarlar;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

using vt::test::pasteOver;
using vt::test::unprintable;

namespace {

// The settings' texts are all bounded at 50 characters.
QString tooLong(const QString& caption, int length)
{
    return vt::test::tooLong(caption, 50, length);
}

// The index into this table is shared with editorOf() and SettingCase::field, so a new column
// needs its editor at the same place there.
const char* const kColumns[] = {"SMSUSER", "SMSPASS", "MAILUSER", "MAILPASS", "MAILSMTP"};

// Looks up the five editors by object name on each call and picks one. The order follows kColumns,
// and field has to be 0 to 4.
QLineEdit* editorOf(TAyarlar& w, int field)
{
    QLineEdit* const edits[] = {child<QLineEdit>(&w, "smsUserEdit"), child<QLineEdit>(&w, "smsPasswordEdit"),
                                child<QLineEdit>(&w, "mailUserEdit"), child<QLineEdit>(&w, "mailPasswordEdit"),
                                child<QLineEdit>(&w, "mailServerEdit")};
    return edits[field];
}

// A column name cannot be a bound parameter, so it is put into the statement's text; it comes only
// from kColumns. The query has no WHERE because the tests keep a single row.
QString stored(const TempDatabase& db, int field)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM AYARLAR").arg(QLatin1String(kColumns[field]))).toString();
}

// Each of the five text columns starts non-empty, so a refused paste that wrongly emptied an
// editor or a column would show.
void insertRow(const TempDatabase& db)
{
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SMSPASS,MAILUSER,MAILPASS,MAILSMTP,MAILPORT,SMSTURKCE) "
                           "VALUES ('velmora','sms1','siparis@velmora.com.tr','m@il1','smtp.velmora.com.tr',465,1)"));
}

struct SettingCase {
    int field; // index into kColumns
    QString value;
    QString refusal; // empty: stored exactly
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of SettingCase.
// The value is cut to 40 characters to keep the cases of 50 and more readable.
void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << kColumns[c.field] << ' ' << c.value.left(40).toStdString();
}

class SettingText : public ::testing::TestWithParam<SettingCase> { };

// The dialog handler is queued first and runs inside execDialog(). It pastes, checks the editor,
// then saves; the column is read again after the window has closed.
TEST_P(SettingText, PastedValueIsStoredExactlyOrRefusedWhole)
{
    const SettingCase& c = GetParam();
    TempDatabase db;
    insertRow(db);
    const QString before = stored(db, c.field);
    ScriptedPrompts prompts;
    prompts.expectDialog<TAyarlar>([&](TAyarlar& w) {
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        // Queued ahead of the paste, because the refusal comes up during the paste and not at the
        // save.
        if (!c.refusal.isEmpty())
            prompts.expectError(c.refusal);
        pasteOver(editorOf(w, c.field), c.value);
        EXPECT_EQ(editorOf(w, c.field)->text(), c.refusal.isEmpty() ? c.value : before);
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
    });
    TAyarlar window(db.business());
    window.FormCreate();
    // A refused paste ends in Accepted too: the editor still holds the old valid text, so the save
    // goes through and writes that text back.
    EXPECT_EQ(vt::Prompts::instance().execDialog(window), QDialog::Accepted);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored(db, c.field), c.refusal.isEmpty() ? c.value : before);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingText,
    ::testing::Values(SettingCase{0, QString(50, QLatin1Char('u')), {}},
                      SettingCase{0, QString(51, QLatin1Char('u')), tooLong(QStringLiteral("Sms kullanıcı adı"), 51)},
                      SettingCase{0, QStringLiteral("velmora\u202Eexe"),
                                  unprintable(QStringLiteral("Sms kullanıcı adı"),
                                              QStringLiteral("8. karakter: yazı yönü işareti U+202E"))},
                      SettingCase{1, QStringLiteral("Şifre\"'; 🔑"), {}},
                      SettingCase{1, QString(60, QLatin1Char('p')), tooLong(QStringLiteral("Sms şifresi"), 60)},
                      SettingCase{1, QStringLiteral("gizli") + QChar(0) + QStringLiteral("x"),
                                  unprintable(QStringLiteral("Sms şifresi"), QStringLiteral("6. karakter"))},
                      SettingCase{2, QStringLiteral("o'neil@velmora.com"), {}},
                      SettingCase{2, QStringLiteral("siparis@velmora.com\r\nBcc: x@y.com"),
                                  unprintable(QStringLiteral("Mail kullanıcı adı"),
                                              QStringLiteral("20. karakter: satır sonu"))},
                      SettingCase{3, QString(48, QLatin1Char('m')) + QStringLiteral("🔑"), {}},
                      SettingCase{3, QString(49, QLatin1Char('m')) + QStringLiteral("🔑"),
                                  tooLong(QStringLiteral("Mail şifresi"), 51)},
                      SettingCase{3, QStringLiteral("m@il\t1"),
                                  unprintable(QStringLiteral("Mail şifresi"), QStringLiteral("5. karakter"))},
                      SettingCase{4, QStringLiteral("smtp.velmora.com.tr"), {}},
                      SettingCase{4, QStringLiteral("smtp.velmora.com\u200B.tr"),
                                  unprintable(QStringLiteral("Smtp adresi"), QStringLiteral("17. karakter: U+200B"))},
                      SettingCase{4, QStringLiteral("smtp.") + QString(46, QLatin1Char('x')),
                                  tooLong(QStringLiteral("Smtp adresi"), 51)}));

// A value stored before (by another program) that would not be accepted now is
// refused by "Kaydet": the window stays open and nothing is written.
TEST(SettingTextOnSave, StoredHostWithAControlCharacterIsRefusedAndNothingIsWritten)
{
    TempDatabase db;
    // char(9) is a tab. It follows the 16 characters of the host name, hence position 17 in the
    // message. SONSAAT gets a known time, so that a write to it would show as well.
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,MAILSMTP,SONSAAT) VALUES ('velmora','smtp.velmora.com' "
                           "|| char(9),'07:30:00')"));
    ScriptedPrompts prompts;
    prompts.expectDialog<TAyarlar>([&](TAyarlar& w) {
        QApplication::setActiveWindow(&w);
        // A valid change in another field: if the save wrote part of the row before checking the
        // host, SMSUSER would become "yeni".
        pasteOver(child<QLineEdit>(&w, "smsUserEdit"), QStringLiteral("yeni"));
        prompts.expectError(unprintable(QStringLiteral("Smtp adresi"), QStringLiteral("17. karakter: sekme"), false));
        QTest::mouseClick(child<QPushButton>(&w, "saveButton"), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // The refused save moves the focus to the field at fault, although the last edit was in
        // another one.
        EXPECT_TRUE(child<QLineEdit>(&w, "mailServerEdit")->hasFocus());
        // The window stays open after the refusal, so the handler has to close it, or execDialog()
        // would not return.
        QTest::mouseClick(child<QPushButton>(&w, "cancelButton"), Qt::LeftButton);
    });
    TAyarlar window(db.business());
    window.FormCreate();
    EXPECT_EQ(vt::Prompts::instance().execDialog(window), QDialog::Rejected);
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // Reads both columns in one comparison, the one edited in the window and the one without an
    // editor in this test.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SMSUSER || '|' || SONSAAT FROM AYARLAR")).toString(),
              QStringLiteral("velmora|07:30:00"));
}

} // namespace
