// The order window's help from the branch's history: suggested quantities on
// the product buttons and the keypad, "Önerilenleri Ekle", the branch's other
// orders of the day, and the countdown to the cut-off (also in the main
// window's status bar).
#include "orders/FYeniSiparis.h"

#include "Children.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "db/MemTable.h"
#include "ui/MiktarForm.h"
#include "ui/ProductButton.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::orders;
using vt::test::child;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

const QString savedText = QStringLiteral("Sipariş başarıyla kaydedildi.");
// Tuesday.
const QDate today(2026, 12, 15);

// Gives the database text for a time on a Tuesday that many whole weeks before today; 0 means
// today.
QString at(int weeksAgo, const QTime& time = QTime(10, 0))
{
    return QDateTime(today.addDays(-7 * weeksAgo), time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Waits (for the window's one-second tick) until `label` reads `text`.
void waitForText(QLabel* label, const QString& text)
{
    // Gives up after 60 waits of 50 ms, about three seconds, which leaves room for several
    // one-second ticks. The check after the loop reports the text that was there instead.
    for (int i = 0; i < 60 && label->text() != text; ++i)
        QTest::qWait(50);
    EXPECT_EQ(label->text(), text);
}

// Holds a small order history and at most one order window for the tests. The clock is set to
// fixed times, so the countdown and the notion of today do not depend on when the tests run.
class SuggestionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
        cankaya = db.addBranch(QStringLiteral("ÇANKAYA"));
        grocer = db.addSupplier(QStringLiteral("Çınar Toptan"));
        butcher = db.addSupplier(QStringLiteral("Öz Et"));
        tomato = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        pepper = db.addProduct(QStringLiteral("Biber"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        mince = db.addProduct(QStringLiteral("Kıyma"), QStringLiteral("ET"), butcher, QStringLiteral("KG"));
        // Four Tuesdays of KADIKÖY: tomatoes 5 each, mince 2, 3, 3, 4, peppers once.
        const double minceWeeks[] = {4, 3, 3, 2};
        // Index w - 1 makes the latest Tuesday 4 and the oldest 2. The reason therefore reads "2,
        // 3, 3, 4", and the median is 3. Peppers have 0, 0, 7, 0, whose median is 0, so they get
        // no suggestion.
        for (int w = 1; w <= 4; ++w) {
            const int order = db.addOrder(kadikoy, QStringLiteral("K-%1").arg(w), at(w));
            db.addLine(order, tomato, 5, grocer);
            db.addLine(order, mince, minceWeeks[w - 1], butcher);
            if (w == 2)
                db.addLine(order, pepper, 7, grocer);
        }
        // This morning's order of the branch already holds mince.
        morning = db.addOrder(kadikoy, QStringLiteral("KADIKÖY-MEHMET-5"), at(0, QTime(8, 15)));
        db.addLine(morning, mince, 2, butcher);
    }

    // Runs before the fixture's members are destroyed, so the window goes while its database still
    // exists. For a test that opened no window the pointer is null and delete does nothing.
    void TearDown() override { delete window; }

    // Shows an order window for AYŞE of KADIKÖY. Call it once per test: another call would
    // overwrite the pointer that TearDown deletes. A null cutOff leaves AYARLAR without a row,
    // which is the case of no cut-off. The row and the clock have to be in place before the window
    // is built, as its first texts depend on both.
    TYeniSiparis& open(int role = 0, const QString& cutOff = QString(), const QTime& now = QTime(9, 41, 7))
    {
        if (!cutOff.isNull())
            db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES ('%1')").arg(cutOff));
        CurrentLogin login;
        login.UserName = QStringLiteral("AYŞE");
        login.BranchId = kadikoy;
        login.Role = vt::codes::Role(role);
        db.business().clock().setFixed(QDateTime(today, now));
        window = new TYeniSiparis(db.connection(), db.business(), login);
        window->resize(1200, 700);
        window->FormCreate();
        window->show();
        return *window;
    }

    // Finds a product's button by its caption, page by page, and stops at the first match. It may
    // change the current tab on the way. If there is no such button it records a failure and
    // returns null, so a caller that goes on to use the pointer should check it first.
    ProductButton* button(const QString& caption)
    {
        auto* pages = child<QTabWidget>(window, "departmentPages");
        for (int page = 0; page < pages->count(); ++page) {
            if (window->productButtons(page).isEmpty()) {
                // A tab's buttons are built when it is chosen: choose it as the user does.
                QTabBar* bar = pages->tabBar();
                // A real click at the tab's centre, so the page is built by the same path as in
                // use.
                QTest::mouseClick(bar, Qt::LeftButton, {}, window->departmentTabRect(page).center());
            }
            for (QAbstractButton* b : window->productButtons(page)) {
                // The text is compared before the cast, so a button of another class with this
                // caption would give null.
                if (b->text() == caption)
                    return qobject_cast<ProductButton*>(b);
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    // "URUNADI MIKTAR UNVAN DURUM" per line.
    QStringList lines()
    {
        // Reads the window's line table and not the database, so lines not yet saved are included.
        QStringList out;
        db::MemTable& t = *child<vt::db::MemTable>(window, "orderLineRows");
        for (int i = 0; i < t.recordCount(); ++i) {
            const auto v = [&](const char* field) { return t.valueAt(i, t.fieldIndex(QString::fromLatin1(field))); };
            // A whole quantity prints without decimals, so 3.0 reads "3"; the last figure is 1 or
            // 0 for DURUM.
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(v("URUNADI").toString())
                       .arg(v("MIKTAR").toDouble())
                       .arg(v("UNVAN").toString())
                       .arg(v("DURUM").toBool() ? 1 : 0);
        }
        return out;
    }

    ScriptedPrompts prompts;
    TempDatabase db;
    TYeniSiparis* window = nullptr;
    int kadikoy = 0, cankaya = 0, grocer = 0, butcher = 0, tomato = 0, pepper = 0, mince = 0, morning = 0;
};

} // namespace

TEST_F(SuggestionsTest, ButtonsShowWhatTheBranchUsuallyOrdersAndTheKeypadOffersIt)
{
    open();
    ProductButton* tomatoButton = button(QStringLiteral("Domates"));
    // Stops the test on a null pointer, which the next lines would dereference.
    ASSERT_TRUE(tomatoButton);
    EXPECT_EQ(tomatoButton->accessibleDescription(), QStringLiteral("Öneri: 5 (Son 4 Salı: 5, 5, 5, 5)"));
    // The tooltip has the product's name on its first line and the suggestion below it.
    EXPECT_EQ(tomatoButton->toolTip(), QStringLiteral("Domates\nÖneri: 5 (Son 4 Salı: 5, 5, 5, 5)"));
    // Ordered in one week of four: the median is 0, nothing is suggested.
    EXPECT_EQ(button(QStringLiteral("Biber"))->accessibleDescription(), QString());
    EXPECT_EQ(button(QStringLiteral("Biber"))->toolTip(), QStringLiteral("Biber"));
    // The first eight characters are "Öneri: 3"; the reason after them is checked on the keypad.
    EXPECT_EQ(button(QStringLiteral("Kıyma"))->accessibleDescription().left(8), QStringLiteral("Öneri: 3"));

    // The keypad offers the suggestion as one press, with its reason beside it.
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        auto* offer = child<QPushButton>(&k, "suggestionButton");
        EXPECT_EQ(offer->text(), QStringLiteral("Öneri: 3"));
        EXPECT_TRUE(child<QLabel>(&k, "suggestionReason")->text().endsWith(QStringLiteral("Son 4 Salı: 2, 3, 3, 4")));
        QTest::mouseClick(offer, Qt::LeftButton);
    });
    QTest::mouseClick(button(QStringLiteral("Kıyma")), Qt::LeftButton);
    // Pressing the offer is enough: the line is there with quantity 3 and the product's supplier,
    // without the confirm key.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Kıyma 3 Öz Et 0")});

    // Without a suggestion the keypad has no such key.
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        // findChild gives null for a missing child, which is the expected outcome here.
        EXPECT_EQ(k.findChild<QPushButton*>(QStringLiteral("suggestionButton")), nullptr);
        k.digitButton(QLatin1Char('2'))->click();
        child<QPushButton>(&k, "confirmButton")->click();
    });
    QTest::mouseClick(button(QStringLiteral("Biber")), Qt::LeftButton);
    EXPECT_TRUE(prompts.done());
}

TEST_F(SuggestionsTest, AddSuggestedAddsTheMissingSuggestedProductsAsOrdinaryLines)
{
    open();
    // Tomatoes already on the order keep their quantity.
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        k.digitButton(QLatin1Char('8'))->click();
        child<QPushButton>(&k, "confirmButton")->click();
    });
    QTest::mouseClick(button(QStringLiteral("Domates")), Qt::LeftButton);
    auto* add = child<QPushButton>(window, "addSuggestedButton");
    EXPECT_EQ(add->text(), QStringLiteral("Önerilenleri Ekle"));
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    // Tomatoes stay at 8, neither replaced by the suggested 5 nor raised by it. Mince comes in
    // with its 3, and peppers stay out because they have no suggestion.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Domates 8 Çınar Toptan 0"), QStringLiteral("Kıyma 3 Öz Et 0")}));
    // The added lines are in the window alone until the order is saved.
    EXPECT_FALSE(window->isOrderSaved());
    // Pressed again it adds nothing more.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(lines().size(), 2);
    // Ordinary lines: "+1" on the current one, and saved as any other.
    QTest::mouseClick(child<QPushButton>(window, "plusOneButton"), Qt::LeftButton);
    prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(window, "saveButton"), Qt::LeftButton);
    EXPECT_TRUE(window->isOrderSaved());
    // 8 tomatoes, 3 mince and the one from "+1" make 12, so the sum shows that both lines and the
    // extra unit reached the table.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT SUM(MIKTAR) FROM SIPHAR WHERE SIPARISID=%1").arg(window->currentOrderId()))
            .toDouble(),
        12);
    EXPECT_TRUE(prompts.done());
}

TEST_F(SuggestionsTest, AnAdministratorChoosingAnotherBranchGetsItsSuggestions)
{
    // Role 2, the administrator, for whom the branch box is enabled.
    open(2);
    auto* branch = child<QComboBox>(window, "branchCombo");
    ASSERT_TRUE(branch->isEnabled());
    ASSERT_EQ(branch->currentText(), QStringLiteral("KADIKÖY"));
    EXPECT_EQ(button(QStringLiteral("Domates"))->accessibleDescription().left(8), QStringLiteral("Öneri: 5"));
    // ÇANKAYA comes first in the list and has no history.
    branch->setFocus();
    // A key press changes the branch as a user would, so the window's own handling of the change
    // is tested too.
    QTest::keyClick(branch, Qt::Key_Up);
    ASSERT_EQ(branch->currentText(), QStringLiteral("ÇANKAYA"));
    // The button is looked up again after each change of branch instead of keeping the pointer, so
    // the check does not rely on the buttons surviving the change.
    EXPECT_EQ(button(QStringLiteral("Domates"))->accessibleDescription(), QString());
    EXPECT_FALSE(child<QPushButton>(window, "addSuggestedButton")->isEnabled());
    // Going back must bring the suggestions back, so switching to a branch without history may not
    // lose them for good.
    QTest::keyClick(branch, Qt::Key_Down);
    EXPECT_EQ(button(QStringLiteral("Domates"))->accessibleDescription().left(8), QStringLiteral("Öneri: 5"));
    EXPECT_TRUE(child<QPushButton>(window, "addSuggestedButton")->isEnabled());
}

TEST_F(SuggestionsTest, ABranchWithoutHistorySeesNoSuggestions)
{
    // ÇANKAYA has no orders: nothing suggested, the button is off.
    CurrentLogin login;
    login.UserName = QStringLiteral("ZEYNEP");
    login.BranchId = cankaya;
    db.business().clock().setFixed(QDateTime(today, QTime(9, 0)));
    // Built by hand, since open() logs in to KADIKÖY. It still goes into the fixture's pointer, so
    // TearDown deletes it.
    window = new TYeniSiparis(db.connection(), db.business(), login);
    window->FormCreate();
    window->show();
    EXPECT_EQ(button(QStringLiteral("Domates"))->accessibleDescription(), QString());
    EXPECT_FALSE(child<QPushButton>(window, "addSuggestedButton")->isEnabled());
}

TEST_F(SuggestionsTest, AProductInAnotherOrderOfTheDayIsNamedWithoutHoldingTheSave)
{
    open();
    auto* notice = child<QLabel>(window, "sameDayNotice");
    // isHidden() tells whether the label itself is hidden, whatever the state of its parents.
    EXPECT_TRUE(notice->isHidden());
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        k.digitButton(QLatin1Char('4'))->click();
        child<QPushButton>(&k, "confirmButton")->click();
    });
    QTest::mouseClick(button(QStringLiteral("Domates")), Qt::LeftButton);
    // No other order of today holds tomatoes; the earlier Tuesdays do not count.
    EXPECT_TRUE(notice->isHidden());
    prompts.expectDialog<TMiktar>([](TMiktar& k) {
        k.digitButton(QLatin1Char('1'))->click();
        child<QPushButton>(&k, "confirmButton")->click();
    });
    QTest::mouseClick(button(QStringLiteral("Kıyma")), Qt::LeftButton);
    EXPECT_FALSE(notice->isHidden());
    // The quantity in the notice is the 2 of the morning's order, not the 1 just entered here.
    EXPECT_EQ(notice->text(),
              QStringLiteral("ℹ Bu şubenin bugünkü başka bir siparişinde de var: Kıyma (Fiş No "
                             "KADIKÖY-MEHMET-5: 2). Aynı ürünü iki kez istemiyorsanız satırı silin "
                             "ya da miktarını değiştirin; kayıt bundan etkilenmez."));
    // The success message is the one prompt scripted for the save, so the notice must not bring a
    // question of its own.
    prompts.expectMessage(savedText, QStringLiteral("İşlem Başarılı"), PromptIcon::Information, PromptButton::Ok);
    QTest::mouseClick(child<QPushButton>(window, "saveButton"), Qt::LeftButton);
    EXPECT_TRUE(window->isOrderSaved());
    // The line removed, the notice goes.
    QTest::mouseClick(child<QPushButton>(window, "deleteLineButton"), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Domates 4 Çınar Toptan 0")});
    EXPECT_TRUE(notice->isHidden());
    EXPECT_TRUE(prompts.done());
}

TEST_F(SuggestionsTest, CountdownToTheCutOffForTheStandardUser)
{
    open(0, QStringLiteral("17:00:00"), QTime(16, 18, 30));
    auto* label = child<QLabel>(window, "cutOffLabel");
    EXPECT_TRUE(label->isVisible());
    // From 16:18:30 to 17:00 are 41 minutes 30 seconds, rounded up to 0:42.
    EXPECT_EQ(label->text(), QStringLiteral("Sipariş kapanışına 0:42"));
    EXPECT_FALSE(label->styleSheet().contains(QStringLiteral("bold")));

    // Fifteen minutes before: it stands out.
    db.business().clock().setFixed(QDateTime(today, QTime(16, 45)));
    waitForText(label, QStringLiteral("Sipariş kapanışına 0:15. Siparişinizi şimdi kaydedin."));
    EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("bold")));

    // The cut-off moved in "Ayarlar" (on another workstation) reaches the open
    // window within the minute.
    db.exec(QStringLiteral("UPDATE AYARLAR SET SONSAAT='18:00:00'"));
    // The clock also moves on a minute, as the new setting is due within the minute and not at the
    // next second. From 16:46 to 18:00 is 1:14, so the label turns from urgent back to plain.
    db.business().clock().setFixed(QDateTime(today, QTime(16, 46)));
    waitForText(label, QStringLiteral("Sipariş kapanışına 1:14"));
    EXPECT_FALSE(label->styleSheet().contains(QStringLiteral("bold")));

    // After it: who may still save.
    db.business().clock().setFixed(QDateTime(today, QTime(18, 0)));
    waitForText(label,
                QStringLiteral("Sipariş kapanışı (18:00) geçti: bugün sipariş artık yalnızca şube yetkilisi ya da "
                               "satınalma yöneticisi tarafından kaydedilebilir. Siparişiniz için onlara başvurun."));
}

TEST_F(SuggestionsTest, APassedCutOffIsSaidBeforeTheFirstLine)
{
    // Opened eleven minutes after the cut-off, so the notice must be there from the start, without
    // waiting for a tick.
    open(0, QStringLiteral("09:30:00"), QTime(9, 41));
    auto* label = child<QLabel>(window, "cutOffLabel");
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Sipariş kapanışı (09:30) geçti")));
    // The order is still empty: the user learns of the cut-off before entering anything.
    EXPECT_EQ(child<vt::db::MemTable>(window, "orderLineRows")->recordCount(), 0);
}

TEST_F(SuggestionsTest, BranchManagerSeesNoCountdown)
{
    // At 16:50 a standard user would see the urgent text; role 1 may still save after the cut-off,
    // so the label stays hidden.
    open(1, QStringLiteral("17:00:00"), QTime(16, 50));
    EXPECT_FALSE(child<QLabel>(window, "cutOffLabel")->isVisible());
}

TEST_F(SuggestionsTest, CountdownInTheMainWindowsStatusBarWhileTheOrderWindowIsOpen)
{
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES ('17:00:00')"));
    db.business().clock().setFixed(QDateTime(today, QTime(16, 18, 30)));
    // The order window is opened by the main window here, so the fixture's pointer stays null.
    // Being a local, the main window is destroyed before the fixture's database. It gets its data,
    // business object, registered windows and login before a button is clicked.
    TMain main;
    main.setData(db.connection());
    main.setBusiness(db.business());
    RegisterWindows(main);
    CurrentLogin login;
    login.UserName = QStringLiteral("AYŞE");
    login.BranchId = kadikoy;
    login.Role = vt::codes::RoleStandard;
    main.setCurrentLogin(login);
    main.resize(1366, 800);
    main.show();
    child<QToolButton>(&main, "newOrderButton")->click();
    auto* status = child<QLabel>(&main, "cutOffStatus");
    // Waits, as the status bar text may come with a tick after the order window has opened.
    waitForText(status, QStringLiteral("Sipariş kapanışına 0:42"));
    EXPECT_TRUE(status->isVisible());
    db.business().clock().setFixed(QDateTime(today, QTime(16, 50)));
    waitForText(status, QStringLiteral("Sipariş kapanışına 0:10. Siparişinizi şimdi kaydedin."));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("bold")));
    // Another window in its place: the status bar no longer speaks of it.
    child<QToolButton>(&main, "dispatchButton")->click();
    // Checked at once, without a wait: the label has to go when the window is replaced, not at a
    // later tick.
    EXPECT_FALSE(status->isVisible());
}
