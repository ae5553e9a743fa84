// The dispatch runs without the window: the SMS text, the marks and the walk
// over the day's suppliers against the gateway double and a real SMTP server.
#include "DispatchWorld.h"

#include "db/DbError.h"
#include "db/MemTable.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

// One row of the table for the SMS text: what the day's lines look like, whether sent ones are to
// be left out, and the text expected from them.
struct SmsCase {
    const char* name;
    // The values are matched to fields by position, so their order must stay that of the field
    // names set in the test. A true DURUM stands for a line already sent.
    QList<QVariantList> lines; // SUBESI, URUNADI, MIKTAR, BIRIM, DURUM
    bool onlyUnsent;
    // The number of entries is checked as well as the wording, so the title and each branch header
    // need an entry of their own.
    QStringList want; // lines of the text, without CR LF
};

// This fixture has the same name as the result type of BuildOrderSms. Inside this namespace the
// plain name means the fixture, which is why the test writes dispatch::OrderSmsText for the
// result.
class OrderSmsText : public ::testing::TestWithParam<SmsCase> { };

TEST_P(OrderSmsText, Lines)
{
    // The text is built from an in-memory table, so these cases need neither a database nor a
    // gateway.
    db::MemTable tedHar;
    tedHar.setFieldNames({QStringLiteral("SUBESI"), QStringLiteral("URUNADI"), QStringLiteral("MIKTAR"),
                          QStringLiteral("BIRIM"), QStringLiteral("DURUM")});
    tedHar.open();
    for (const QVariantList& l : GetParam().lines) {
        tedHar.append();
        // Only the values the case gives are set, field by field from the left. A case with fewer
        // than five would leave the later fields unset.
        for (int f = 0; f < l.size(); ++f)
            tedHar.setValue(tedHar.fieldName(f), l[f]);
        tedHar.post();
    }
    const dispatch::OrderSmsText sms = BuildOrderSms(QStringLiteral("14.12.2023"), tedHar, GetParam().onlyUnsent);
    // Each line ends in CR LF, the last one too. With nothing left to send the text is therefore
    // the title and one line end, not an empty string.
    QString want;
    for (const QString& l : GetParam().want)
        want += l + QStringLiteral("\r\n");
    EXPECT_EQ(sms.text, want);
    // The count covers the title and the headers, not just the products: workedExample has two
    // products but a lineCount of 4.
    EXPECT_EQ(sms.lineCount, GetParam().want.size());
}

// Shared by the SMS cases below. BatchByMethod has a local int of the same name, which hides this
// string there.
const QString merkez = QStringLiteral("Merkez");
const QString kadikoy = QStringLiteral("Kadıköy");

// The cases also fix how quantities are written: a decimal comma, no padding zeros and no
// thousands mark, so 2.5 gives "2,5", 0.125 gives "0,125" and 1000 stays "1000". When branch names
// differ only in case, the first spelling met becomes the header. The lambda at the end turns each
// case's name into the test's name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderSmsText,
    ::testing::Values(SmsCase{"workedExample",
                              {{merkez, QStringLiteral("Ürün A"), 2.5, QStringLiteral("KG"), false},
                               {merkez, QStringLiteral("Ürün B"), 5, QStringLiteral("KG"), false}},
                              true,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER"), QStringLiteral("Merkez SUBESI:"),
                               QStringLiteral("Ürün A 2,5 KG"), QStringLiteral("Ürün B 5 KG")}},
                      SmsCase{"oneHeaderPerBranch",
                              {{kadikoy, QStringLiteral("Elma"), 1000, QStringLiteral("ADET"), false},
                               {kadikoy, QStringLiteral("Armut"), 0.125, QStringLiteral("KG"), false},
                               {merkez, QStringLiteral("Elma"), 3, QStringLiteral("ADET"), false}},
                              true,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER"), QStringLiteral("Kadıköy SUBESI:"),
                               QStringLiteral("Elma 1000 ADET"), QStringLiteral("Armut 0,125 KG"),
                               QStringLiteral("Merkez SUBESI:"), QStringLiteral("Elma 3 ADET")}},
                      // A branch none of whose lines is taken gets no header.
                      SmsCase{"sentLinesSkipped",
                              {{kadikoy, QStringLiteral("Elma"), 1, QStringLiteral("ADET"), true},
                               {merkez, QStringLiteral("Elma"), 3, QStringLiteral("ADET"), false},
                               {merkez, QStringLiteral("Ayva"), 2, QStringLiteral("ADET"), true}},
                              true,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER"), QStringLiteral("Merkez SUBESI:"),
                               QStringLiteral("Elma 3 ADET")}},
                      SmsCase{"allLinesWhenAsked",
                              {{kadikoy, QStringLiteral("Elma"), 1, QStringLiteral("ADET"), true},
                               {merkez, QStringLiteral("Elma"), 3, QStringLiteral("ADET"), false}},
                              false,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER"), QStringLiteral("Kadıköy SUBESI:"),
                               QStringLiteral("Elma 1 ADET"), QStringLiteral("Merkez SUBESI:"),
                               QStringLiteral("Elma 3 ADET")}},
                      SmsCase{"nothingLeft",
                              {{merkez, QStringLiteral("Elma"), 3, QStringLiteral("ADET"), true}},
                              true,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER")}},
                      // Headers are compared without regard to letter case.
                      SmsCase{"headerCaseInsensitive",
                              {{QStringLiteral("MERKEZ"), QStringLiteral("Elma"), 3, QStringLiteral("ADET"), false},
                               {QStringLiteral("merkez"), QStringLiteral("Ayva"), 2, QStringLiteral("ADET"), false}},
                              true,
                              {QStringLiteral("14.12.2023 TARIHLI SIPARISLER"), QStringLiteral("MERKEZ SUBESI:"),
                               QStringLiteral("Elma 3 ADET"), QStringLiteral("Ayva 2 ADET")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests the writing of marks on its own: the accepted attempt is made up from database rows, and
// no message is sent.
class Marks : public ::testing::Test {
protected:
    // The marks of an accepted message that carried the rows of `lines`
    // (TedHarSql), written as a run writes them.
    static void markSent(const db::Connection& c, const db::RowSet& lines)
    {
        // Only the acceptance and the lines are filled in; channel, recipients and answer code
        // keep their defaults, as these tests look at the order tables alone.
        ChannelAttempt sent;
        sent.accepted = true;
        for (int r = 0; r < lines.recordCount(); ++r) {
            CarriedLine l;
            l.lineId = lines.valueAt(r, lines.fieldIndex(QStringLiteral("ID"))).toLongLong();
            l.orderId = lines.valueAt(r, lines.fieldIndex(QStringLiteral("SIPARISID"))).toLongLong();
            l.productId = lines.valueAt(r, lines.fieldIndex(QStringLiteral("URUNID"))).toInt();
            l.quantity = lines.valueAt(r, lines.fieldIndex(QStringLiteral("MIKTAR"))).toDouble();
            sent.lines << l;
        }
        // The supplier is read from the first row, so the row set must not be empty and must hold
        // the lines of one supplier. The callers see to this by binding TED_ID before they open
        // the query.
        const int supplierId = lines.valueAt(0, lines.fieldIndex(QStringLiteral("TED_ID"))).toInt();
        // The record tables are made sure of before the transaction begins, so that MarkAndRecord
        // finds them. Calling this again on the second markSent of a test changes nothing.
        EnsureRecordTables(c);
        // Neither list is read after the call: the tests judge the result by what stands in the
        // database.
        QList<ChannelAttempt> attempts{sent};
        QList<CarriedLine> changed;
        // All the marks go through one transaction. An exception thrown inside has to undo every
        // write and still reach the caller, which AllOrNothing relies on.
        c.inTransaction([&] {
            MarkAndRecord(c, attempts, changed, QStringLiteral("deneme"), fixtureDay, QString(), supplierId, QString());
        });
    }

    TempDatabase db;
};

// An order with lines of two suppliers is processed only after both are marked.
TEST_F(Marks, OrderClosedByItsLastSupplier)
{
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int mailer = db.addSupplier(QStringLiteral("Posta"), QStringLiteral("Mail"));
    const int texter = db.addSupplier(QStringLiteral("Mesaj"), QStringLiteral("Sms"));
    const int order = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2026-12-15 09:00:00"));
    // Both lines sit in the same order but belong to different suppliers, so marking one supplier
    // must leave the order half done.
    const int a = db.addLine(order, db.addProduct(QStringLiteral("Elma"), QStringLiteral("M"), mailer), 1, mailer);
    const int b = db.addLine(order, db.addProduct(QStringLiteral("Ayva"), QStringLiteral("M"), texter), 2, texter);
    // An old time is planted so that a newly written one can be told apart. The new time is the
    // moment of the test, so the check below can only ask that it differs.
    db.exec(QStringLiteral("UPDATE SIPHAR SET ILETIM_TARIHI='2000-01-01 00:00:00' WHERE ID=%1").arg(a));

    // The query takes the day and one supplier, so only the mailer's line reaches markSent.
    // Parameters have to be set before open().
    db::Query first(db.connection(), TedHarSql(db.connection().dialect()));
    BindDay(first, fixtureDay);
    first.setParam(QStringLiteral("TED_ID"), mailer);
    first.open();
    markSent(db.connection(), first);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(a)).toInt(), 1);
    EXPECT_NE(db.scalar(QStringLiteral("SELECT ILETIM_TARIHI FROM SIPHAR WHERE ID=%1").arg(a)).toString(),
              QStringLiteral("2000-01-01 00:00:00"));
    // The other supplier's line is untouched and ISLENDI stays 0, since one of the order's two
    // lines is still unsent.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(b)).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ISLENDI FROM SIPARIS WHERE ID=%1").arg(order)).toInt(), 0);

    // A fresh query for the second supplier. Its line is the last open one, so this time marking
    // the line must also close the order.
    db::Query second(db.connection(), TedHarSql(db.connection().dialect()));
    BindDay(second, fixtureDay);
    second.setParam(QStringLiteral("TED_ID"), texter);
    second.open();
    markSent(db.connection(), second);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(b)).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ISLENDI FROM SIPARIS WHERE ID=%1").arg(order)).toInt(), 1);
}

// A supplier's marks are written together: an error part way leaves none of them.
TEST_F(Marks, AllOrNothing)
{
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int s = db.addSupplier(QStringLiteral("Posta"), QStringLiteral("Mail"));
    // Two orders are needed so that the failure can strike one of them while the supplier's other
    // writes would have gone through.
    const int o1 = db.addOrder(branch, QStringLiteral("1"), QStringLiteral("2026-12-15 09:00:00"));
    const int o2 = db.addOrder(branch, QStringLiteral("2"), QStringLiteral("2026-12-15 10:00:00"));
    db.addLine(o1, db.addProduct(QStringLiteral("Elma"), QStringLiteral("M"), s), 1, s);
    db.addLine(o2, db.addProduct(QStringLiteral("Ayva"), QStringLiteral("M"), s), 1, s);
    // The trigger refuses the update of the second order alone. In SQLite, RAISE(ABORT) cancels
    // just the failing statement and leaves the transaction open, so whatever was written before
    // it disappears only if the transaction around the marks is rolled back.
    db.exec(QStringLiteral("CREATE TRIGGER NO_SECOND BEFORE UPDATE ON SIPARIS WHEN OLD.ID=%1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(o2));
    db::Query q(db.connection(), TedHarSql(db.connection().dialect()));
    BindDay(q, fixtureDay);
    q.setParam(QStringLiteral("TED_ID"), s);
    q.open();
    // Both lines must be in the set. With the second order's line absent the trigger would not
    // fire and the test would prove nothing.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_THROW(markSent(db.connection(), q), db::DbError);
    // Line marks and order marks are both counted: neither the refused order nor the one the
    // trigger let through may keep anything.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=1")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE ISLENDI=1")).toInt(), 0);
    // The connection is usable afterwards (no transaction left open).
    db.exec(QStringLiteral("DROP TRIGGER NO_SECOND"));
    // The same fetched rows are used again, now without the trigger, and both orders close. This
    // shows that a failed marking can simply be repeated.
    markSent(db.connection(), q);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE ISLENDI=1")).toInt(), 2);
}

// Adds to the shared world a run over the fixture day; the Single cases below build on it too.
class Run : public DispatchWorld {
protected:
    // The day goes in twice: as a date that selects the orders and as text that heads the SMS,
    // here "15.12.2026 TARIHLI SIPARISLER". The two must name the same day.
    DispatchRun run() const
    {
        return DispatchRun(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
    }
};

// Every method in one batch: Mail, Sms accepted and refused, Tümü with the SMS
// accepted and refused, a refused e-mail, a misspelt method and a supplier
// whose lines were all sent before.
TEST_F(Run, BatchByMethod)
{
    const int merkez = db.addBranch(QStringLiteral("Merkez"));
    const int sube2 = db.addBranch(QStringLiteral("Şişli"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    // A second address on the same supplier must not lead to a second message: the check below
    // expects one e-mail with both recipients.
    db.exec(QStringLiteral("UPDATE TEDARIKCI SET MAIL2='a2@firma.test' WHERE ID=%1").arg(a));
    const int b = supplier(QStringLiteral("B Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
    // The GSM number is ten blanks. The run still puts 90 in front and asks the gateway, so the
    // refusal comes from there and is keyed on "90" followed by ten blanks.
    const int c = supplier(QStringLiteral("C Mesaj"), QStringLiteral("Sms"), {}, QStringLiteral("          "));
    const int d = supplier(QStringLiteral("D Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("d@firma.test"),
                           QStringLiteral("5320000004"));
    const int e = supplier(QStringLiteral("E Her İkisi"), QStringLiteral("Tümü"), QStringLiteral("e@firma.test"),
                           QStringLiteral("5320000005"));
    const int f = supplier(QStringLiteral("F Ret"), QStringLiteral("Mail"), QStringLiteral("refused@firma.test"));
    // The method is compared with regard to case: "mail" is not "Mail". G is counted in the
    // progress, but nothing is sent, its line stays unmarked and it is not listed among the
    // suppliers that could not be notified.
    const int g = supplier(QStringLiteral("G Yanlış"), QStringLiteral("mail"), QStringLiteral("g@firma.test"));
    const int h = supplier(QStringLiteral("H Gönderildi"), QStringLiteral("Sms"));

    // B has a line in each order, so its one SMS has to gather two branches. Each order also keeps
    // at least one line that fails, so neither may be closed at the end.
    const int o1 = order(merkez, QStringLiteral("M-1"));
    const int o2 = order(sube2, QStringLiteral("S-1"));
    const int la = line(o1, a, QStringLiteral("Domates"), 2.5);
    const int lb1 = line(o1, b, QStringLiteral("Ekmek"), 10, false, QStringLiteral("ADET"));
    const int lb2 = line(o2, b, QStringLiteral("Simit"), 4, false, QStringLiteral("ADET"));
    const int lc = line(o2, c, QStringLiteral("Süt"), 3, false, QStringLiteral("LİTRE"));
    const int ld = line(o2, d, QStringLiteral("Peynir"), 1.5);
    const int le1 = line(o2, e, QStringLiteral("Zeytin"), 2);
    // Already sent before the run. It must be missing from both E's SMS and E's PDF, while its
    // mark stays.
    const int le2 = line(o2, e, QStringLiteral("Bal"), 1, true);
    const int lf = line(o1, f, QStringLiteral("Un"), 5);
    const int lg = line(o1, g, QStringLiteral("Tuz"), 1);
    const int lh = line(o1, h, QStringLiteral("Şeker"), 1, true);
    // Another day's line of the same supplier is never touched.
    const int other = db.addOrder(merkez, QStringLiteral("M-0"), QStringLiteral("2026-12-14 09:00:00"));
    const int lother = line(other, b, QStringLiteral("Dün"), 1);

    // Replies are tied to the recipient instead of being queued, because the suppliers are handled
    // side by side and a queue could give one supplier's answer to another.
    gateway.replyFor("905320000001", smsReply("00")); // B
    gateway.replyFor("90          ", smsReply("87")); // C
    gateway.replyFor("905320000004", smsReply("00")); // D
    gateway.replyFor("905320000005", smsReply("05")); // E

    DispatchRun r = run();
    QStringList progress;
    // Starting at -1 tells "never called" apart from a count of 0.
    int count = -1;
    QList<int> positions;
    // The callbacks are given by position: the number of suppliers, the label of the one being
    // handled, then how many are done. They hold references to the locals above, which must
    // therefore outlive the run.
    r.setObserver(
        {[&](int n) { count = n; }, [&](const QString& t) { progress << t; }, [&](int p) { positions << p; }});
    const QStringList notNotified = windowBatch(r);

    // E's SMS was refused and its e-mail went: told, with a warning, not in the box.
    EXPECT_EQ(notNotified, (QStringList{QStringLiteral("C Mesaj"), QStringLiteral("F Ret")}));
    // All eight suppliers with a line on the day count, including G, whose method is unknown, and
    // H, which has nothing left to send.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(progress.value(0), QStringLiteral("A Posta - Mail"));
    EXPECT_EQ(progress.value(3), QStringLiteral("D Her İkisi - Tümü"));
    EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Suppliers go several at once: the order of arrival is the servers' own.
    QStringList smsTo = smsRecipients();
    std::sort(smsTo.begin(), smsTo.end());
    EXPECT_EQ(smsTo,
              (QStringList{QStringLiteral("90          "), QStringLiteral("905320000001"),
                           QStringLiteral("905320000004"), QStringLiteral("905320000005")}));
    // Finds a text by its recipient, as both lists follow the order of the requests. An unknown
    // recipient gives index -1 and so an empty text, which fails the comparison instead of
    // crashing.
    const auto smsTo_ = [&](const QString& to) { return smsTexts().value(smsRecipients().indexOf(to)); };
    EXPECT_EQ(smsTo_(QStringLiteral("905320000001")),
              QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\nMerkez SUBESI:\r\nEkmek 10 ADET\r\n"
                             "Şişli SUBESI:\r\nSimit 4 ADET\r\n"));
    // E's SMS carries only its un-sent line.
    EXPECT_EQ(smsTo_(QStringLiteral("905320000005")),
              QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\nŞişli SUBESI:\r\nZeytin 2 KG\r\n"));
    for (const RecordedRequest& req : gateway.requests()) {
        EXPECT_EQ(elementText(req.body, QStringLiteral("username")), smsUser);
        EXPECT_EQ(elementText(req.body, QStringLiteral("originator")), QStringLiteral("VELMORAGIDA"));
    }

    // A and E (its SMS was refused); F refused by the server.
    QStringList mailTo = mailRecipients();
    std::sort(mailTo.begin(), mailTo.end());
    // D is absent although its method is Tümü: in a batch the e-mail goes only when the SMS was
    // refused, as E's was. The single run differs and uses both channels.
    EXPECT_EQ(mailTo, (QStringList{QStringLiteral("a@firma.test,a2@firma.test"), QStringLiteral("e@firma.test")}));
    // The index comes from the unsorted list, since the PDF is looked up by the message's place of
    // arrival. Taking it from the sorted copy could open another supplier's PDF.
    const QString ePdf = mailPdfText(int(mailRecipients().indexOf(QStringLiteral("e@firma.test"))));
    EXPECT_TRUE(ePdf.contains(QStringLiteral("Zeytin"))) << ePdf.toStdString();
    EXPECT_FALSE(ePdf.contains(QStringLiteral("Bal"))) << ePdf.toStdString();

    // le2 and lh were marked from the start and must stay so; the other five are marked by this
    // run.
    for (int sent : {la, lb1, lb2, ld, le1, le2, lh})
        EXPECT_EQ(durum(sent).toInt(), 1) << sent;
    for (int unsent : {lc, lf, lg, lother})
        EXPECT_EQ(durum(unsent).toInt(), 0) << unsent;
    EXPECT_TRUE(sentAt(lc).isEmpty());
    // H was skipped: its old line keeps no new time.
    EXPECT_TRUE(sentAt(lh).isEmpty());
    EXPECT_EQ(islendi(o1).toInt(), 0); // F and G still open
    EXPECT_EQ(islendi(o2).toInt(), 0); // C still open
    EXPECT_EQ(islendi(other).toInt(), 0);
    // The PDFs made for the e-mails are gone when the run ends, for the refused message as well as
    // the delivered ones.
    EXPECT_TRUE(QDir(pdfDir.path()).isEmpty());
}

// The only order is of the day before. The run still tells its observer the count, 0, so a window
// waiting for it is not left without an answer.
TEST_F(Run, DayWithoutLinesSendsNothing)
{
    const int s = supplier(QStringLiteral("A"), QStringLiteral("Sms"));
    const int o =
        db.addOrder(db.addBranch(QStringLiteral("Merkez")), QStringLiteral("1"), QStringLiteral("2026-12-14 09:00:00"));
    line(o, s, QStringLiteral("Elma"), 1);
    DispatchRun r = run();
    int count = -1;
    r.setObserver({[&](int n) { count = n; }, {}, {}});
    EXPECT_TRUE(windowBatch(r).isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(gateway.requests().isEmpty());
    EXPECT_TRUE(smtp->messages().isEmpty());
}

// A gateway that cannot be reached fails that supplier only: the suppliers
// after it are still tried, and the cause names the connection, not the
// supplier's contact details.
TEST_F(Run, TransportFailureOfOneSupplierLeavesTheOthersTried)
{
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a = supplier(QStringLiteral("A"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B"), QStringLiteral("Sms"));
    const int c = supplier(QStringLiteral("C"), QStringLiteral("Mail"), QStringLiteral("c@firma.test"));
    const int o = order(branch, QStringLiteral("1"));
    const int la = line(o, a, QStringLiteral("Elma"), 1);
    const int lb = line(o, b, QStringLiteral("Ayva"), 1);
    const int lc = line(o, c, QStringLiteral("Nar"), 1);

    RunSettings s = settings();
    // Only this copy of the settings points to the closed port; the mail settings stay good, so A
    // and C can still be reached.
    s.gateway.address = QStringLiteral("http://127.0.0.1:%1%2")
                            .arg(SmsGatewayDouble::closedPort())
                            .arg(QLatin1String(SmsGatewayDouble::servicePath));
    DispatchRun r(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), s);
    QList<SupplierFailure> failures;
    EXPECT_EQ(windowBatch(r, &failures), QStringList{QStringLiteral("B")});
    // Stops the test here if the list is empty, as the lines below read its first entry.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].why.contains(QStringLiteral("bağlanılamadı"))) << failures[0].why.toStdString();
    // The cause is meant for the user's eyes, so the gateway password must not appear in it.
    EXPECT_FALSE(failures[0].why.contains(smsPass));
    // The suppliers on either side of B are marked although all three share one order: a failure
    // holds back the marks of its own supplier alone.
    EXPECT_EQ(durum(la).toInt(), 1);
    EXPECT_EQ(durum(lb).toInt(), 0);
    EXPECT_EQ(durum(lc).toInt(), 1);
    EXPECT_EQ(smtp->messages().size(), 2);
}

// Without a mail server the run asks nothing of the user: it tells its
// observer once per e-mail that could not go, and the window shows the box.
TEST_F(Run, MissingMailServerIsToldToTheObserver)
{
    // The server name is emptied before run() puts the settings together.
    db.exec(QStringLiteral("UPDATE AYARLAR SET MAILSMTP=''"));
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int a = supplier(QStringLiteral("A Posta"), QStringLiteral("Mail"), QStringLiteral("a@firma.test"));
    const int b = supplier(QStringLiteral("B Posta"), QStringLiteral("Mail"), QStringLiteral("b@firma.test"));
    const int o = order(branch, QStringLiteral("1"));
    const int la = line(o, a, QStringLiteral("Elma"), 1);
    line(o, b, QStringLiteral("Ayva"), 1);

    DispatchRun r = run();
    int told = 0;
    RunObserver observer;
    // The one callback set; the others stay empty, and the run has to cope with that.
    observer.mailSettingsMissing = [&] { ++told; };
    r.setObserver(observer);
    EXPECT_EQ(windowBatch(r), (QStringList{QStringLiteral("A Posta"), QStringLiteral("B Posta")}));
    EXPECT_EQ(told, 2);

    // The same run object and observer serve the single run, so the counter goes on from 2 to 3.
    const SingleOutcome single = windowSingle(
        r, Supplier{a, QStringLiteral("A Posta"), {}, QStringLiteral("a@firma.test"), {}, QStringLiteral("Mail")});
    EXPECT_FALSE(single.mailSent);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(durum(la).toInt(), 0);
    EXPECT_TRUE(smtp->messages().isEmpty());
}

// One row of the table for the single run: the method, how each channel answers, and which
// channels should report success.
struct SingleCase {
    const char* name;
    // Held as UTF-8 bytes and converted with fromUtf8 on use, because "Tümü" is not plain ASCII.
    const char* method;
    QByteArray smsCode; // empty: no SMS expected
    QString mail; // refused... makes the server refuse
    bool wantSms, wantMail;
};

// Run already brings the test base class, so only the parameter interface is added; TestWithParam
// would bring in a second copy of that base.
class Single : public Run, public ::testing::WithParamInterface<SingleCase> { };

// The single-supplier run sends every line of the day, sent before or not, by
// each channel of the method, and marks after each accepted channel.
TEST_P(Single, AllLinesByEachChannel)
{
    const SingleCase& c = GetParam();
    const int branch = db.addBranch(QStringLiteral("Merkez"));
    const int s = supplier(QStringLiteral("Tedarikçi"), QString::fromUtf8(c.method), c.mail);
    const int o = order(branch, QStringLiteral("1"));
    const int sent = line(o, s, QStringLiteral("Elma"), 1, true);
    const int fresh = line(o, s, QStringLiteral("Ayva"), 2);
    // Gives the line already sent an old time, so that the end of the test can see whether it was
    // sent again.
    db.exec(QStringLiteral("UPDATE SIPHAR SET ILETIM_TARIHI='2000-01-01 00:00:00' WHERE ID=%1").arg(sent));
    // A reply is queued only where an SMS is expected. One request at most is made here, so a
    // queue is enough.
    if (!c.smsCode.isEmpty())
        gateway.enqueue(smsReply(c.smsCode));

    // Method and address are given both in the supplier table above and in this object, and the
    // two must agree.
    Supplier sup;
    sup.id = s;
    sup.unvan = QStringLiteral("Tedarikçi");
    sup.gsm = QStringLiteral("5321112233");
    sup.mail = c.mail;
    sup.yontem = QString::fromUtf8(c.method);
    DispatchRun r = run();
    const SingleOutcome out = windowSingle(r, sup);
    EXPECT_EQ(out.smsSent, c.wantSms);
    EXPECT_EQ(out.mailSent, c.wantMail);

    const bool smsTried = !c.smsCode.isEmpty();
    ASSERT_EQ(gateway.requests().size(), smsTried ? 1 : 0);
    // Elma was sent before and is in the text all the same, unlike in a batch. Ayva comes first
    // although it was entered second, so the lines do not follow the order of entry.
    if (smsTried)
        EXPECT_EQ(smsTexts().value(0),
                  QStringLiteral("15.12.2026 TARIHLI SIPARISLER\r\nMerkez SUBESI:\r\n"
                                 "Ayva 2 KG\r\nElma 1 KG\r\n"));
    // Every method other than "Sms" counts as tried here, even the unknown "SMS". That does no
    // harm, since wantMail is false for that case and no message is then expected.
    const bool mailTried = QString::fromUtf8(c.method) != QStringLiteral("Sms");
    EXPECT_EQ(smtp->messages().size(), mailTried && c.wantMail ? 1 : 0);
    if (mailTried && c.wantMail) {
        const QString pdf = mailPdfText(0);
        EXPECT_TRUE(pdf.contains(QStringLiteral("Elma")) && pdf.contains(QStringLiteral("Ayva"))) << pdf.toStdString();
    }
    // One accepted channel is enough. In onlyMail the SMS is refused with 01, yet the e-mail goes,
    // so both lines are marked and the order is closed.
    const bool marked = c.wantSms || c.wantMail;
    EXPECT_EQ(durum(fresh).toInt(), marked ? 1 : 0);
    // Compares two truth values: the old time must be replaced when something was accepted and
    // must still be there when nothing was.
    EXPECT_EQ(sentAt(sent) != QStringLiteral("2000-01-01 00:00:00"), marked);
    EXPECT_EQ(islendi(o).toInt(), marked ? 1 : 0);
}

// The four Tümü cases cover each pairing of accepted and refused, and show that neither channel's
// result stops the other from being tried. In unknownMethod the address would accept mail, so
// silence there can come only from the method's spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, Single,
    ::testing::Values(SingleCase{"smsAccepted", "Sms", "00", {}, true, false},
                      SingleCase{"smsRefused", "Sms", "99", {}, false, false},
                      SingleCase{"mailSent", "Mail", {}, QStringLiteral("t@firma.test"), false, true},
                      SingleCase{"mailRefused", "Mail", {}, QStringLiteral("refused@firma.test"), false, false},
                      SingleCase{"bothSent", "Tümü", "00", QStringLiteral("t@firma.test"), true, true},
                      SingleCase{"onlyMail", "Tümü", "01", QStringLiteral("t@firma.test"), false, true},
                      SingleCase{"onlySms", "Tümü", "00", QStringLiteral("refused@firma.test"), true, false},
                      SingleCase{"neither", "Tümü", "01", QStringLiteral("refused@firma.test"), false, false},
                      SingleCase{"unknownMethod", "SMS", {}, QStringLiteral("t@firma.test"), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
