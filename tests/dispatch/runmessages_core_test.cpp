// What the dispatch window tells the user after a run, by the run's outcome.
#include "dispatch/RunMessages.h"

#include <gtest/gtest.h>

using namespace vt::dispatch;
using Kind = RunMessage::Kind;
using Method = SingleOutcome::Method;

// Each row pairs an outcome with the complete box it should lead to, so a changed wording, title
// or icon shows up under the name of its case.
TEST(RunMessages, SingleSupplierBoxByOutcome)
{
    struct Case {
        const char* name;
        // The rows fill it in the order method, SMS sent, mail sent, SMS cause, mail cause.
        SingleOutcome outcome;
        // Empty means that no box is shown, as for Method::None.
        std::optional<RunMessage> want;
    };
    const QString smsWhy = QStringLiteral("SMS servisi mesajı kabul etmedi.");
    const QString mailWhy = QStringLiteral("Mail sunucusuna bağlanılamadı.");
    // A single method that fails gives a warning, and its cause follows an empty line without a
    // label. With both methods each cause is labelled "SMS: " or "Mail: ", one failure is a
    // warning, and only two failures make an error. With no cause the text ends after its
    // sentence.
    const Case cases[] = {
        {"sms sent",
         {Method::Sms, true, false, {}, {}},
         RunMessage{QStringLiteral("Mesaj başarıyla gönderildi."), QStringLiteral("İşlem Başarılı"),
                    Kind::Information}},
        {"sms refused, cause after an empty line",
         {Method::Sms, false, false, smsWhy, {}},
         RunMessage{QStringLiteral("Mesaj gönderilemedi. Lütfen mesaj bakiyenizi ve kullanıcı adı-şifre ayarlarınızı "
                                   "kontrol ediniz.\n\n")
                        + smsWhy,
                    QStringLiteral("İşlem Başarısız"), Kind::Warning}},
        {"mail sent",
         {Method::Mail, false, true, {}, {}},
         RunMessage{QStringLiteral("Mail başarıyla gönderildi."), QStringLiteral("İşlem Başarılı"), Kind::Information}},
        // The box of missing settings has told the user already: no cause.
        {"mail not sent, no cause",
         {Method::Mail, false, false, {}, {}},
         RunMessage{QStringLiteral("Mail gönderilemedi. Lütfen mail ayarlarınızı kontrol ediniz."),
                    QStringLiteral("İşlem Başarısız"), Kind::Warning}},
        {"both sent",
         {Method::Both, true, true, {}, {}},
         RunMessage{QStringLiteral("Mail ve sms başarı ile gönderildi"), QStringLiteral("Bilgi"), Kind::Information}},
        {"mail only",
         {Method::Both, false, true, smsWhy, {}},
         RunMessage{QStringLiteral("Mail gönderildi fakat SMS gönderilemedi\n\nSMS: ") + smsWhy,
                    QStringLiteral("Bilgi"), Kind::Warning}},
        {"sms only",
         {Method::Both, true, false, {}, mailWhy},
         RunMessage{QStringLiteral("Sms gönderildi fakat MAIL gönderilemedi\n\nMail: ") + mailWhy,
                    QStringLiteral("Bilgi"), Kind::Warning}},
        {"neither",
         {Method::Both, false, false, smsWhy, mailWhy},
         RunMessage{QStringLiteral("MAIL ve SMS gönderilemedi\n\nSMS: ") + smsWhy + QStringLiteral("\n\nMail: ")
                        + mailWhy,
                    QStringLiteral("Bilgi"), Kind::Error}},
        {"no known method", {Method::None, false, false, {}, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RunMessage> got = SingleOutcomeMessage(c.outcome);
        // Has to be fatal: past this line a filled got means a filled want, so want can be
        // dereferenced.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->text, c.want->text);
            EXPECT_EQ(got->title, c.want->title);
            // The casts make a failed comparison print plain numbers.
            EXPECT_EQ(int(got->kind), int(c.want->kind));
            EXPECT_FALSE(got->yesNo);
        }
    }
}

TEST(RunMessages, BatchEndsWithTheSummaryAndTheSuppliersNotTold)
{
    // With no supplier left untold the summary is the only message.
    const QList<RunMessage> quiet = BatchMessages({}, {});
    ASSERT_EQ(quiet.size(), 1);
    EXPECT_EQ(quiet[0].text, QStringLiteral("Gönderim tamamlandı."));
    EXPECT_EQ(quiet[0].title, QStringLiteral("İşlem Tamamlandı"));

    // The first list holds the names of the suppliers not told, the second pairs a name with its
    // cause.
    const QList<RunMessage> both = BatchMessages({QStringLiteral("A Posta"), QStringLiteral("B Mesaj")},
                                                 {{QStringLiteral("A Posta"), QStringLiteral("neden 1")},
                                                  {QStringLiteral("B Mesaj"), QStringLiteral("neden 2")}});
    ASSERT_EQ(both.size(), 2);
    // Built in three steps: A Posta and B Mesaj each on a line, then the fixed sentence, then
    // "name: cause" entries, each set off by an empty line. The second message comes after the
    // summary.
    EXPECT_EQ(both[1].text,
              QStringLiteral("A Posta\nB Mesaj\n tedarikçilere sipariş bildirilemedi. Lütfen iletişim "
                             "bilgilerini kontrol ediniz\n\nA Posta: neden 1\n\nB Mesaj: neden 2"));
    EXPECT_EQ(both[1].title, QStringLiteral("Eksik İşlem"));
    EXPECT_EQ(int(both[1].kind), int(Kind::Warning));
    // This box asks a yes/no question, while the boxes for a single supplier do not.
    EXPECT_TRUE(both[1].yesNo);
}
