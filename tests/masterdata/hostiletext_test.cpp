// Hostile text in the master data dialogs: over-long, control, direction,
// emoji and quote values pasted or typed into the real editors and saved with
// the real "Kaydet". Each is stored exactly or refused with its message, and a
// refused value leaves no row behind.
#include "Children.h"
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "TextInput.h"

#include "db/Query.h"
#include "masterdata/ContactRules.h"
#include "masterdata/FKullaniciEkle.h"
#include "masterdata/FKullanicilar.h"
#include "masterdata/FSubeEkle.h"
#include "masterdata/FSubeler.h"
#include "masterdata/FTdEkle.h"
#include "masterdata/FTedarikciler.h"
#include "masterdata/FUrunEkle.h"
#include "masterdata/FUrunListe.h"
#include "masterdata/GsmEdit.h"
#include "masterdata/PasswordCodec.h"
#include "masterdata/TextRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using namespace vt::masterdata;

using vt::test::paste;
using vt::test::settle;
using vt::test::tooLong;
using vt::test::unprintable;

namespace {

// A string of length 1 holding U+0000, neither empty nor null. Appending it lengthens a value by
// one character, which is why "ÇARŞI" plus this constant has to be reported at position 6.
const QString kNul = QString(QChar(0));

// Makes the dialog the active window, so that focus moves as a user's would.
void activate(QWidget* dialog)
{
    // Focus changes reach the editors only inside the active window, so the request is followed by
    // a wait until the window system has granted it. A failed wait is recorded by EXPECT and the
    // caller still goes on.
    QApplication::setActiveWindow(dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
}

std::string show(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.isPrint() ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return shown.left(60).toStdString();
}

// ---- names -------------------------------------------------------------------

enum class NameWindow { Branch, User, Product, Supplier };

// One row of the name table. The refusal text does double duty: it is the message expected from
// the paste, and its being empty or not decides whether the driver presses save or cancel.
struct NameCase {
    NameWindow window;
    QString value;
    QString refusal; // empty: stored exactly
};

// GoogleTest builds a new fixture, and so a new database, for each parameter. The queries in
// saveNew rely on this: they have no filter for the case's own row and would otherwise pick up
// names saved by earlier cases.
struct NameTable : ::testing::TestWithParam<NameCase> {
    test::TempDatabase db;

    // Runs the window's "new" action with the name pasted into its name editor;
    // returns the names stored afterwards.
    QStringList saveNew(const NameCase& c)
    {
        test::ScriptedPrompts prompts;
        const bool refused = !c.refusal.isEmpty();
        // Shared by the four windows, which differ only in their dialog type and editor name. A
        // refused paste must leave the field empty instead of holding a shortened value: 201
        // characters in the branch name must not turn into the first 200. With nothing to save,
        // the refused case then leaves by cancel.
        auto drive = [&](QDialog& d, QLineEdit* name, QAbstractButton* save, QAbstractButton* cancel) {
            activate(&d);
            paste(name, c.value);
            EXPECT_EQ(name->text(), refused ? QString() : c.value);
            (refused ? cancel : save)->click();
        };
        // Each case keeps its window in its own block, so the window is destroyed before the names
        // are read back. The database and the prompts are declared outside and outlive it.
        switch (c.window) {
        case NameWindow::Branch: {
            TSubeler w(db.connection());
            w.FormCreate();
            w.show();
            // Prompts are queued in the order in which they will appear: the dialog first, then
            // either the refusal raised by the paste inside it or the message that follows a
            // successful save. Queue them before the click, because the click runs the whole
            // exchange before it returns.
            prompts.expectDialog<TSubeEkle>([&](TSubeEkle& d) {
                drive(d, child<QLineEdit>(d, "branchNameEdit"), child<QPushButton>(d, "saveButton"),
                      child<QPushButton>(d, "cancelButton"));
            });
            // Only the branch window is expected to confirm a successful save with a message. The
            // three other cases queue nothing for success, so a confirmation added to one of those
            // windows needs its own expectation here.
            if (refused)
                prompts.expectError(c.refusal);
            else
                prompts.expectMessage(QStringLiteral("Şube eklendi."), QStringLiteral("İşlem Başarılı"),
                                      PromptIcon::Information, PromptButton::Ok);
            child<QPushButton>(w, "newButton")->click();
            break;
        }
        case NameWindow::User: {
            // A user belongs to a branch, so one is created first and the window is filled through
            // readBranch instead of FormCreate. The extra row goes to SUBELER and does not disturb
            // the check, which reads KULLANICILAR.
            const int branch = db.addBranch(QStringLiteral("MERKEZ"));
            TKullanicilar w(db.connection());
            w.readBranch(branch);
            w.show();
            prompts.expectDialog<TKullaniciEkle>([&](TKullaniciEkle& d) {
                drive(d, child<QLineEdit>(d, "userNameEdit"), child<QPushButton>(d, "saveButton"),
                      child<QPushButton>(d, "cancelButton"));
            });
            if (refused)
                prompts.expectError(c.refusal);
            child<QToolButton>(w, "newButton")->click();
            break;
        }
        case NameWindow::Product: {
            // This seeded product is left out again by ADI<>'UN' in the query below, so that a
            // refused name still gives an empty list. For the same reason a case whose value is
            // exactly UN could not be checked with this table.
            db.addProduct(QStringLiteral("UN"), QStringLiteral("GIDA"));
            TUrunListe w(db.connection());
            w.FormCreate();
            w.show();
            prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
                drive(d, child<QLineEdit>(d, "productNameEdit"), child<QPushButton>(d, "saveButton"),
                      child<QPushButton>(d, "cancelButton"));
            });
            if (refused)
                prompts.expectError(c.refusal);
            child<QPushButton>(w, "newButton")->click();
            break;
        }
        case NameWindow::Supplier: {
            TTedarikciler w(db.connection());
            w.FormCreate();
            w.show();
            prompts.expectDialog<TTdEkle>([&](TTdEkle& d) {
                drive(d, child<QLineEdit>(d, "titleEdit"), child<QPushButton>(d, "saveButton"),
                      child<QPushButton>(d, "cancelButton"));
            });
            if (refused)
                prompts.expectError(c.refusal);
            child<QPushButton>(w, "newButton")->click();
            break;
        }
        }
        // Checked before the rows are read, so that a prompt that did not come up as scripted is
        // reported with the prompt log and not only as a wrong list of names.
        EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
        // Indexed by the numeric value of NameWindow, so the order must stay Branch, User,
        // Product, Supplier. A new window needs its query at the matching place, or the check
        // reads another window's table.
        static const char* const lists[] = {"SELECT SUBE FROM SUBELER", "SELECT ADI FROM KULLANICILAR",
                                            "SELECT ADI FROM URUNLER WHERE ADI<>'UN'", "SELECT UNVAN FROM TEDARIKCI"};
        db::Query q(db.connection(), QString::fromLatin1(lists[int(c.window)]));
        q.open();
        QStringList names;
        // The loop starts on the first row if there is one and moves on with next(), so an empty
        // result gives an empty list without reading a value.
        for (bool more = !q.isEmpty(); more; more = q.next())
            names << q.valueAt(q.currentRow(), 0).toString();
        return names;
    }
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << "window " << int(c.window) << " \"" << show(c.value) << '"';
}

TEST_P(NameTable, PastedNameIsStoredExactlyOrRefusedWhole)
{
    // An accepted name is compared with a list of exactly one entry, so a second row written by
    // the same save fails the test just as a changed character does.
    const NameCase& c = GetParam();
    const QStringList stored = saveNew(c);
    if (c.refusal.isEmpty())
        EXPECT_EQ(stored, QStringList{c.value}) << show(c.value);
    else
        EXPECT_TRUE(stored.isEmpty()) << show(c.value);
}

// Keeps the table below short: leaving out the refusal marks the value as one that must be stored
// unchanged.
NameCase name(NameWindow w, const QString& value, const QString& refusal = {})
{
    return NameCase{w, value, refusal};
}

// The apostrophe, double quotes, semicolon and double hyphen all mean something in SQL. Reading
// the text back unchanged shows that it was handled as data, and that names are not stripped of
// punctuation.
const QString kQuotes = QStringLiteral("O'NEİL \"X\"; DROP TABLE SUBELER;--");
const QString kEmoji = QStringLiteral("ŞUBE 🍎 👨\u200D👩\u200D👧");

// Each window is tried at its limit and beyond it: 200 for a branch, 50 for a user, 250 for a
// product and 500 for a supplier. The branch case uses Ş, which takes two bytes in UTF-8, so the
// limit has to count characters and not bytes. Positions in the messages start at 1: in
// "ÇARŞI\tİKİ" the five letters come first and the tab is number 6. For "ALİ\r\nVELİ" the line end
// is reported once, at 4.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTable,
    ::testing::Values(
        name(NameWindow::Branch, QString(200, QChar(0x015E))),
        name(NameWindow::Branch, QString(201, QLatin1Char('A')), tooLong(QStringLiteral("Şube adı"), 200, 201)),
        name(NameWindow::Branch, QStringLiteral("ÇARŞI\tİKİ"),
             unprintable(QStringLiteral("Şube adı"), QStringLiteral("6. karakter: sekme"))),
        name(NameWindow::Branch, QStringLiteral("ÇARŞI") + kNul,
             unprintable(QStringLiteral("Şube adı"), QStringLiteral("6. karakter: NUL"))),
        name(NameWindow::Branch, QStringLiteral("ALİ\u202EGNP.EXE"),
             unprintable(QStringLiteral("Şube adı"), QStringLiteral("4. karakter: yazı yönü işareti U+202E"))),
        name(NameWindow::Branch, kEmoji), name(NameWindow::Branch, kQuotes),
        name(NameWindow::User, QString(50, QLatin1Char('U'))),
        name(NameWindow::User, QString(51, QLatin1Char('U')), tooLong(QStringLiteral("Kullanıcı adı"), 50, 51)),
        name(NameWindow::User, QStringLiteral("ALİ\r\nVELİ"),
             unprintable(QStringLiteral("Kullanıcı adı"), QStringLiteral("4. karakter: satır sonu"))),
        name(NameWindow::User, QStringLiteral("\u2067ALİ"),
             unprintable(QStringLiteral("Kullanıcı adı"), QStringLiteral("1. karakter: yazı yönü işareti U+2067"))),
        name(NameWindow::User, QStringLiteral("AL\u200Dİ"),
             unprintable(QStringLiteral("Kullanıcı adı"), QStringLiteral("3. karakter: U+200D"))),
        name(NameWindow::User, QStringLiteral("ALİ 🙂")), name(NameWindow::User, QStringLiteral("O'NEİL \"X\"")),
        name(NameWindow::Product, QString(250, QLatin1Char('P'))),
        name(NameWindow::Product, QString(5000, QLatin1Char('P')), tooLong(QStringLiteral("Ürün adı"), 250, 5000)),
        name(NameWindow::Product, QStringLiteral("UN\u001B[2J"),
             unprintable(QStringLiteral("Ürün adı"), QStringLiteral("3. karakter: U+001B"))),
        name(NameWindow::Product, QStringLiteral("\u202DSÜT"),
             unprintable(QStringLiteral("Ürün adı"), QStringLiteral("1. karakter: yazı yönü işareti U+202D"))),
        name(NameWindow::Product, QStringLiteral("🍎 ELMA")), name(NameWindow::Product, kQuotes),
        name(NameWindow::Supplier, QString(500, QLatin1Char('T'))),
        name(NameWindow::Supplier, QString(501, QLatin1Char('T')),
             tooLong(QStringLiteral("Tedarikçi ünvanı"), 500, 501)),
        name(NameWindow::Supplier, QStringLiteral("ÖZ\u0085GIDA"),
             unprintable(QStringLiteral("Tedarikçi ünvanı"), QStringLiteral("3. karakter: U+0085"))),
        name(NameWindow::Supplier, QStringLiteral("ÖZ GIDA\u200F"),
             unprintable(QStringLiteral("Tedarikçi ünvanı"), QStringLiteral("8. karakter: yazı yönü işareti U+200F"))),
        name(NameWindow::Supplier, kEmoji), name(NameWindow::Supplier, kQuotes)));

// A name too long for its column, stored before (by another program), is
// refused when saved again: the row keeps its old values.
TEST(NameRules, StoredNameThatNoLongerFitsIsRefusedOnSaveAndNothingIsWritten)
{
    test::TempDatabase db;
    if (db.onPostgreSql())
        GTEST_SKIP() << "PostgreSQL refuses to store a text longer than its column";
    // The update further down has no WHERE and relies on this being the only branch in the
    // database.
    const int id = db.addBranch(QStringLiteral("ESKİ"), true);
    // Ten characters over the branch limit of 200, and written by SQL below because the dialog
    // would refuse it. One Backspace still leaves it nine over.
    const QString legacy = QString(210, QLatin1Char('E'));
    db::Query set(db.connection(), QStringLiteral("UPDATE SUBELER SET SUBE=:S, BASKAGOR=1"));
    set.setParam(QStringLiteral("S"), legacy);
    set.execute();
    TSubeler w(db.connection());
    w.FormCreate();
    w.show();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) {
        activate(&d);
        child<QCheckBox>(d, "seeOtherOrdersCheck")->setChecked(false); // another change that must not be written either
        // Deleting characters is let through, though the text still does not fit.
        child<QLineEdit>(d, "branchNameEdit")->setFocus();
        child<QLineEdit>(d, "branchNameEdit")->end(false);
        // A real key press goes through the editor's input handling, which setText would not do.
        // The text shrinks from 210 to 209 characters, and 209 is the length that the refusal must
        // name on save.
        QTest::keyClick(child<QLineEdit>(d, "branchNameEdit"), Qt::Key_Backspace);
        settle();
        EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text().size(), 209);
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(tooLong(QStringLiteral("Şube adı"), 200, 209));
    // After the refusal the edit dialog comes up a second time, so it has to be scripted again. It
    // is cancelled here, so nothing from either round may reach the row.
    prompts.expectDialog<TSubeEkle>([](TSubeEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    child<QPushButton>(w, "editButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The row must still hold all 210 characters, not the 209 left in the editor, and BASKAGOR
    // must still be 1 although the box was cleared. Checking both columns catches a save that
    // writes some fields before it refuses.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBE FROM SUBELER WHERE ID=%1").arg(id)).toString(), legacy);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT BASKAGOR FROM SUBELER WHERE ID=%1").arg(id)).toInt(), 1);
}

TEST(NameRules, TypingPastTheLimitIsRefusedKeyByKeyWithTheMessage)
{
    TSubeEkle d;
    d.show();
    activate(&d);
    // Starts one below the limit, so that the first key fits and the second does not. The typed
    // "i" has to arrive as the dotted capital İ, the Turkish upper case, and brings the text to
    // 200. The "ş" would make 201, so it raises the message and the text stays at 200 with the
    // focus still in the field.
    child<QLineEdit>(d, "branchNameEdit")->setText(QString(199, QLatin1Char('A')));
    child<QLineEdit>(d, "branchNameEdit")->end(false);
    test::ScriptedPrompts prompts;
    test::typeKeys(child<QLineEdit>(d, "branchNameEdit"), QStringLiteral("i"));
    settle();
    EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text(), QString(199, QLatin1Char('A')) + QStringLiteral("İ"));
    // Queued only after the first key, which must pass without a message. The dialog is merely
    // shown here and not run from a window, so the test can add expectations between keys.
    prompts.expectError(tooLong(QStringLiteral("Şube adı"), 200, 201));
    test::typeKeys(child<QLineEdit>(d, "branchNameEdit"), QStringLiteral("ş"));
    settle();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(child<QLineEdit>(d, "branchNameEdit")->text().size(), 200);
    EXPECT_TRUE(child<QLineEdit>(d, "branchNameEdit")->hasFocus());
}

TEST(NameRules, DepartmentFromTheInputBoxIsCheckedToo)
{
    test::TempDatabase db;
    TUrunListe w(db.connection());
    w.FormCreate();
    w.show();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TUrunEkle>([&](TUrunEkle& d) {
        prompts.expectInput(QStringLiteral("Ürün departmanı"), QStringLiteral("Departman adı belirtin : "),
                            QString(101, QLatin1Char('D')));
        prompts.expectError(tooLong(QStringLiteral("Departman adı"), 100, 101));
        prompts.expectInput(QStringLiteral("Ürün departmanı"), QStringLiteral("Departman adı belirtin : "),
                            QStringLiteral("KURU\u202EGIDA"));
        prompts.expectError(unprintable(QStringLiteral("Departman adı"),
                                        QStringLiteral("5. karakter: yazı yönü işareti U+202E"), false));
        prompts.expectInput(QStringLiteral("Ürün departmanı"), QStringLiteral("Departman adı belirtin : "),
                            QStringLiteral("KURU \"GIDA\" 🍞"));
        child<QPushButton>(d, "newDepartmentButton")->click();
        EXPECT_EQ(child<QComboBox>(d, "departmentCombo")->currentText(), QStringLiteral("KURU \"GIDA\" 🍞"));
        paste(child<QLineEdit>(d, "productNameEdit"), QStringLiteral("EKMEK"));
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(w, "newButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // The department is read from the product's own row, so this covers the path from the input
    // box through the combo box to the saved product, with quotes and emoji intact.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DEPARTMAN FROM URUNLER WHERE ADI='EKMEK'")).toString(),
              QStringLiteral("KURU \"GIDA\" 🍞"));
}

// ---- supplier contact fields ---------------------------------------------------

enum class ContactField { Mail, Gsm, Address };

// The test looks at stored with isNull(), not isEmpty(). Pass QString() when no row may exist; an
// empty string that is not null would mean that the supplier is saved and the column is empty.
struct ContactCase {
    ContactField field;
    QString value;
    QString refusal; // message shown when the value is pasted; empty: taken
    QString stored; // the column afterwards; null: no row (refused or left)
    QString leaveRefusal; // message when the editor is left (e-mail check)
};

// Shared by the Mail, Gsm and Address tables below, which all run through the one test body. Each
// case gets its own database, so the table holds at most the one supplier saved by that case.
struct ContactTable : ::testing::TestWithParam<ContactCase> {
    test::TempDatabase db;
};

void PrintTo(const ContactCase& c, std::ostream* os)
{
    *os << "field " << int(c.field) << " \"" << show(c.value) << '"';
}

TEST_P(ContactTable, PastedValueIsStoredExactlyOrRefusedAndNothingIsSaved)
{
    const ContactCase& c = GetParam();
    TTedarikciler w(db.connection());
    w.FormCreate();
    w.show();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([&](TTdEkle& d) {
        activate(&d);
        // A valid title goes in first, so that the contact value is the only thing that can cause
        // a refusal.
        paste(child<QLineEdit>(d, "titleEdit"), QStringLiteral("ÖZ GIDA"));
        // The three editors are of different classes, and the conditional operator needs one
        // common type, so each is cast to QWidget*.
        QWidget* editor = c.field == ContactField::Mail ? static_cast<QWidget*>(child<QLineEdit>(d, "mailEdit"))
            : c.field == ContactField::Gsm ? static_cast<QWidget*>(child<vt::masterdata::GsmEdit>(d, "gsmEdit"))
                                           : static_cast<QWidget*>(child<QPlainTextEdit>(d, "addressMemo"));
        if (!c.refusal.isEmpty())
            prompts.expectError(c.refusal);
        paste(editor, c.value);
        if (!c.leaveRefusal.isEmpty()) {
            // Straight from the editor to "Kaydet" with the mouse: one box, no save.
            prompts.expectError(c.leaveRefusal);
            // A simulated mouse press moves the focus out of the e-mail editor as a user's would,
            // and that is what starts the check on leaving. Calling click() on the button would
            // not move the focus. Afterwards the focus must be back in the editor and the result
            // still Rejected, meaning that the dialog was not accepted.
            QTest::mouseClick(child<QPushButton>(d, "saveButton"), Qt::LeftButton);
            settle();
            EXPECT_TRUE(child<QLineEdit>(d, "mailEdit")->hasFocus());
            EXPECT_EQ(d.result(), QDialog::Rejected);
            // Pressed again: the box again, still no save.
            prompts.expectError(c.leaveRefusal);
            QTest::mouseClick(child<QPushButton>(d, "saveButton"), Qt::LeftButton);
            settle();
            child<QPushButton>(d, "cancelButton")->click();
            return;
        }
        if (c.stored.isNull()) {
            child<QPushButton>(d, "cancelButton")->click();
            return;
        }
        child<QPushButton>(d, "saveButton")->click();
    });
    child<QPushButton>(w, "newButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    const char* column = c.field == ContactField::Mail ? "MAIL" : c.field == ContactField::Gsm ? "GSM" : "ADRES";
    // A column name cannot be bound as a query parameter, so it is put into the text, from the
    // three fixed names above. With no supplier saved, the value must come back as an invalid
    // QVariant, which is how a missing row is told from an empty column.
    const QVariant stored = db.scalar(QStringLiteral("SELECT %1 FROM TEDARIKCI").arg(QLatin1String(column)));
    if (c.stored.isNull())
        EXPECT_FALSE(stored.isValid()) << show(c.value);
    else
        EXPECT_EQ(stored.toString(), c.stored) << show(c.value);
}

const QString kBadMail = QStringLiteral("Geçersiz e-posta adresi girdiniz.");

ContactCase mail(const QString& value, const QString& refusal, const QString& stored, const QString& leaveRefusal = {})
{
    return ContactCase{ContactField::Mail, value, refusal, stored, leaveRefusal};
}
const QString kGsmRefused = QStringLiteral(
    "GSM numarası olarak yalnızca 10 haneli numara (örnek: 5321234567) ya da alan kodu olmadan 7 haneli numara "
    "yapıştırılabilir. Numarayı başında 0 veya +90 olmadan yazın.");

// Needs no refusal argument because it follows from stored: a null value means that the paste is
// refused, and all refused numbers share the one message. The leave check stays empty, as it is
// used for e-mail only.
ContactCase gsm(const QString& value, const QString& stored)
{
    return ContactCase{ContactField::Gsm, value, stored.isNull() ? kGsmRefused : QString(), stored, {}};
}
ContactCase address(const QString& value, const QString& refusal, const QString& stored)
{
    return ContactCase{ContactField::Address, value, refusal, stored, {}};
}

// 487 letters plus the 12 characters of the domain part make 499, one below the limit of 500.
// Adding ".tr" gives the 502 named in the refusal, while the accepted case with 488 letters comes
// to exactly 500.
const QString kLongMail = QString(487, QLatin1Char('a')) + QStringLiteral("@velmora.com");

// The first case shows that an address is stored in lower case. Length and unprintable characters
// are refused at the paste. The last three are taken by the paste and refused only when the editor
// is left: an emoji, an apostrophe, and a domain without a dot.
INSTANTIATE_TEST_SUITE_P(
    Mail, ContactTable,
    ::testing::Values(
        mail(QStringLiteral("Siparis@Velmora.COM"), {}, QStringLiteral("siparis@velmora.com")),
        mail(QString(488, QLatin1Char('a')) + QStringLiteral("@velmora.com"), {},
             QString(488, QLatin1Char('a')) + QStringLiteral("@velmora.com")),
        mail(kLongMail + QStringLiteral(".tr"), tooLong(QStringLiteral("E-posta adresi"), 500, 502), QString()),
        mail(QStringLiteral("ali\t@velmora.com"),
             unprintable(QStringLiteral("E-posta adresi"), QStringLiteral("4. karakter: sekme")), QString()),
        mail(QStringLiteral("ali@velmora.com\u202Ert.exe"),
             unprintable(QStringLiteral("E-posta adresi"), QStringLiteral("16. karakter: yazı yönü işareti U+202E")),
             QString()),
        mail(QStringLiteral("🍎@velmora.com"), {}, QString(), kBadMail),
        mail(QStringLiteral("o'neil@velmora.com"), {}, QString(), kBadMail),
        mail(QStringLiteral("ali@velmora"), {}, QString(), kBadMail)));

// Spaces and parentheses are dropped and the digits counted. Ten digits are taken as they are;
// seven are taken as a number without area code and stored behind three spaces, so the column
// still has ten places. "0532 123 45 67" has eleven digits and is refused. The tab, direction
// mark, emoji and apostrophe cases contain ten good digits and are refused all the same, so such
// characters are not skipped as separators.
INSTANTIATE_TEST_SUITE_P(Gsm, ContactTable,
                         ::testing::Values(gsm(QStringLiteral("5321234567"), QStringLiteral("5321234567")),
                                           gsm(QStringLiteral("(532) 123 45 67"), QStringLiteral("5321234567")),
                                           gsm(QStringLiteral("123 45 67"), QStringLiteral("   1234567")),
                                           gsm(QStringLiteral("53212345678"), QString()), // one digit too many
                                           gsm(QStringLiteral("0532 123 45 67"), QString()),
                                           gsm(QStringLiteral("532\t1234567"), QString()),
                                           gsm(QStringLiteral("532\u202E1234567"), QString()),
                                           gsm(QStringLiteral("📞5321234567"), QString()),
                                           gsm(QStringLiteral("532'1234567"), QString())));

// The editor's own menu pastes through the same rule as Ctrl+V.
TEST(GsmEditor, MenuPasteTakesTheWholeNumberOrRefusesIt)
{
    for (const bool whole : {true, false}) {
        GsmEdit edit;
        edit.show();
        activate(&edit);
        QGuiApplication::clipboard()->setText(whole ? QStringLiteral("532 123 45 67")
                                                    : QStringLiteral("5321234567890"));
        test::ScriptedPrompts prompts;
        if (!whole)
            prompts.expectError(kGsmRefused);
        // The event carries the position both in the editor's and in screen coordinates. It is
        // sent directly to the editor, so its own menu handling runs as for a right click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&edit, &menuEvent);
        settle();
        QAction* pasteAction = nullptr;
        // The test has no pointer to the menu, so it looks for a visible QMenu among the top-level
        // windows. The label is matched by its beginning, with the mnemonic ampersand, because Qt
        // may put the shortcut after it in the action text.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                for (QAction* action : menu->actions())
                    if (action->text().startsWith(QStringLiteral("Ya&pıştır")))
                        pasteAction = action;
        }
        // ASSERT ends the test here if the entry was not found, before the null pointer would be
        // used in the next line.
        ASSERT_NE(pasteAction, nullptr);
        pasteAction->trigger();
        settle();
        EXPECT_TRUE(prompts.done());
        // An untouched number reads as ten blanks, so the second pass proves that no part of the
        // 13 digits was taken, not even the first ten.
        EXPECT_EQ(GsmDigits(edit.maskText()), whole ? QStringLiteral("5321234567") : QString(10, QLatin1Char(' ')));
        // Closes the menu before the next pass, whose search would otherwise find this one still
        // visible and trigger the action of the earlier editor.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top))
                top->close();
        settle();
    }
}

// Two halves and a line end make 249 + 2 + 249 = 500 once the line end is counted as CR LF, though
// the pasted text has only 499 characters. One more letter gives 501.
const QString kHalfAddress = QString(249, QLatin1Char('A'));

// In the first case the pasted \n comes back from the column as \r\n. Tabs and NUL are refused
// although line ends are allowed. With two direction marks in the text, at U+2066 and U+2069, the
// message names only the first, at position 6.
INSTANTIATE_TEST_SUITE_P(
    Address, ContactTable,
    ::testing::Values(
        address(QStringLiteral("Sanayi Mah. \"Çarşı\" Sok. No: 5/B\nKADIKÖY 🏭"), {},
                QStringLiteral("Sanayi Mah. \"Çarşı\" Sok. No: 5/B\r\nKADIKÖY 🏭")),
        // 500 with the line end stored as CR LF ...
        address(kHalfAddress + QLatin1Char('\n') + kHalfAddress, {},
                kHalfAddress + QStringLiteral("\r\n") + kHalfAddress),
        // ... one more character does not fit.
        address(kHalfAddress + QLatin1Char('\n') + kHalfAddress + QLatin1Char('B'),
                tooLong(QStringLiteral("Açık adres"), 500, 501), QString()),
        address(QString(10000, QLatin1Char('X')), tooLong(QStringLiteral("Açık adres"), 500, 10000), QString()),
        address(QStringLiteral("Sok.\tNo 5"),
                unprintable(QStringLiteral("Açık adres"), QStringLiteral("5. karakter: sekme")), QString()),
        address(QStringLiteral("No 5") + kNul + QStringLiteral("6"),
                unprintable(QStringLiteral("Açık adres"), QStringLiteral("5. karakter: NUL")), QString()),
        address(QStringLiteral("Sok. \u2066No 5\u2069"),
                unprintable(QStringLiteral("Açık adres"), QStringLiteral("6. karakter: yazı yönü işareti U+2066")),
                QString())));

// An address stored before that no longer fits: saving the supplier again is
// refused and the row keeps every old value.
TEST(ContactRules, StoredAddressThatDoesNotFitIsRefusedOnSave)
{
    test::TempDatabase db;
    if (db.onPostgreSql())
        GTEST_SKIP() << "PostgreSQL refuses to store a text longer than its column";
    const int id = db.addSupplier(QStringLiteral("ESKİ"), QStringLiteral("Sms"));
    db::Query set(db.connection(), QStringLiteral("UPDATE TEDARIKCI SET ADRES=:A"));
    // 100 characters over the limit, written by SQL to get past the dialog. The address itself is
    // not touched in the dialog below, so the refusal must come from checking the whole form on
    // save and not from an edit.
    set.setParam(QStringLiteral("A"), QString(600, QLatin1Char('Z')));
    set.execute();
    TTedarikciler w(db.connection());
    w.FormCreate();
    w.show();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) {
        child<QLineEdit>(d, "titleEdit")->setText(QStringLiteral("YENİ"));
        child<QComboBox>(d, "methodCombo")->setCurrentIndex(0);
        child<QPushButton>(d, "saveButton")->click();
    });
    prompts.expectError(tooLong(QStringLiteral("Açık adres"), 500, 600));
    prompts.expectDialog<TTdEkle>([](TTdEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    child<QPushButton>(w, "editButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // Reads title, method and address length in one string, so a single comparison shows whether
    // any of the three changed. The new title "YENİ" must not appear, and the length must still be
    // 600.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UNVAN || '|' || YONTEM || '|' || length(ADRES) FROM TEDARIKCI "
                                       "WHERE ID=%1")
                            .arg(id))
                  .toString(),
              QStringLiteral("ESKİ|Sms|600"));
}

// ---- user passwords --------------------------------------------------------------

struct PasswordCase {
    // A password can be refused at two stages, at the paste or on save, and each has its own
    // message. At most one of the two is set in a case; with both empty the password must be
    // stored.
    QString value;
    QString refusal; // shown when pasted; empty: taken
    QString saveRefusal; // shown on "Kaydet"; empty: stored
};

struct PasswordTable : ::testing::TestWithParam<PasswordCase> {
    test::TempDatabase db;
};

void PrintTo(const PasswordCase& c, std::ostream* os)
{
    *os << '"' << show(c.value) << '"';
}

TEST_P(PasswordTable, PastedPasswordIsStoredAsTheLoginComparesItOrRefused)
{
    const PasswordCase& c = GetParam();
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    TKullanicilar w(db.connection());
    w.readBranch(branch);
    w.show();
    const bool stored = c.refusal.isEmpty() && c.saveRefusal.isEmpty();
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([&](TKullaniciEkle& d) {
        activate(&d);
        paste(child<QLineEdit>(d, "userNameEdit"), QStringLiteral("ALİ"));
        if (!c.refusal.isEmpty())
            prompts.expectError(c.refusal);
        paste(child<QLineEdit>(d, "passwordEdit"), c.value);
        EXPECT_EQ(child<QLineEdit>(d, "passwordEdit")->text(), c.refusal.isEmpty() ? c.value : QString());
        (c.refusal.isEmpty() ? child<QPushButton>(d, "saveButton") : child<QPushButton>(d, "cancelButton"))->click();
    });
    // A refusal on save is followed by the same dialog once more, as with the stored branch name,
    // so a second script cancels it. A refused paste needs none, because its dialog was already
    // left by cancel.
    if (!c.saveRefusal.isEmpty()) {
        prompts.expectError(c.saveRefusal);
        prompts.expectDialog<TKullaniciEkle>([](TKullaniciEkle& d) { child<QPushButton>(d, "cancelButton")->click(); });
    }
    child<QToolButton>(w, "newButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    const QVariant passw = db.scalar(QStringLiteral("SELECT PASSW FROM KULLANICILAR"));
    if (stored) {
        // EncodePassword can fail to give a value. The "?" then stands in as the expected text, so
        // the comparison fails with a readable message. The stored form must also stay within 200
        // characters, even for the longest password of 150, and must decode to exactly what was
        // pasted.
        EXPECT_EQ(passw.toString(), EncodePassword(c.value).value_or(QStringLiteral("?")));
        EXPECT_LE(passw.toString().size(), 200);
        EXPECT_EQ(DecodePassword(passw.toString()), c.value);
    } else {
        EXPECT_FALSE(passw.isValid()) << show(c.value);
    }
}

// A refused paste's box takes the activation from the dialog; when it is
// closed the dialog is active again and the next keys go on into the field
// whose input was refused: a password never lands in clear in the name field.
TEST(RefusedInput, FocusComesBackToTheRefusedFieldAfterItsBox)
{
    test::TempDatabase db;
    const int branch = db.addBranch(QStringLiteral("MERKEZ"));
    TKullanicilar w(db.connection());
    w.readBranch(branch);
    w.show();
    QWidget box; // stands for the message box's own window
    test::ScriptedPrompts prompts;
    prompts.expectDialog<TKullaniciEkle>([&](TKullaniciEkle& d) {
        activate(&d);
        auto* name = child<QLineEdit>(d, "userNameEdit");
        auto* password = child<QLineEdit>(d, "passwordEdit");
        test::typeKeys(name, QStringLiteral("ALİ"));
        password->setFocus();
        // The callback runs while the refusal is being shown and makes another window active, so
        // the dialog really loses its activation. Without it the focus would not leave the dialog
        // and there would be nothing to come back from.
        prompts.expectError(tooLong(QStringLiteral("Program şifresi"), 150, 151)).whenShown([&] {
            box.show();
            QApplication::setActiveWindow(&box);
        });
        paste(password, QString(151, QLatin1Char('K')));
        settle();
        box.hide();
        activate(&d);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), password);
        // The keys go to whatever widget has the focus, not to the password editor by name, so a
        // focus that had moved would put them into the user name. A length of 2 also shows that
        // none of the 151 refused characters stayed behind.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("q7"));
        EXPECT_EQ(name->text(), QStringLiteral("ALİ"));
        EXPECT_EQ(password->text().size(), 2);
        child<QPushButton>(d, "cancelButton")->click();
    });
    child<QToolButton>(w, "newButton")->click();
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
}

// Taken from the function instead of typed out, so a change of wording needs no change here. It
// also means that the test checks when the message appears, not what it says.
const QString kPasswordChars = PasswordCharactersProblem();

// Here the message gives only the position of a bad character and not its kind, unlike the name
// fields. In the first of these the letters GIZLI come before the tab, hence 6. "KEDI🐈" passes the
// paste and is refused on save, while quotes, semicolon and hyphens are stored.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordTable,
    ::testing::Values(
        PasswordCase{QString(150, QLatin1Char('K')), {}, {}},
        PasswordCase{QString(151, QLatin1Char('K')), tooLong(QStringLiteral("Program şifresi"), 150, 151), {}},
        PasswordCase{QStringLiteral("GİZLİ\tŞİFRE").replace(QStringLiteral("İ"), QStringLiteral("I")),
                     unprintable(QStringLiteral("Program şifresi"), QStringLiteral("6. karakter")),
                     {}},
        PasswordCase{QStringLiteral("AB") + kNul,
                     unprintable(QStringLiteral("Program şifresi"), QStringLiteral("3. karakter")),
                     {}},
        PasswordCase{QStringLiteral("1234\u202E"),
                     unprintable(QStringLiteral("Program şifresi"), QStringLiteral("5. karakter")),
                     {}},
        PasswordCase{QStringLiteral("KEDI🐈"), {}, kPasswordChars},
        PasswordCase{QStringLiteral("O'NEIL \"X\";--"), {}, {}}));

} // namespace
