// A "Tümü" supplier told by one of its two channels: delivered, with a warning
// for the other; "resend only what failed" sends that channel alone, with the
// lines its failed message carried. And the order list a run mails stands
// alone: whose, which day, which run, who sent it.
#include "DispatchWorld.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/RunMessages.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

class OneChannel : public DispatchWorld {
protected:
    DispatchRun run() const
    {
        return DispatchRun(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    }

    RunOptions options() const
    {
        RunOptions o;
        o.journalPath = pdfDir.filePath(QStringLiteral("gunluk.jsonl"));
        return o;
    }

    static const SupplierOutcome& of(const RunSummary& s, int id)
    {
        for (const SupplierOutcome& o : s.suppliers) {
            if (o.supplierId == id)
                return o;
        }
        static const SupplierOutcome none;
        ADD_FAILURE() << "no supplier " << id;
        return none;
    }

    // The attachment's name and the Content-ID of the n-th accepted message.
    std::pair<QString, QString> attachment(int n) const
    {
        const QJsonArray parts =
            smtp->messages().value(n)[QStringLiteral("message")].toObject()[QStringLiteral("parts")].toArray();
        const QJsonObject pdf = parts.last().toObject();
        return {pdf[QStringLiteral("filename")].toString(), pdf[QStringLiteral("content_id")].toString()};
    }
};

// Batch: the SMS refused, the e-mail carries the lines and is accepted. The
// supplier is delivered with a warning (not in the "not notified" box, not
// failed for the timer's status); the resend sends the SMS alone, with those
// lines, and no second e-mail.
TEST_F(OneChannel, BatchSmsRefusedMailAcceptedThenOnlyTheSmsAgain)
{
    const int merkez = db.addBranch(QStringLiteral("Merkez"));
    const int s = supplier(QStringLiteral("D Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("d@firma.test"),
                           QStringLiteral("5320000004"));
    const int o = order(merkez, QStringLiteral("M-1"));
    const int l1 = line(o, s, QStringLiteral("Peynir"), 1.5);
    const int l2 = line(o, s, QStringLiteral("Zeytin"), 2);
    const int other = supplier(QStringLiteral("E Posta"), QStringLiteral("Mail"), QStringLiteral("e@firma.test"));
    line(o, other, QStringLiteral("Un"), 5);
    gateway.enqueue(smsReply("05"));

    DispatchRun first = run();
    const RunSummary summary = first.Batch(options());
    const SupplierOutcome& d = of(summary, s);
    EXPECT_FALSE(d.anyFailed());
    EXPECT_TRUE(d.delivered());
    ASSERT_EQ(d.channelWarnings().size(), 1);
    EXPECT_EQ(d.channelWarnings().first().channel, Channel::Sms);
    EXPECT_FALSE(summary.anyFailed());
    EXPECT_TRUE(summary.anyWarning());
    EXPECT_TRUE(NotNotifiedOf(summary).isEmpty());
    EXPECT_EQ(durum(l1).toInt(), 1);
    EXPECT_EQ(durum(l2).toInt(), 1);
    EXPECT_EQ(smtp->messages().size(), 2);
    const QString text = summary.text();
    EXPECT_TRUE(text.contains(QStringLiteral("UYARI: sipariş E-posta ile iletildi, SMS gönderilemedi")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bir kanalı gönderilemeyen (uyarılı) tedarikçiler: D Her İkisi")))
        << text.toStdString();

    // "Yalnızca Başarısızları Yeniden Gönder": the SMS of D alone.
    RunOptions again = RunOptions::resendFailed(summary);
    EXPECT_EQ(again.suppliers, QList<int>{s});
    ASSERT_TRUE(again.retry.contains(s));
    EXPECT_EQ(again.retry.value(s).channel, Channel::Sms);
    again.journalPath = options().journalPath;
    gateway.enqueue(smsReply("00"));
    DispatchRun second = run();
    const RunSummary resent = second.Batch(again);
    ASSERT_EQ(resent.suppliers.size(), 1) << resent.text().toStdString();
    const SupplierOutcome& r = resent.suppliers.first();
    ASSERT_EQ(r.attempts.size(), 1);
    EXPECT_EQ(r.attempts.first().channel, Channel::Sms);
    EXPECT_TRUE(r.attempts.first().accepted);
    EXPECT_EQ(r.attempts.first().lines.size(), 2);
    EXPECT_EQ(gateway.requests().size(), 2);
    EXPECT_EQ(smsTexts().last(),
              QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\nMerkez SUBESI:\r\nPeynir 1,5 KG\r\nZeytin 2 KG\r\n"));
    EXPECT_EQ(smtp->messages().size(), 2); // no second e-mail
    EXPECT_TRUE(RunOptions::resendFailed(resent).suppliers.isEmpty());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE TED_ID=%1 AND KANAL='SMS' AND KABUL=1").arg(s))
            .toInt(),
        1);
}

// The single run: the SMS accepted, the e-mail refused. Delivered with a
// warning; after the address is put right the resend sends the e-mail alone.
TEST_F(OneChannel, SingleSmsAcceptedMailRefusedThenOnlyTheMailAgain)
{
    const int merkez = db.addBranch(QStringLiteral("Merkez"));
    const int s = supplier(QStringLiteral("B Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("refused@firma.test"),
                           QStringLiteral("5320000002"));
    const int l =
        line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Ekmek"), 10, false, QStringLiteral("ADET"));
    gateway.enqueue(smsReply("00"));
    DispatchRun first = run();
    const Supplier supplierRow{
        s,  QStringLiteral("B Her İkisi"), QStringLiteral("5320000002"), QStringLiteral("refused@firma.test"),
        {}, QStringLiteral("Tümü")};
    const RunSummary summary = first.Single(supplierRow, options());
    ASSERT_EQ(summary.suppliers.size(), 1);
    EXPECT_FALSE(summary.anyFailed());
    ASSERT_EQ(summary.suppliers.first().channelWarnings().size(), 1);
    EXPECT_EQ(summary.suppliers.first().channelWarnings().first().channel, Channel::Mail);
    EXPECT_EQ(durum(l).toInt(), 1);

    db.exec(QStringLiteral("UPDATE TEDARIKCI SET MAIL='b@firma.test' WHERE ID=%1").arg(s));
    RunOptions again = RunOptions::resendFailed(summary);
    again.journalPath = options().journalPath;
    DispatchRun second = run();
    const RunSummary resent = second.Batch(again);
    ASSERT_EQ(resent.suppliers.size(), 1);
    ASSERT_EQ(resent.suppliers.first().attempts.size(), 1);
    EXPECT_EQ(resent.suppliers.first().attempts.first().channel, Channel::Mail);
    EXPECT_TRUE(resent.suppliers.first().attempts.first().accepted);
    EXPECT_EQ(gateway.requests().size(), 1); // no second SMS
    EXPECT_EQ(mailRecipients(), QStringList{QStringLiteral("b@firma.test")});
    EXPECT_TRUE(mailPdfText(0).contains(QStringLiteral("Ekmek 10 ADET"))) << mailPdfText(0).toStdString();
}

// The order list a run mails: the page furniture with the run's reference (the
// one its summary shows), and the attachment named by a decimal number, which
// the Content-ID and the HTML link repeat.
TEST_F(OneChannel, TheMailedOrderListNamesSupplierDayRunAndSender)
{
    const int merkez = db.addBranch(QStringLiteral("Merkez"));
    const int s = supplier(QStringLiteral("ANADOLU GIDA"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    line(order(merkez, QStringLiteral("M-1")), s, QStringLiteral("Domates"), 2.5);
    line(order(merkez, QStringLiteral("M-2")), s, QStringLiteral("Biber"), 1);
    DispatchRun r = run();
    const RunSummary summary = r.Batch(options());
    ASSERT_EQ(smtp->messages().size(), 1);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(summary.reference).hasMatch())
        << summary.reference.toStdString();
    EXPECT_TRUE(summary.text().contains(QStringLiteral("(gönderim no: %1)").arg(summary.reference)));
    const QString text = mailPdfText(0);
    for (const QString& part :
         QStringList{QStringLiteral("Sayfa 1 / 1"), QStringLiteral("Tedarikçi: ANADOLU GIDA"),
                     QStringLiteral("Sipariş günü: 15.12.2026"), QStringLiteral("Gönderim no: ") + summary.reference,
                     QStringLiteral("Gönderen: Velmora"), QStringLiteral("İletişim: ") + mailUser,
                     QStringLiteral("TOPLAM (birime göre)"), QStringLiteral("Toplam 3,5 KG")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // The run's reference finds the run in the record.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE UPPER(SUBSTR(CALISMA,1,8))='%1'")
                            .arg(summary.reference))
                  .toInt(),
              1);
    const auto [name, contentId] = attachment(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0|[1-9][0-9]{0,6})\\.pdf$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(contentId, QStringLiteral("<htmlbody%1>").arg(name));
}

} // namespace
