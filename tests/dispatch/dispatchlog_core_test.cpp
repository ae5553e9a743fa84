// What a batch run leaves in the log: each supplier's attempt per channel with
// its outcome and cause, and never a password.
#include "DispatchWorld.h"

#include "db/Logging.h"
#include "dispatch/DispatchRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// Sends the log to a folder of its own for each test. The installed log outlives the test body, so
// TearDown takes it down even when an ASSERT ended the test early. That happens before logDir is
// destroyed, so the folder is still there when the log lets go of it.
class DispatchLog : public DispatchWorld {
protected:
    void TearDown() override { logging::uninstall(); }
    QTemporaryDir logDir;
};

} // namespace

TEST_F(DispatchLog, EachAttemptWithItsOutcomeAndCauseWithoutSecrets)
{
    logging::Options o;
    o.directory = logDir.path();
    o.toStandardError = false;
    // Installed before the run is created, so that nothing it writes is missed.
    logging::install(o);

    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    const int c = supplier(QStringLiteral("Ç Ret"), QStringLiteral("Mail"), QStringLiteral("refused@firma.test"));
    const int ord = order(branch, QStringLiteral("M-1"));
    line(ord, a, QStringLiteral("Domates"), 2);
    line(ord, b, QStringLiteral("Ekmek"), 10, false, QStringLiteral("ADET"));
    line(ord, c, QStringLiteral("Un"), 5);
    // One queued reply is enough, since only B Mesaj goes by SMS.
    gateway.enqueue(smsReply("87"));

    DispatchRun r(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    EXPECT_EQ(windowBatch(r), (QStringList{QStringLiteral("B Mesaj"), QStringLiteral("Ç Ret")}));

    QFile f(logging::currentFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The line break at the end is part of the check: an accepted attempt has nothing after the
    // address. The failed ones end in a colon and a cause.
    EXPECT_TRUE(log.contains(QStringLiteral(" info velmora.dispatch: E-posta kabul edildi: A Posta (a@firma.test)\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" warning velmora.dispatch: SMS gönderilemedi: B Mesaj (5320000001): ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("87"))) << log.toStdString();
    // The refused recipient is named as the cause.
    const qsizetype refused =
        log.indexOf(QStringLiteral(" warning velmora.dispatch: E-posta gönderilemedi: Ç Ret (refused@firma.test): "));
    ASSERT_GE(refused, 0) << log.toStdString();
    // Searched from the refused line onwards, so a match in an earlier line does not count.
    EXPECT_TRUE(log.mid(refused).contains(QStringLiteral("alıcı"), Qt::CaseInsensitive)) << log.toStdString();
    for (const QString& secret : {smsPass, mailPass})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}
