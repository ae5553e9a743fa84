#pragma once

// A day of orders with real services behind it: the SQLite database, the SMS
// gateway double and a real SMTP server with implicit TLS.

#include "SmsGatewayDouble.h"
#include "SmtpTestServer.h"
#include "TempDatabase.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/RunMessages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

inline const QString smsNamespace = QStringLiteral("http://sms.velmora.test/");
inline const QString smsUser = QStringLiteral("velmora");
inline const QString smsPass = QStringLiteral("Sms-Gizli-9");
inline const QString mailUser = QStringLiteral("siparis@velmora.test");
inline const QString mailPass = QStringLiteral("Mail-Gizli-7");
// The day of the fixture orders.
inline const QDate fixtureDay(2026, 12, 15);

inline ScriptedReply smsReply(const QByteArray& code)
{
    return ScriptedReply::xml(SmsGatewayDouble::operationReply(
        smsNamespace, QStringLiteral("SendInstantSMSMessage"),
        "<smsID>1</smsID><result_code>" + code + "</result_code><result_description>x</result_description>"));
}

// The text of the first element of that local name in a request body.
inline QString elementText(const QByteArray& xml, const QString& name)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            return r.readElementText();
    }
    return {};
}

class DispatchWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!pki)
            pki = new TestPki();
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(pki->isValid()) << pki->error().toStdString();
        ASSERT_TRUE(pdfDir.isValid());
        SmtpTestServer::Options o;
        o.certFile = pki->certFile();
        o.keyFile = pki->keyFile();
        o.user = mailUser;
        o.password = mailPass;
        o.refusePrefix = QStringLiteral("refused");
        o.closePrefix = QStringLiteral("dropped");
        smtp = std::make_unique<SmtpTestServer>(o);
        QString error;
        ASSERT_TRUE(smtp->start(&error)) << error.toStdString();
        db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER,SMSPASS,MAILUSER,MAILPASS,MAILSMTP,MAILPORT) "
                               "VALUES ('%1','%2','%3','%4','localhost',%5)")
                    .arg(smsUser, smsPass, mailUser, mailPass)
                    .arg(smtp->port()));
    }

    dispatch::RunSettings settings() const
    {
        dispatch::RunSettings s;
        s.gateway.address = gateway.url();
        s.gateway.serviceNamespace = smsNamespace;
        s.gateway.connectTimeout = 2;
        s.gateway.callTimeout = 5;
        s.smtp.caBundle = pki->caFile();
        s.smtp.connectTimeout = 5;
        s.smtp.sendTimeout = 20;
        s.pdfFolder = pdfDir.path();
        // The accounts as a window's run gets them: read afresh from the context.
        s.business = db.business().refresh();
        return s;
    }

    int supplier(const QString& name, const QString& method, const QString& mail = QString(),
                 const QString& gsm = QStringLiteral("5321112233")) const
    {
        return db.addSupplier(name, method, mail, gsm);
    }

    // A line of the branch's order of the fixture day for a new product of the supplier.
    int line(int orderId, int supplierId, const QString& product, double quantity, bool sent = false,
             const QString& unit = QStringLiteral("KG"), const QString& department = QStringLiteral("SEBZE")) const
    {
        return db.addLine(orderId, db.addProduct(product, department, supplierId, unit), quantity, supplierId, sent);
    }

    int order(int branchId, const QString& number, const QString& time = QStringLiteral("09:30:00")) const
    {
        return db.addOrder(branchId, number, QStringLiteral("2026-12-15 ") + time);
    }

    QVariant durum(int lineId) const
    {
        return db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(lineId));
    }
    QVariant islendi(int orderId) const
    {
        return db.scalar(QStringLiteral("SELECT ISLENDI FROM SIPARIS WHERE ID=%1").arg(orderId));
    }
    QString sentAt(int lineId) const
    {
        return db.scalar(QStringLiteral("SELECT ILETIM_TARIHI FROM SIPHAR WHERE ID=%1").arg(lineId)).toString();
    }

    QStringList smsTexts() const
    {
        QStringList texts;
        for (const RecordedRequest& r : gateway.requests())
            texts << elementText(r.body, QStringLiteral("message"));
        return texts;
    }
    QStringList smsRecipients() const
    {
        QStringList out;
        for (const RecordedRequest& r : gateway.requests())
            out << elementText(r.body, QStringLiteral("receipients"));
        return out;
    }
    // The To recipients of every accepted message, joined by ',' per message.
    QStringList mailRecipients() const
    {
        QStringList out;
        for (const QJsonObject& m : smtp->messages()) {
            QStringList to;
            for (const QJsonValue& v : m[QStringLiteral("rcpt_tos")].toArray())
                to << v.toString();
            out << to.join(QLatin1Char(','));
        }
        return out;
    }

    // The text of the PDF attached to the n-th accepted message (0-based).
    QString mailPdfText(int n) const
    {
        const QJsonArray parts =
            smtp->messages().value(n)[QStringLiteral("message")].toObject()[QStringLiteral("parts")].toArray();
        const QByteArray pdf =
            QByteArray::fromBase64(parts.last().toObject()[QStringLiteral("base64")].toString().toLatin1());
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("m.pdf")));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(pdf);
        f.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // "Yeni Siparişleri İlet" as the window makes it: the batch run, then the
    // suppliers its boxes name, with why each failed in `failures`.
    static QStringList windowBatch(dispatch::DispatchRun& run, QList<dispatch::SupplierFailure>* failures = nullptr)
    {
        return dispatch::NotNotifiedOf(run.Batch({}), failures);
    }
    // "Siparişleri İlet" on one supplier as the window makes it: the single
    // run, the gateway's error raised when its call failed, then what the box
    // is chosen by.
    static dispatch::SingleOutcome windowSingle(dispatch::DispatchRun& run, const dispatch::Supplier& supplier)
    {
        dispatch::RunOptions options;
        options.stopAfterSmsCallError = true;
        const dispatch::RunSummary summary = run.Single(supplier, options);
        dispatch::ThrowIfSmsCallFailed(summary);
        return dispatch::SingleOutcomeOf(summary, supplier.yontem);
    }

    static inline TestPki* pki = nullptr;
    TempDatabase db;
    SmsGatewayDouble gateway;
    std::unique_ptr<SmtpTestServer> smtp;
    QTemporaryDir pdfDir;
};

} // namespace vt::test
