// Change notices: an order edited after it went out. The order window's save
// (StoreOrder, "Bildirim" answered "Evet" or "Hayır") and the batch run against
// the gateway double and the real SMTP server with TLS: the supplier gets only
// what changed since its last accepted message, as change lines in the SMS
// and a "Değişiklikler" section in the PDF; nothing is sent twice. And the
// "Telefonla İletildi" mark.
#include "DispatchWorld.h"

#include "db/Query.h"
#include "dispatch/ChangeNotices.h"
#include "dispatch/DispatchHistory.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/PhonedMark.h"
#include "orders/OrderSaving.h"
#include "reports/ReportData.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::orders;
using namespace vt::test;

namespace {

class Notices : public DispatchWorld {
protected:
    void SetUp() override
    {
        DispatchWorld::SetUp();
        merkez = db.addBranch(QStringLiteral("Merkez"));
        sebzeci = supplier(QStringLiteral("Sebzeci"), QStringLiteral("Sms"), {}, QStringLiteral("5320000001"));
        unlu = supplier(QStringLiteral("Unlu"), QStringLiteral("Mail"), QStringLiteral("unlu@firma.test"));
        domates = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
        biber = db.addProduct(QStringLiteral("Biber"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
        kabak = db.addProduct(QStringLiteral("Kabak"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
        un = db.addProduct(QStringLiteral("Un"), QStringLiteral("KURU"), unlu, QStringLiteral("KG"));
        orderId = order(merkez, QStringLiteral("M-1"));
        db.addLine(orderId, domates, 10, sebzeci);
        db.addLine(orderId, biber, 5, sebzeci);
        db.addLine(orderId, un, 2, unlu);
        gateway.setDefaultReply(smsReply("00"));
        // Everything goes out once.
        const RunSummary first = batch();
        ASSERT_FALSE(first.anyFailed()) << first.text().toStdString();
        ASSERT_EQ(unsentLines(), 0);
        smsBefore = int(gateway.requests().size());
        mailBefore = int(smtp->messages().size());
    }
    void TearDown() override { QFile::remove(journal()); }

    QString journal() const { return pdfDir.path() + QStringLiteral("-journal.jsonl"); }

    RunSummary batch() const
    {
        RunOptions options;
        options.journalPath = journal();
        DispatchRun run(db.connection(), fixtureDay, QStringLiteral("15.12.2026"), settings());
        return run.Batch(options);
    }

    int unsentLines() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE DURUM=0")).toInt(); }

    // The order as the order window holds it after loading it, with `quantities`
    // by product (0: the line deleted; a product not stored: a new line).
    SaveResult edit(const QHash<int, double>& quantities, ResendAnswer answer, int* asked = nullptr) const
    {
        OrderDraft d;
        d.id = orderId;
        d.number = QStringLiteral("M-1");
        d.date = QDateTime(fixtureDay, QTime(9, 30));
        d.branchName = QStringLiteral("Merkez");
        d.savedBy = QStringLiteral("AYŞE");
        QSet<int> seen;
        db::Query q(db.connection(),
                    QStringLiteral("SELECT URUNID, MIKTAR, TED_ID, DURUM FROM SIPHAR WHERE SIPARISID=:ID ORDER BY ID"));
        q.setParam(QStringLiteral("ID"), orderId);
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            const int product = q.integer(QStringLiteral("URUNID"));
            seen.insert(product);
            const double quantity = quantities.value(product, q.number(QStringLiteral("MIKTAR")));
            if (quantity == 0)
                continue;
            d.lines.append({product, quantity, q.value(QStringLiteral("TED_ID")), q.boolean(QStringLiteral("DURUM"))});
        }
        for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
            if (!seen.contains(it.key()) && it.value() > 0)
                d.lines.append(
                    {it.key(), it.value(),
                     db.scalar(QStringLiteral("SELECT TED_ID FROM URUNLER WHERE ID=%1").arg(it.key())).toInt(), false});
        }
        return StoreOrder(db.connection(), d, codes::Role(1), QTime(), [&] {
            if (asked)
                ++*asked;
            return answer;
        });
    }

    QStringList newSmsTexts() const { return smsTexts().mid(smsBefore); }

    int merkez = 0, sebzeci = 0, unlu = 0, domates = 0, biber = 0, kabak = 0, un = 0, orderId = 0;
    int smsBefore = 0, mailBefore = 0;
};

// What the supplier of SMS gets for each kind of change (two saves before
// one run included), and that the next run sends nothing again.
class SmsChanges : public Notices, public ::testing::WithParamInterface<int> { };

TEST_P(SmsChanges, OnlyWhatChangedGoes)
{
    struct Case {
        QString name;
        QList<QHash<int, double>> edits;
        QStringList lines;
    };
    const QList<Case> cases{
        {QStringLiteral("up"), {{{domates, 12}}}, {QStringLiteral("DEĞİŞİKLİK Merkez: Domates 10 -> 12 KG")}},
        {QStringLiteral("down"), {{{domates, 7.5}}}, {QStringLiteral("DEĞİŞİKLİK Merkez: Domates 10 -> 7,5 KG")}},
        {QStringLiteral("deleted"), {{{biber, 0}}}, {QStringLiteral("İPTAL Merkez: Biber 5 KG")}},
        {QStringLiteral("added"), {{{kabak, 3}}}, {QStringLiteral("Merkez SUBESI:"), QStringLiteral("Kabak 3 KG")}},
        {QStringLiteral("twoSaves"),
         {{{domates, 12}}, {{domates, 15}, {biber, 0}}},
         {QStringLiteral("DEĞİŞİKLİK Merkez: Domates 10 -> 15 KG"), QStringLiteral("İPTAL Merkez: Biber 5 KG")}},
        {QStringLiteral("newAndChanged"),
         {{{kabak, 1}, {domates, 11}}},
         {QStringLiteral("Merkez SUBESI:"), QStringLiteral("Kabak 1 KG"),
          QStringLiteral("DEĞİŞİKLİK Merkez: Domates 10 -> 11 KG")}},
        {QStringLiteral("undoneBeforeTheRun"), {{{domates, 12}}, {{domates, 10}}}, {}},
    };
    const Case& c = cases.at(GetParam());
    SCOPED_TRACE(c.name.toStdString());
    for (const QHash<int, double>& e : c.edits) {
        int asked = 0;
        ASSERT_EQ(edit(e, ResendAnswer::Yes, &asked).status, SaveStatus::Saved);
        EXPECT_EQ(asked, 1);
    }
    // Only changed lines wait; an unchanged sent line stays sent.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE URUNID=%1").arg(un)).toInt(), 1);

    const RunSummary run = batch();
    EXPECT_FALSE(run.anyFailed()) << run.text().toStdString();
    const QStringList texts = newSmsTexts();
    if (c.lines.isEmpty()) {
        EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    } else {
        ASSERT_EQ(texts.size(), 1);
        QStringList got = texts[0].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(got.value(0), QStringLiteral("15.12.2026 TARIHLI SIPARISLER"));
        got.removeFirst();
        EXPECT_EQ(got, c.lines);
    }
    // The supplier of e-mail was not touched; everything is sent now, the
    // cancellations told, and a further run sends nothing.
    EXPECT_EQ(int(smtp->messages().size()), mailBefore);
    EXPECT_EQ(unsentLines(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DEGISIKLIK WHERE ILETIMID IS NULL")).toInt(), 0);
    const int requests = int(gateway.requests().size());
    batch();
    EXPECT_EQ(int(gateway.requests().size()), requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmsChanges, ::testing::Range(0, 7));

// "Hayır" keeps what it always meant: the quantity changes, the line stays
// sent, a deleted line is gone without a word; nothing goes to the supplier.
TEST_F(Notices, NoKeepsTodaysMeaning)
{
    ASSERT_EQ(edit({{domates, 12}, {biber, 0}}, ResendAnswer::No).status, SaveStatus::Saved);
    EXPECT_EQ(unsentLines(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DEGISIKLIK")).toInt(), 0);
    batch();
    EXPECT_TRUE(newSmsTexts().isEmpty());
}

// The e-mail supplier's PDF lists the change in a section of its own after the
// new lines: product, branch, sent, now, difference.
TEST_F(Notices, MailPdfHasAChangesSection)
{
    const int yag = db.addProduct(QStringLiteral("Yağ"), QStringLiteral("KURU"), unlu, QStringLiteral("LT"));
    ASSERT_EQ(edit({{un, 3}, {yag, 4}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    batch();
    ASSERT_EQ(int(smtp->messages().size()), mailBefore + 1);
    const QString pdf = mailPdfText(mailBefore);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Yağ 4 LT"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("Un 3 KG"))) << pdf.toStdString();
    const int section = int(pdf.indexOf(QStringLiteral("Değişiklikler")));
    ASSERT_GT(section, 0) << pdf.toStdString();
    EXPECT_GT(section, int(pdf.indexOf(QStringLiteral("Yağ"))));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Ürün Şube Gönderilen Şimdi Fark"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Un Merkez 2 KG 3 KG +1"))) << pdf.toStdString();
    // The record keeps what the supplier had before the message.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ONCEKI FROM ILETIMHAR H INNER JOIN SIPHAR S ON S.ID=H.SIPHARID "
                                       "WHERE S.URUNID=%1 ORDER BY H.ID DESC")
                            .arg(un))
                  .toDouble(),
              2.0);
}

// A deleted line's cancellation goes in the PDF too.
TEST_F(Notices, MailPdfCancellation)
{
    ASSERT_EQ(edit({{un, 0}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    batch();
    ASSERT_EQ(int(smtp->messages().size()), mailBefore + 1);
    const QString pdf = mailPdfText(mailBefore);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Un Merkez 2 KG İptal -2"))) << pdf.toStdString();
}

// An edit while the message is on the wire: the line was new, the supplier
// got 1; the save made it 5 before the answer came. The next run tells the
// change instead of sending 5 more.
TEST_F(Notices, EditWhileOnTheWireGoesAsAChange)
{
    const int elma = db.addProduct(QStringLiteral("Elma"), QStringLiteral("SEBZE"), sebzeci, QStringLiteral("KG"));
    const int line = db.addLine(orderId, elma, 1, sebzeci);
    const QString path = db.path();
    std::atomic<int> calls{0};
    gateway.setOnRequest([&, path](const RecordedRequest&) {
        if (calls++ > 0)
            return;
        db::Connection other = TempDatabase::open(path, QStringLiteral("order-window"));
        db::Query(other, QStringLiteral("UPDATE SIPHAR SET MIKTAR=5 WHERE ID=%1").arg(line)).execute();
        other.remove();
    });
    batch();
    gateway.setOnRequest({});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(line)).toInt(), 0);
    batch();
    const QStringList texts = newSmsTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Elma 1 KG")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("DEĞİŞİKLİK Merkez: Elma 1 -> 5 KG"))) << texts[1].toStdString();
    EXPECT_FALSE(texts[1].contains(QStringLiteral("Elma 5 KG"))) << texts[1].toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DURUM FROM SIPHAR WHERE ID=%1").arg(line)).toInt(), 1);
}

// A refused notice keeps the cancellation waiting; the next run tells it.
TEST_F(Notices, RefusedCancellationWaits)
{
    ASSERT_EQ(edit({{biber, 0}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    gateway.setDefaultReply(smsReply("30"));
    EXPECT_TRUE(batch().anyFailed());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DEGISIKLIK WHERE ILETIMID IS NULL AND IPTAL=1")).toInt(),
              1);
    gateway.setDefaultReply(smsReply("00"));
    EXPECT_FALSE(batch().anyFailed());
    const QStringList texts = newSmsTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("İPTAL Merkez: Biber 5 KG")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DEGISIKLIK WHERE ILETIMID IS NULL")).toInt(), 0);
}

// A supplier whose only news of the day is a cancellation is still told.
TEST_F(Notices, SupplierWithOnlyACancellation)
{
    ASSERT_EQ(edit({{un, 0}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE TED_ID=%1").arg(unlu)).toInt(), 0);
    const RunSummary run = batch();
    ASSERT_EQ(run.suppliers.size(), 2);
    EXPECT_TRUE(run.suppliers[0].nothingToSend());
    EXPECT_EQ(run.suppliers[1].title, QStringLiteral("Unlu"));
    EXPECT_TRUE(run.suppliers[1].allAccepted());
    ASSERT_EQ(int(smtp->messages().size()), mailBefore + 1);
    EXPECT_TRUE(mailPdfText(mailBefore).contains(QStringLiteral("Un Merkez 2 KG İptal -2")));
}

// "Telefonla İletildi": the unsent lines and the waiting changes are marked
// with a record row of channel TELEFON; the next run sends nothing.
TEST_F(Notices, PhonedMarkRecordsItsOwnChannel)
{
    ASSERT_EQ(edit({{domates, 12}, {biber, 0}, {kabak, 2}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    Supplier s;
    s.id = sebzeci;
    s.unvan = QStringLiteral("Sebzeci");
    s.gsm = QStringLiteral("5320000001");
    s.yontem = QStringLiteral("Sms");
    EXPECT_EQ(CountPhonedLines(db.connection(), fixtureDay, s).lines, 3);
    const PhonedMark mark = MarkPhoned(db.connection(), fixtureDay, s, QStringLiteral("YÖNETİCİ"));
    EXPECT_TRUE(mark.refused.isEmpty());
    EXPECT_EQ(mark.lines, 3);
    EXPECT_EQ(unsentLines(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM DEGISIKLIK WHERE ILETIMID IS NULL")).toInt(), 0);
    const QList<RecordedAttempt> day = ReadDayAttempts(db.connection(), fixtureDay);
    ASSERT_FALSE(day.isEmpty());
    EXPECT_EQ(day.first().channel, QStringLiteral("TELEFON"));
    EXPECT_EQ(recordedChannelCaption(day.first().channel), QStringLiteral("Telefon"));
    EXPECT_EQ(day.first().user, QStringLiteral("YÖNETİCİ"));
    EXPECT_TRUE(day.first().accepted);
    EXPECT_EQ(day.first().lineCount, 3);
    batch();
    EXPECT_TRUE(newSmsTexts().isEmpty());
    EXPECT_EQ(CountPhonedLines(db.connection(), fixtureDay, s).lines, 0);

    // The supplier report shows the lines told by telephone in a column of
    // their own; the cancelled pepper is not counted as ordered.
    reports::ReportFilter filter;
    filter.range = {fixtureDay, fixtureDay};
    const reports::SupplierReport report = reports::LoadSupplierReport(db.connection(), filter);
    const reports::ReportTable table = reports::SupplierTable(report);
    const int phoned = table.columnIndex(QStringLiteral("TELEFON"));
    ASSERT_GE(phoned, 0);
    EXPECT_EQ(table.columns[phoned].caption, QStringLiteral("Telefonla İletilen"));
    QStringList rows;
    for (int r = 0; r < table.rows.size(); ++r)
        rows << table.cellText(r, table.columnIndex(QStringLiteral("ADI"))) + QLatin1Char(':')
                + table.cellText(r, table.columnIndex(QStringLiteral("SATIR"))) + QLatin1Char(':')
                + table.cellText(r, phoned);
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("Domates:1:1"), QStringLiteral("Kabak:1:1"), QStringLiteral("Un:1:0")}));
}

// A record made before change notices gets its columns (and room for
// "TELEFON") and its table when a run opens it, on either server.
TEST_F(Notices, OlderRecordGetsTheNewColumns)
{
    db.exec(QStringLiteral("DROP TABLE DEGISIKLIK"));
    db.exec(QStringLiteral("ALTER TABLE ILETIMHAR DROP COLUMN ONCEKI"));
    db.exec(QStringLiteral("ALTER TABLE ILETIMHAR DROP COLUMN IPTAL"));
    if (db.onPostgreSql())
        db.exec(QStringLiteral("ALTER TABLE ILETIM ALTER COLUMN KANAL TYPE varchar(4)"));
    db.connection().forgetColumns(QStringLiteral("ILETIMHAR"));
    EnsureRecordTables(db.connection());
    EXPECT_TRUE(db.connection().tableColumns(QStringLiteral("ILETIMHAR")).contains(QStringLiteral("ONCEKI")));
    EXPECT_TRUE(db.connection().tableColumns(QStringLiteral("ILETIMHAR")).contains(QStringLiteral("IPTAL")));
    EXPECT_TRUE(db.connection().database().tables().contains(QStringLiteral("DEGISIKLIK"), Qt::CaseInsensitive));
    ASSERT_EQ(edit({{domates, 12}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    batch();
    EXPECT_TRUE(newSmsTexts().value(0).contains(QStringLiteral("DEĞİŞİKLİK Merkez: Domates 10 -> 12 KG")));
    Supplier s;
    s.id = unlu;
    s.unvan = QStringLiteral("Unlu");
    ASSERT_EQ(edit({{un, 4}}, ResendAnswer::Yes).status, SaveStatus::Saved);
    EXPECT_EQ(MarkPhoned(db.connection(), fixtureDay, s, QStringLiteral("YÖNETİCİ")).lines, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE KANAL='TELEFON'")).toInt(), 1);
}

} // namespace
