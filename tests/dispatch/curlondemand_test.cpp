// libcurl, and the libraries it needs, are loaded by the first send and not
// before: a program of its own, so that no other test has sent first.
#include "SmsGatewayDouble.h"
#include "dispatch/SmsGateway.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vt::sms;
using vt::test::ScriptedReply;
using vt::test::SmsGatewayDouble;

namespace {

bool mapped(const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray("/" + library));
}

} // namespace

TEST(CurlOnDemand, LoadedByTheFirstSendAndNotBefore)
{
    EXPECT_FALSE(mapped("libcurl.so"));
    EXPECT_FALSE(mapped("libssh2.so"));

    SmsGatewayDouble gateway;
    ASSERT_NE(gateway.port(), 0);
    const QString ns = QStringLiteral("http://sms.velmora.test/");
    GatewaySettings settings;
    settings.address = gateway.url();
    settings.serviceNamespace = ns;
    settings.connectTimeout = 1;
    settings.callTimeout = 5;
    gateway.enqueue(ScriptedReply::xml(
        SmsGatewayDouble::operationReply(ns, QStringLiteral("CancelSms"), "<result_code>00</result_code>")));
    const auto reply = CreateSmsServiceClient(settings, false)->CancelSms(QStringLiteral("k"), QStringLiteral("p"), 1);
    EXPECT_EQ(*reply.result_code, QStringLiteral("00"));
    EXPECT_EQ(gateway.requests().size(), 1);

    EXPECT_TRUE(mapped("libcurl.so"));
}
