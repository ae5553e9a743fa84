// The order number and the note of the order entry window: pasted or typed
// text that does not fit or is not printable never reaches SIPARIS, and the
// proposed number always fits its column.
#include "orders/FYeniSiparis.h"

#include "Children.h"
#include "Find.h"
#include "Keys.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"
#include "TextInput.h"

#include "db/MemTable.h"
#include "ui/MiktarForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using namespace vt::orders;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

using vt::test::pasteOver;
using vt::test::settle;
using vt::test::tooLong;
using vt::test::unprintable;

namespace {

// The same success text is awaited after accepted and after refused pastes, because a refused
// paste leaves an order that can still be saved.
const QString savedText = QStringLiteral("Sipariş başarıyla kaydedildi.");

// One row of the parameter tables below. The refusal text also chooses the branch of the test:
// empty means the value must be stored as it is, otherwise it is the exact error to expect.
struct TextCase {
    bool note; // the note memo, else the order number
    QString value;
    QString refusal; // empty: stored exactly
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. The
// value is cut to 40 characters since some cases hold up to 10000.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << (c.note ? "note " : "number ") << c.value.left(40).toStdString();
}

// The database is a member, so each test starts with its own and the unqualified queries below see
// just the rows of that test. The window works on the connection and business object of db, so
// TearDown deletes it before the members are destroyed.
class OrderText : public ::testing::TestWithParam<TextCase> {
protected:
    // One product is enough for addLine(), which presses the first product button. The product
    // must exist before open() builds the window.
    void SetUp() override
    {
        branch = db.addBranch(QStringLiteral("MERKEZ"));
        const int supplier = db.addSupplier(QStringLiteral("ÖZ ET"));
        db.addProduct(QStringLiteral("KIYMA"), QStringLiteral("ET"), supplier, QStringLiteral("KG"));
    }
    void TearDown() override { delete window; }

    // Needs the branch that SetUp stored. Call it once per test: a second call would overwrite the
    // pointer and TearDown would delete just the newer window. The wait for activation matters to
    // the typing test, as Qt gives a widget keyboard focus only in an active window.
    TYeniSiparis& open(const QString& user = QStringLiteral("AYŞE"))
    {
        CurrentLogin login;
        login.UserName = user;
        login.BranchId = branch;
        login.Role = vt::codes::RoleBranchManager;
        window = new TYeniSiparis(db.connection(), db.business(), login);
        window->resize(1000, 600);
        window->FormCreate();
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    // Adds the one product with quantity 2, so that the order has something to save. The quantity
    // dialog is answered from within the click, so its script has to be queued first.
    void addLine()
    {
        prompts.expectDialog<TMiktar>([](TMiktar& k) {
            k.digitButton(QLatin1Char('2'))->click();
            vt::test::child<QPushButton>(&k, "confirmButton")->click();
        });
        window->productButtons(0).at(0)->click();
    }

    int orders() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(); }

    ScriptedPrompts prompts;
    TempDatabase db;
    TYeniSiparis* window = nullptr;
    int branch = 0;
};

// The path is paste, read the editor, save, read the column. Comparing both the editor and the
// column catches a text that looks right on screen but was changed or cut on its way to the
// database.
TEST_P(OrderText, PastedTextIsStoredExactlyOrRefusedWhole)
{
    const TextCase& c = GetParam();
    TYeniSiparis& w = open();
    addLine();
    // The two editors are unrelated classes, so both are cast to their common base; without the
    // casts the conditional expression has no common type.
    QWidget* editor = c.note ? static_cast<QWidget*>(child<QPlainTextEdit>(w, "noteEdit"))
                             : static_cast<QWidget*>(child<QLineEdit>(w, "orderNumberEdit"));
    // For the number this is the proposal the window made when it opened, which is why an order
    // with a refused number can still be saved.
    const QString before =
        c.note ? child<QPlainTextEdit>(w, "noteEdit")->toPlainText() : child<QLineEdit>(w, "orderNumberEdit")->text();
    if (!c.refusal.isEmpty())
        prompts.expectError(c.refusal);
    pasteOver(editor, c.value);
    // Read before the save, so that the comparison is about the paste alone.
    const QString shown =
        c.note ? child<QPlainTextEdit>(w, "noteEdit")->toPlainText() : child<QLineEdit>(w, "orderNumberEdit")->text();
    prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    // Stops here if a scripted prompt did not appear, as the query below would then read an order
    // that may not have been saved.
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // A column name cannot be a bound value, so it is put into the text. No WHERE is needed, since
    // the test saves a single order.
    const QString column = c.note ? QStringLiteral("NOTLAR") : QStringLiteral("SIPARISNO");
    const QString stored = db.scalar(QStringLiteral("SELECT %1 FROM SIPARIS").arg(column)).toString();
    if (c.refusal.isEmpty()) {
        EXPECT_EQ(shown, c.value);
        EXPECT_EQ(stored, c.value);
    } else {
        // Refused whole: the editor and the saved order keep the text before the paste.
        EXPECT_EQ(shown, before);
        EXPECT_EQ(stored, before);
    }
}

// Leaving out the refusal gives an empty string, which the test reads as "stored exactly".
TextCase note(const QString& value, const QString& refusal = {})
{
    return TextCase{true, value, refusal};
}
TextCase number(const QString& value, const QString& refusal = {})
{
    return TextCase{false, value, refusal};
}

// A line break is allowed in a note, a tab is not. The length is taken at 4000 and well beyond it,
// and the message names both limit and length. Positions count from 1: "ACİL" fills 1 to 4, so the
// tab or NUL is character 5, and with a space after it the direction mark is character 6.
INSTANTIATE_TEST_SUITE_P(
    Notes, OrderText,
    ::testing::Values(note(QStringLiteral("Öğleden önce 🚚\nKapı: \"B\" blok; O'NEİL'e teslim")),
                      note(QString(4000, QLatin1Char('N'))),
                      note(QString(10000, QLatin1Char('N')), tooLong(QStringLiteral("Sipariş notu"), 4000, 10000)),
                      note(QStringLiteral("ACİL\tSABAH"),
                           unprintable(QStringLiteral("Sipariş notu"), QStringLiteral("5. karakter: sekme"))),
                      note(QStringLiteral("ACİL") + QChar(0),
                           unprintable(QStringLiteral("Sipariş notu"), QStringLiteral("5. karakter: NUL"))),
                      note(QStringLiteral("ACİL \u202ELİCA"),
                           unprintable(QStringLiteral("Sipariş notu"),
                                       QStringLiteral("6. karakter: yazı yönü işareti U+202E")))));

// The limit is checked on both sides, 100 and 101. Unlike a note, a number may not hold a line
// break: "MERKEZ-1" has 8 characters, so the break is the 9th. "MERKEZ-" has 7, so the direction
// mark is the 8th.
INSTANTIATE_TEST_SUITE_P(
    Numbers, OrderText,
    ::testing::Values(number(QStringLiteral("MERKEZ-\"15\"/O'NEİL 🍎")), number(QString(100, QLatin1Char('9'))),
                      number(QString(101, QLatin1Char('9')), tooLong(QStringLiteral("Fiş numarası"), 100, 101)),
                      number(QStringLiteral("MERKEZ-1\n2"),
                             unprintable(QStringLiteral("Fiş numarası"), QStringLiteral("9. karakter: satır sonu"))),
                      number(QStringLiteral("MERKEZ-\u2067 1"),
                             unprintable(QStringLiteral("Fiş numarası"),
                                         QStringLiteral("8. karakter: yazı yönü işareti U+2067")))));

// Being a TEST_F, it has no parameter, so GetParam() must not be called here. No order is saved;
// the limit is enforced while typing.
TEST_F(OrderText, TypedNoteIsUpperCasedAndStopsAtItsLimitWithTheMessage)
{
    TYeniSiparis& w = open();
    child<QPlainTextEdit>(w, "noteEdit")->setFocus();
    // 3999 characters leave room for exactly one more: the typed "i" makes 4000, the "ş" after it
    // would make 4001.
    pasteOver(child<QPlainTextEdit>(w, "noteEdit"), QString(3999, QLatin1Char('N')));
    vt::test::typeKeys(child<QPlainTextEdit>(w, "noteEdit"), QStringLiteral("i"));
    settle();
    // The small i becomes the dotted capital İ of Turkish, not a plain I.
    EXPECT_TRUE(child<QPlainTextEdit>(w, "noteEdit")->toPlainText().endsWith(QStringLiteral("Nİ")));
    prompts.expectError(tooLong(QStringLiteral("Sipariş notu"), 4000, 4001));
    vt::test::typeKeys(child<QPlainTextEdit>(w, "noteEdit"), QStringLiteral("ş"));
    settle();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(child<QPlainTextEdit>(w, "noteEdit")->toPlainText().size(), 4000);
}

// A value that got into the editor some other way (an order loaded for
// editing) is checked again by "Kaydet": nothing is written.
TEST_F(OrderText, SaveRefusesANoteThatDoesNotFitAndWritesNothing)
{
    TYeniSiparis& w = open();
    addLine();
    // setPlainText puts in 4100 characters with no error scripted for it; the refusal is queued
    // only for the save.
    child<QPlainTextEdit>(w, "noteEdit")->setPlainText(QString(4100, QLatin1Char('E')));
    settle();
    prompts.expectError(tooLong(QStringLiteral("Sipariş notu"), 4000, 4100));
    child<QPushButton>(w, "saveButton")->click();
    ASSERT_TRUE(prompts.done());
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 0);
    // -1 is the id of an order that has not been stored.
    EXPECT_EQ(w.currentOrderId(), -1);
    EXPECT_EQ(child<QPlainTextEdit>(w, "noteEdit")->toPlainText().size(), 4100); // kept on screen to be shortened
}

// The branch name has 190 + 5 = 195 characters and the user 50, so the two cannot fit whole into
// 100. Both must be shortened without touching the counter at the end, which is what keeps
// proposals apart.
TEST_F(OrderText, ProposedNumberFitsItsColumnAndStaysUniquePerBranchAndUser)
{
    const QString longName = QString(190, QChar(0x015E)) + QStringLiteral(" ŞUBE");
    // Renamed before the window opens, because the number is proposed on opening.
    db.exec(QStringLiteral("UPDATE SUBELER SET SUBE='%1' WHERE ID=%2").arg(longName).arg(branch));
    const QString user = QString(50, QLatin1Char('U'));
    TYeniSiparis& w = open(user);
    const QString first = child<QLineEdit>(w, "orderNumberEdit")->text();
    EXPECT_EQ(first.size(), 100);
    EXPECT_TRUE(first.startsWith(longName.left(80))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral("-1"))) << first.toStdString();
    addLine();
    prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO FROM SIPARIS")).toString(), first);

    // The next proposal counts on, with the same shortened branch and user.
    child<QPushButton>(w, "newOrderButton")->click();
    ASSERT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    const QString second = child<QLineEdit>(w, "orderNumberEdit")->text();
    // Both counters have one digit, so without the last character the two numbers must be equal:
    // same shortened branch, same shortened user, same hyphen.
    EXPECT_EQ(second.chopped(1), first.chopped(1));
    EXPECT_TRUE(second.endsWith(QStringLiteral("-2"))) << second.toStdString();
}

} // namespace
