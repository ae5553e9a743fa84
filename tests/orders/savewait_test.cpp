// Saving an order while another workstation holds the database: the
// window waits without freezing, and a save that cannot get the lock in time
// says so in Turkish and keeps the order on screen.
#include "Children.h"
#include "Find.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "db/DbError.h"
#include "db/MemTable.h"
#include "orders/FYeniSiparis.h"
#include "orders/OrderSaving.h"
#include "session/CurrentLogin.h"
#include "ui/MiktarForm.h"
#include "ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using vt::test::child;
using namespace vt;
using namespace vt::orders;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

// Another workstation: takes the write lock on its own thread and keeps it
// until release() (or for `holdMs`): the embedded file's, or on PostgreSQL the
// program's transaction lock.
class OtherWriter {
public:
    OtherWriter(const QString& file, int holdMs)
    {
        std::promise<void> locked;
        auto lockedFuture = locked.get_future();
        m_thread = std::thread([this, file, holdMs, locked = std::move(locked)]() mutable {
            const QString name = QStringLiteral("other-writer");
            if (vt::test::testsOnPostgreSql()) {
                db::Connection c = TempDatabase::open(file, name);
                c.execute(c.dialect().beginTransaction());
                // Held as by a workstation busy in its own save: the server
                // would end a session left idle in it after its time-out.
                c.execute(QStringLiteral("SET LOCAL idle_in_transaction_session_timeout = 0"));
                c.execute(c.dialect().writeLock());
                locked.set_value();
                m_release.get_future().wait_for(std::chrono::milliseconds(holdMs));
                c.execute(c.dialect().commitTransaction());
                c.remove();
                return;
            }
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                db.open();
                QSqlQuery q(db);
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                q.exec(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('BAŞKA')"));
                locked.set_value();
                auto released = m_release.get_future();
                released.wait_for(std::chrono::milliseconds(holdMs));
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        lockedFuture.wait();
    }
    ~OtherWriter() { release(); }
    void release()
    {
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

class SaveWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        branch = db.addBranch(QStringLiteral("KADIKÖY"));
        const int grocer = db.addSupplier(QStringLiteral("Çınar Toptan"));
        db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        CurrentLogin login;
        login.UserName = QStringLiteral("AYŞE");
        login.BranchId = branch;
        login.Role = vt::codes::RoleBranchManager;
        window = std::make_unique<TYeniSiparis>(db.connection(), db.business(), login);
        window->resize(1000, 600);
        window->FormCreate();
        window->show();
        prompts.expectDialog<TMiktar>([](TMiktar& k) {
            k.digitButton(QLatin1Char('3'))->click();
            vt::test::child<QPushButton>(&k, "confirmButton")->click();
        });
        window->productButtons(0).value(0)->click();
    }

    int orders() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(); }

    ScriptedPrompts prompts;
    TempDatabase db;
    int branch = 0;
    std::unique_ptr<TYeniSiparis> window;
};

} // namespace

TEST_F(SaveWaitTest, SaveWaitsForTheOtherWriterWithABusyCursorAndTheWindowStillPainting)
{
    OtherWriter other(db.path(), 800);
    // Looked at while the save waits: the event loop runs, the cursor says busy
    // and the window takes no input.
    int ticks = 0;
    bool busyCursor = false, inputRefused = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        busyCursor =
            busyCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        inputRefused = inputRefused || !child<QPushButton>(window, "saveButton")->isEnabled();
    });
    probe.start(50);
    prompts.expectMessage(QStringLiteral("Sipariş başarıyla kaydedildi."), QStringLiteral("İşlem Başarılı"),
                          PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "saveButton")->click();
    probe.stop();
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(inputRefused);
    EXPECT_TRUE(window->isOrderSaved());
    EXPECT_GT(window->currentOrderId(), 0);
    EXPECT_EQ(orders(), 1);
    // Input and the normal cursor are back.
    EXPECT_TRUE(child<QPushButton>(window, "saveButton")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// The technical text the driver gives for a refused write lock, as support sees it.
QString lockedText(const QString& file)
{
    QString technical;
    if (vt::test::testsOnPostgreSql()) {
        db::Connection probe = TempDatabase::open(file, QStringLiteral("probe"));
        probe.execute(QStringLiteral("SET lock_timeout = 1"));
        try {
            probe.inTransaction([] {});
        } catch (const db::DbError& e) {
            technical = e.message();
        }
        probe.remove();
        EXPECT_TRUE(technical.contains(QStringLiteral("lock timeout"))) << technical.toStdString();
        return technical;
    }
    db::Connection probe = db::Connection::openSqlite(file, QStringLiteral("probe"));
    probe.execute(QStringLiteral("PRAGMA busy_timeout=0"));
    try {
        probe.inTransaction([] {});
    } catch (const db::DbError& e) {
        technical = e.message();
    }
    probe.remove();
    EXPECT_TRUE(technical.contains(QStringLiteral("database is locked"))) << technical.toStdString();
    return technical;
}

// The embedded file is waited for once; the program's lock on PostgreSQL once
// per attempt (three).
const QString busyCause =
    QStringLiteral(
        "Başka bir bilgisayar o sırada veritabanına kayıt yaptığı için sipariş %1 saniye içinde kaydedilemedi. "
        "Sipariş ekranda duruyor; birkaç saniye sonra yeniden \"Kaydet\" düğmesine basın.")
        .arg(vt::test::testsOnPostgreSql() ? 15 : 5);

} // namespace

TEST_F(SaveWaitTest, SaveThatCannotGetTheLockSaysSoAndKeepsTheOrderOnScreen)
{
    const QString number = child<QLineEdit>(window, "orderNumberEdit")->text();
    {
        OtherWriter other(db.path(), 60000);
        prompts.expectMessage(busyCause + QStringLiteral("\n\nTeknik ayrıntı: ") + lockedText(db.path()),
                              applicationTitle(), PromptIcon::Error, PromptButton::Ok);
        child<QPushButton>(window, "saveButton")->click();
        EXPECT_FALSE(window->isOrderSaved());
        EXPECT_EQ(window->currentOrderId(), -1);
        EXPECT_EQ(child<vt::db::MemTable>(window, "orderLineRows")->recordCount(), 1);
        EXPECT_EQ(child<QLineEdit>(window, "orderNumberEdit")->text(), number);
        EXPECT_TRUE(child<QPushButton>(window, "saveButton")->isEnabled());
    }
    EXPECT_EQ(orders(), 0);
    // Once the other workstation is done, the same order saves.
    prompts.expectMessage(QStringLiteral("Sipariş başarıyla kaydedildi."), QStringLiteral("İşlem Başarılı"),
                          PromptIcon::Information, PromptButton::Ok);
    child<QPushButton>(window, "saveButton")->click();
    EXPECT_TRUE(window->isOrderSaved());
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 1);
}

// "Kapat" asks whether to save first; when that save cannot get the lock the
// window does not close over the unsaved order.
TEST_F(SaveWaitTest, KapatDoesNotCloseOverAnOrderTheLockKeptFromSaving)
{
    OtherWriter other(db.path(), 60000);
    prompts.expectMessage(QStringLiteral("İşlem kayıt edilmedi. Kayıt edilsin mi?"), QStringLiteral("Kayıt onayı"),
                          PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel,
                          PromptButton::Yes);
    prompts.expectMessage(busyCause + QStringLiteral("\n\nTeknik ayrıntı: ") + lockedText(db.path()),
                          applicationTitle(), PromptIcon::Error, PromptButton::Ok);
    child<QPushButton>(window, "closeButton")->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(child<vt::db::MemTable>(window, "orderLineRows")->recordCount(), 1);
    EXPECT_FALSE(window->isOrderSaved());
}
