// The order window over a far link to the real PostgreSQL test server, through
// the relay (tests/support/NetProxy): what each action costs in round trips
// (counted, not timed), a save whose answer was lost that is found stored
// when it is repeated, and an order the server cannot take that is kept on
// the workstation and saved from there at the next opening.
#include "Children.h"
#include "NetProxy.h"
#include "PostgresServer.h"
#include "ScriptedPrompts.h"

#include "db/Connection.h"
#include "db/MemTable.h"
#include "orders/FYeniSiparis.h"
#include "orders/OrderDrafts.h"
#include "orders/OrderSaving.h"
#include "session/CurrentLogin.h"
#include "ui/MiktarForm.h"
#include "ui/Prompts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::orders;
using vt::test::child;
using vt::test::NetProxy;
using vt::test::PostgresServer;
using vt::test::ScriptedPrompts;

namespace {

PostgresServer& server()
{
    return PostgresServer::required();
}

const QString savedText = QStringLiteral("Sipariş başarıyla kaydedildi.");
const QString savedTitle = QStringLiteral("İşlem Başarılı");

// The program keeps the orders the server did not take under its data folder;
// while a test runs that folder is one of its own.
class KeptOrdersFolder {
public:
    KeptOrdersFolder() : m_wasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_was(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }
    ~KeptOrdersFolder()
    {
        if (m_wasSet)
            qputenv("XDG_DATA_HOME", m_was);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    KeptOrdersFolder(const KeptOrdersFolder&) = delete;
    KeptOrdersFolder& operator=(const KeptOrdersFolder&) = delete;

    // Where the order window keeps them.
    QString path() const { return OrderDrafts::defaultFolder(); }

private:
    QTemporaryDir m_home;
    bool m_wasSet;
    QByteArray m_was;
};

class FarOrderWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        direct = server().createDatabase(QStringLiteral("far"));
        {
            db::Connection c = db::Connection::openPostgreSql(direct, QStringLiteral("far-fill"));
            c.createSchema();
            c.execute(QStringLiteral("INSERT INTO SUBELER (SUBE) VALUES ('KADIKÖY')"));
            c.execute(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,YONTEM) VALUES ('Çınar Toptan','Mail')"));
            c.execute(QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) SELECT 'ÜRÜN ' || "
                                     "lpad(n::text,2,'0'),'KG',1,'SEBZE' FROM generate_series(1,20) n"));
            c.execute(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES (NULL)"));
            c.remove();
        }
        proxy = std::make_unique<NetProxy>(direct.host, quint16(direct.port));
        QString error;
        ASSERT_TRUE(proxy->start(&error)) << error.toStdString();
        relayed = direct;
        relayed.port = proxy->port();
        relayed.connectTimeout = 2;
        data = db::Connection::openPostgreSql(relayed, QStringLiteral("far-data"));
        // As the program's start does: what the saves need of SIPARIS is known.
        EnsureSaveKeyColumn(data);
        business = std::make_unique<business::BusinessContext>(data);
        login.UserName = QStringLiteral("AYŞE");
        login.BranchId = 1;
        login.Role = vt::codes::RoleBranchManager;
    }
    void TearDown() override
    {
        window.reset();
        business.reset();
        data.remove();
        proxy.reset();
        server().dropDatabase(direct.database);
    }

    void openWindow()
    {
        window = std::make_unique<TYeniSiparis>(data, *business, login);
        window->resize(1000, 600);
        window->FormCreate();
        window->show();
    }

    // Presses the product buttons of the first `n` products, each with its
    // quantity typed on the keypad.
    void addLines(int n)
    {
        for (int i = 0; i < n; ++i) {
            prompts.expectDialog<TMiktar>([](TMiktar& k) {
                k.digitButton(QLatin1Char('2'))->click();
                child<QPushButton>(&k, "confirmButton")->click();
            });
            window->productButtons(0).value(i)->click();
        }
    }

    void pressSave() { child<QPushButton>(window.get(), "saveButton")->click(); }

    int scalar(const QString& sql) const { return server().psql(direct.database, sql).toInt(); }

    db::PostgreSqlServer direct, relayed;
    std::unique_ptr<NetProxy> proxy;
    db::Connection data;
    std::unique_ptr<business::BusinessContext> business;
    CurrentLogin login;
    KeptOrdersFolder drafts;
    ScriptedPrompts prompts;
    std::unique_ptr<TYeniSiparis> window;
};

} // namespace

// Each action of the window in round trips over the one connection it was
// given: no statement prepared and dropped, no catalog query per statement,
// the lines of a save in one statement, a product button answered from what
// the window read; no action opens a connection of its own.
TEST_F(FarOrderWindow, EachActionTakesAFewRoundTripsOnTheOneConnection)
{
    proxy->resetCounts();
    openWindow();
    const int opening = proxy->roundTrips();

    proxy->resetCounts();
    addLines(20);
    const int buttons = proxy->roundTrips();

    proxy->resetCounts();
    prompts.expectMessage(savedText, savedTitle, PromptIcon::Information, PromptButton::Ok);
    pressSave();
    const int save = proxy->roundTrips();
    ASSERT_TRUE(window->isOrderSaved());

    // The order edited and saved again: quantities, a new line, a line removed.
    child<QPushButton>(window.get(), "plusOneButton")->click(); // "+1" on the current line
    proxy->resetCounts();
    prompts.expectMessage(savedText, savedTitle, PromptIcon::Information, PromptButton::Ok);
    pressSave();
    const int resave = proxy->roundTrips();

    // settings, departments, the department's products, branches, the next
    // number, the line table's fields
    EXPECT_LE(opening, 6);
    EXPECT_EQ(buttons, 0);
    // begin with the lock, the checks, the header, the lines, commit
    EXPECT_LE(save, 5);
    // begin with the lock, the checks, the header, the stored lines, their
    // quantities, commit
    EXPECT_LE(resave, 6);
    EXPECT_EQ(proxy->connections(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPHAR")), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPARIS WHERE KAYITANAHTARI IS NOT NULL")), 1);
}

// The link breaks after the server got the COMMIT: the answer is lost, the
// save goes once more on a new connection, finds its order under its key and
// says it is saved; there is one order with its lines, never two.
TEST_F(FarOrderWindow, ASaveWhoseAnswerWasLostIsFoundStoredNotStoredAgain)
{
    openWindow();
    addLines(3);
    const QString number = child<QLineEdit>(window.get(), "orderNumberEdit")->text();
    // The COMMIT statement itself (a simple query ends with its NUL), not the
    // "READ COMMITTED" of the transaction's start.
    proxy->cutWhenClientSends(QByteArray("COMMIT\0", 7), NetProxy::Cut::AfterServerGotIt);
    prompts.expectMessage(savedText, savedTitle, PromptIcon::Information, PromptButton::Ok);
    pressSave();
    EXPECT_TRUE(proxy->cutHappened());
    EXPECT_TRUE(window->isOrderSaved());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPARIS WHERE SIPARISNO='%1'").arg(number)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPARIS")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPHAR")), 3);
    EXPECT_EQ(window->currentOrderId(), scalar(QStringLiteral("SELECT ID FROM SIPARIS")));
    EXPECT_TRUE(QDir(drafts.path()).isEmpty());
}

// The server cannot be reached at "Kaydet": the order stays on screen and is
// kept in an owner-only file; the next opening of the window offers it and,
// once the server answers, saves it with the same key.
TEST_F(FarOrderWindow, AnOrderTheServerCannotTakeIsKeptAndSavedAtTheNextOpening)
{
    openWindow();
    addLines(2);
    const QString number = child<QLineEdit>(window.get(), "orderNumberEdit")->text();
    proxy->setRefusing(true);
    proxy->cutNow();
    prompts.expectMessage(
        QStringLiteral("Sunucuya ulaşılamadığı için sipariş kaydedilemedi. Sipariş ekranda duruyor ve bu bilgisayarda "
                       "kaydedilmemiş sipariş olarak saklandı. Bağlantı düzelince \"Kaydet\" düğmesine yeniden "
                       "basın; program kapansa da sipariş ekranı bir sonraki açılışta bu siparişi kaydetmeyi önerir."),
        QStringLiteral("Uyarı"), PromptIcon::Warning, PromptButton::Ok);
    pressSave();
    EXPECT_FALSE(window->isOrderSaved());
    EXPECT_EQ(child<db::MemTable>(window.get(), "orderLineRows")->recordCount(), 2);
    EXPECT_EQ(child<QLineEdit>(window.get(), "orderNumberEdit")->text(), number);
    const QFileInfoList kept = QDir(drafts.path()).entryInfoList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QFileDevice::Permissions anyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(kept.first().permissions() & anyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPARIS")), 0);

    // The program closed; the server answers again; the window opens anew.
    window.reset();
    proxy->setRefusing(false);
    prompts.expectQuestion(
        QStringLiteral("Bu bilgisayarda, sunucuya ulaşılamadığı için kaydedilemeyen bir sipariş saklanıyor (Fiş No: "
                       "%1, %2, 2 satır). Ekrana getirilip şimdi kaydedilsin mi?\n\n\"Hayır\" derseniz sipariş "
                       "saklanmaya devam eder ve sipariş ekranı açılınca yeniden sorulur.")
            .arg(number, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
        PromptButton::Yes);
    prompts.expectMessage(savedText, savedTitle, PromptIcon::Information, PromptButton::Ok);
    openWindow();
    EXPECT_TRUE(window->isOrderSaved());
    EXPECT_EQ(child<QLineEdit>(window.get(), "orderNumberEdit")->text(), number);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPARIS WHERE SIPARISNO='%1'").arg(number)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SIPHAR")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(MIKTAR) FROM SIPHAR")), 4);
    EXPECT_TRUE(QDir(drafts.path()).entryInfoList(QDir::Files).isEmpty());
}
