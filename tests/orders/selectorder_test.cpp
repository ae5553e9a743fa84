/*
 * Drives the order window and its order picker through real widget clicks against a temporary
 * database, then compares the screen with the stored rows. The fixture stores two orders, one of
 * the user's own branch and one of another branch, and each test opens the window on top of them.
 * Dialogs and message boxes are scripted: a test queues what it expects in ScriptedPrompts first,
 * then clicks, then asks done() whether the script was used up. The tests cover loading an order
 * for editing, repeating it as a new one, and what happens to unsaved work when another order is
 * picked or the picker is cancelled.
 */
#include "orders/FSipSec.h"
#include "orders/FYeniSiparis.h"

#include "Children.h"
#include "Find.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "db/MemTable.h"
#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/MiktarForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using vt::test::child;
using namespace vt;
using namespace vt::orders;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString saveFirst = QString::fromUtf8("Ekrandaki işlem kayıt edilmemiş. Kayıt etmek ister misiniz?");
const QString savedText = QString::fromUtf8("Sipariş başarıyla kaydedildi.");
const auto yesNoCancel = PromptButton::Yes | PromptButton::No | PromptButton::Cancel;

// Makes the order with this number current in the picker and presses a button.
std::function<void(TSipSec&)> pick(const QString& number, bool repeat)
{
    // Number and flag are captured by value because the lambda runs later, when the picker opens,
    // after pick() has returned. A failed ASSERT leaves just this lambda, so no button is clicked
    // and the calling test carries on.
    return [number, repeat](TSipSec& picker) {
        ASSERT_TRUE(child<vt::db::Query>(picker, "SipQ")->locate(QStringLiteral("SIPARISNO"), number))
            << number.toStdString();
        QTest::mouseClick(repeat ? child<QPushButton>(picker, "repeatButton")
                                 : child<QPushButton>(picker, "chooseButton"),
                          Qt::LeftButton);
    };
}

// Two branches; the user works at MERKEZ, whose branch may repeat others' orders.
class SelectOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        merkez = db.addBranch(q("MERKEZ ŞUBE"), true, true);
        kadikoy = db.addBranch(q("KADIKÖY"));
        grocer = db.addSupplier(q("Çınar Toptan"));
        meat = db.addSupplier(q("Öz Et"));
        tomato = db.addProduct(q("Domates"), q("SEBZE"), grocer, q("KG"));
        mince = db.addProduct(q("Kıyma"), q("ET"), meat, q("KG"));

        // The trailing 1 matters: the repeat test expects the next number for this branch and user
        // to end in 2.
        own = db.addOrder(merkez, q("MERKEZ ŞUBE-AYŞE-1"), q("2026-12-10 11:20:00"), q("AYŞE"));
        // The two-argument form of arg() takes strings, hence QString::number, and fills both
        // places in one pass.
        db.exec(
            QStringLiteral("UPDATE SIPARIS SET NOTLAR='%1' WHERE ID=%2").arg(q("SABAH TESLİM"), QString::number(own)));
        // One line with DURUM set and one without, so the load test sees both values come back.
        ownTomato = db.addLine(own, tomato, 3.5, grocer, true);
        ownMince = db.addLine(own, mince, 2, meat);

        // Every line already sent; the minced meat went to another supplier then.
        other = db.addOrder(kadikoy, q("KADIKÖY-VELİ-1"), q("2026-12-12 08:05:00"), q("VELİ"));
        db.exec(QStringLiteral("UPDATE SIPARIS SET ISLENDI=1, TEKRARSAYI=0 WHERE ID=%1").arg(other));
        // The mince goes in before the tomato, and the repeat test expects the copied lines in
        // that same order.
        db.addLine(other, mince, 4, grocer, true);
        db.addLine(other, tomato, 1, grocer, true);
    }

    // Runs before the fixture's members are destroyed, so the window goes while the database it
    // was given still exists. Deleting null is harmless if no window was opened.
    void TearDown() override { delete window; }

    // Replaces the window pointer without deleting the old one, so a test that opens a second
    // window must delete the first. The clock is fixed before the window is built, which lets
    // tests compare a new order's date to the second.
    TYeniSiparis& open(int role = 1)
    {
        CurrentLogin login;
        login.UserName = q("AYŞE");
        login.BranchId = merkez;
        login.Role = vt::codes::Role(role);
        login.CanSeeOtherBranches = true;
        login.CanRepeatOtherBranches = true;
        db.business().clock().setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7)));
        window = new TYeniSiparis(db.connection(), db.business(), login);
        window->resize(1000, 600);
        window->FormCreate();
        window->show();
        return *window;
    }

    // "URUNADI MIKTAR UNVAN DURUM ID" per line of the line table.
    QStringList lines() const
    {
        QStringList out;
        const db::MemTable& t = *child<vt::db::MemTable>(window, "orderLineRows");
        for (int i = 0; i < t.recordCount(); ++i) {
            const auto v = [&](const char* field) { return t.valueAt(i, t.fieldIndex(QString::fromLatin1(field))); };
            // A stored tomato line reads "Domates 3.5 Çınar Toptan 1 7" if its ID is 7. A line not
            // yet in the database has a null ID and ends in "-". Quantities print without trailing
            // zeros, so 2.0 shows as 2.
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(v("URUNADI").toString())
                       .arg(v("MIKTAR").toDouble())
                       .arg(v("UNVAN").toString())
                       .arg(v("DURUM").toBool() ? 1 : 0)
                       .arg(v("ID").isNull() ? QStringLiteral("-") : QString::number(v("ID").toInt()));
        }
        return out;
    }

    // A product line typed on screen: the tomato button and "2" on the keypad.
    void addTomato()
    {
        // The page index must match the one passed to productButtons() below.
        child<QTabWidget>(window, "departmentPages")->setCurrentIndex(1);
        for (QAbstractButton* b : window->productButtons(1)) {
            if (b->text() == q("Domates")) {
                prompts.expectDialog<TMiktar>([](TMiktar& k) {
                    k.digitButton(QLatin1Char('2'))->click();
                    vt::test::child<QPushButton>(&k, "confirmButton")->click();
                });
                b->click();
                return;
            }
        }
        // FAIL returns from this helper alone; the calling test goes on without a line.
        FAIL() << "no tomato button";
    }

    int count(const QString& table) const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    ScriptedPrompts prompts;
    TempDatabase db;
    TYeniSiparis* window = nullptr;
    int merkez = 0, kadikoy = 0, grocer = 0, meat = 0, tomato = 0, mince = 0;
    int own = 0, ownTomato = 0, ownMince = 0, other = 0;
};

TEST_F(SelectOrderTest, EditLoadPutsTheStoredOrderOnScreen)
{
    TYeniSiparis& w = open(0);
    // Today the meat comes from the grocer; the stored line keeps its own supplier.
    db.exec(QStringLiteral("UPDATE URUNLER SET TED_ID=%1 WHERE ID=%2").arg(grocer).arg(mince));
    prompts.expectDialog<TSipSec>(pick(q("MERKEZ ŞUBE-AYŞE-1"), false));
    child<QPushButton>(w, "selectOrderButton")->click();
    EXPECT_TRUE(prompts.done());

    EXPECT_EQ(w.currentOrderId(), own);
    EXPECT_TRUE(w.isOrderSaved());
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), q("MERKEZ ŞUBE-AYŞE-1"));
    EXPECT_EQ(w.orderDate(), QDateTime(QDate(2026, 12, 10), QTime(11, 20)));
    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->currentText(), q("MERKEZ ŞUBE"));
    EXPECT_EQ(child<QPlainTextEdit>(w, "noteEdit")->toPlainText(), q("SABAH TESLİM"));
    // The expected IDs are those returned by addLine, so this also checks that loaded rows stay
    // tied to their stored lines.
    EXPECT_EQ(lines(),
              (QStringList{q("Domates 3.5 Çınar Toptan 1 %1").arg(ownTomato), q("Kıyma 2 Öz Et 0 %1").arg(ownMince)}));

    // Nothing unsaved: closing at once asks nothing.
    child<QPushButton>(w, "closeButton")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.done());
}

TEST_F(SelectOrderTest, AdministratorOpensAnotherBranchsOrderWithItsBranch)
{
    // The login still belongs to MERKEZ, so the branch shown afterwards has to come from the
    // loaded order, not from the user.
    TYeniSiparis& w = open(2);
    prompts.expectDialog<TSipSec>(pick(q("KADIKÖY-VELİ-1"), false));
    child<QPushButton>(w, "selectOrderButton")->click();
    EXPECT_EQ(w.currentOrderId(), other);
    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->currentText(), q("KADIKÖY"));
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(SelectOrderTest, RepeatCopiesTheLinesIntoANewUnsentOrderForTheBranchOnScreen)
{
    TYeniSiparis& w = open(1);
    // The note is typed before the repeat and must survive it. Just the picker is queued, as a
    // note alone is not expected to raise the save question.
    child<QPlainTextEdit>(w, "noteEdit")->setPlainText(q("ÖĞLEN"));
    const int orders = count(QStringLiteral("SIPARIS"));
    const int stored = count(QStringLiteral("SIPHAR"));
    prompts.expectDialog<TSipSec>(pick(q("KADIKÖY-VELİ-1"), true));
    child<QPushButton>(w, "selectOrderButton")->click();
    EXPECT_TRUE(prompts.done());

    // -1 stands for an order that has no row yet.
    EXPECT_EQ(w.currentOrderId(), -1);
    EXPECT_EQ(w.singleSupplierId(), -1);
    EXPECT_FALSE(w.isOrderSaved());
    EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), q("MERKEZ ŞUBE-AYŞE-2"));
    // The date is the fixed clock's, not the 12 December of the repeated order.
    EXPECT_EQ(w.orderDate(), QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7)));
    EXPECT_EQ(child<QComboBox>(w, "branchCombo")->currentText(), q("MERKEZ ŞUBE"));
    EXPECT_EQ(child<QPlainTextEdit>(w, "noteEdit")->toPlainText(), q("ÖĞLEN"));
    ASSERT_EQ(lines().size(), 2);
    // DURUM drops from 1 to 0 in the copy, while the supplier is taken from the copied line: the
    // mince keeps Çınar Toptan although its product record names Öz Et.
    EXPECT_TRUE(lines().at(0).startsWith(q("Kıyma 4 Çınar Toptan 0")));
    EXPECT_TRUE(lines().at(1).startsWith(q("Domates 1 Çınar Toptan 0")));
    // Nothing is written before the save.
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), orders);
    EXPECT_EQ(count(QStringLiteral("SIPHAR")), stored);

    prompts.expectMessage(savedText, q("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(w, "saveButton")->click();
    // The new row must have a higher ID than the last fixture order. This also stops the test if
    // the ID is still -1, since the queries below depend on it.
    ASSERT_GT(w.currentOrderId(), other);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBEID FROM SIPARIS WHERE ID=%1").arg(w.currentOrderId())).toInt(),
              merkez);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TEKRARSAYI FROM SIPARIS WHERE ID=%1").arg(w.currentOrderId())).toInt(),
              0);
    // Counts 2 if both lines were stored unsent with the grocer; it would be 1 if the mince had
    // fallen back to its product's supplier.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0 AND TED_ID=%1 AND SIPARISID=%2")
                            .arg(grocer)
                            .arg(w.currentOrderId()))
                  .toInt(),
              2);
    // The repeated order is untouched.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=1 AND SIPARISID=%1").arg(other)).toInt(), 2);
}

// Runs one scenario per answer: an unsaved tomato line is on screen when a stored order is picked.
// Cancel keeps the unsaved order, No drops it and loads the picked one, and Yes stores it first
// and then loads the picked one.
TEST_F(SelectOrderTest, SaveFirstQuestionAnswers)
{
    struct Case {
        PromptButton answer;
        bool loads, saves;
    };
    for (const Case c : {Case{PromptButton::Cancel, false, false}, Case{PromptButton::No, true, false},
                         Case{PromptButton::Yes, true, true}}) {
        SCOPED_TRACE(vt::test::describe(PromptButtons(c.answer)).toStdString());
        // open() overwrites the pointer, so the previous pass's window is deleted here. It is
        // nulled so that TearDown cannot delete it twice if this pass ends early.
        delete window;
        window = nullptr;
        // Removes whatever an earlier pass saved, lines before their orders, so each pass starts
        // from the two fixture orders.
        db.exec(QStringLiteral("DELETE FROM SIPHAR WHERE SIPARISID NOT IN (%1,%2)").arg(own).arg(other));
        db.exec(QStringLiteral("DELETE FROM SIPARIS WHERE ID NOT IN (%1,%2)").arg(own).arg(other));
        TYeniSiparis& w = open(1);
        addTomato();
        // Read before the click, because loading another order replaces the number on screen.
        const QString number = child<QLineEdit>(w, "orderNumberEdit")->text();
        ASSERT_FALSE(w.isOrderSaved());

        prompts.expectDialog<TSipSec>(pick(q("MERKEZ ŞUBE-AYŞE-1"), false));
        // The question comes after a choice in the picker, and the saved message follows for Yes
        // alone.
        prompts.expectMessage(saveFirst, q("Onay"), PromptIcon::None, yesNoCancel, c.answer);
        if (c.saves)
            prompts.expectMessage(savedText, q("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
        child<QPushButton>(w, "selectOrderButton")->click();
        EXPECT_TRUE(prompts.done());

        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE SIPARISNO='%1'").arg(number)).toInt(),
                  c.saves ? 1 : 0);
        if (c.loads) {
            // After Yes too, the picked order ends up on screen, not the one just saved.
            EXPECT_EQ(w.currentOrderId(), own);
            EXPECT_TRUE(w.isOrderSaved());
            EXPECT_EQ(lines().size(), 2);
        } else {
            EXPECT_EQ(w.currentOrderId(), -1);
            EXPECT_FALSE(w.isOrderSaved());
            EXPECT_EQ(child<QLineEdit>(w, "orderNumberEdit")->text(), number);
            EXPECT_EQ(lines(), QStringList{q("Domates 2 Çınar Toptan 0 -")});
        }
    }
}

TEST_F(SelectOrderTest, CancelledPickerChangesNothing)
{
    TYeniSiparis& w = open(1);
    addTomato();
    // No save question is queued although the tomato line is unsaved: leaving the picker without a
    // choice puts nothing at risk.
    prompts.expectDialog<TSipSec>(
        [](TSipSec& picker) { QTest::mouseClick(child<QPushButton>(picker, "cancelButton"), Qt::LeftButton); });
    child<QPushButton>(w, "selectOrderButton")->click();
    EXPECT_TRUE(prompts.done());
    EXPECT_EQ(lines(), QStringList{q("Domates 2 Çınar Toptan 0 -")});
    EXPECT_FALSE(w.isOrderSaved());
}

} // namespace
