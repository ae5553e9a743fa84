// The supplier order list: filling the mail table, page layout and the PDF
// read back with poppler's tools.
#include "db/DateText.h"
#include "db/MemTable.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"
#include "output/QuantityText.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace vt;
using namespace vt::dispatch;

namespace {

// One order line as a test states it. Both spellings of a row work: four values leave the line
// unsent, a fifth value of true marks it as already sent.
struct Line {
    QString sube, urun;
    double miktar;
    QString birim;
    bool durum = false;
};

// A stand-in for the supplier's lines of the day, with the fields the mail uses.
void fillTedHar(db::MemTable& tedHar, const QList<Line>& lines)
{
    tedHar.setFieldNames({QStringLiteral("ID"), QStringLiteral("SUBESI"), QStringLiteral("URUNADI"),
                          QStringLiteral("MIKTAR"), QStringLiteral("BIRIM"), QStringLiteral("DURUM")});
    tedHar.open();
    int id = 0;
    // IDs run from 1 in the order given, and each row is posted before the next is appended, so
    // the table keeps the order of the list. The reversal the tests expect therefore comes from
    // FillMailTable and not from here.
    for (const Line& l : lines) {
        tedHar.append();
        tedHar.setValue(QStringLiteral("ID"), ++id);
        tedHar.setValue(QStringLiteral("SUBESI"), l.sube);
        tedHar.setValue(QStringLiteral("URUNADI"), l.urun);
        tedHar.setValue(QStringLiteral("MIKTAR"), l.miktar);
        tedHar.setValue(QStringLiteral("BIRIM"), l.birim);
        tedHar.setValue(QStringLiteral("DURUM"), l.durum);
        tedHar.post();
    }
}

// Runs a command-line tool to its end and returns its standard output read as UTF-8. A failure is
// recorded in the running test but does not stop it, so callers go on with an empty or partial
// text and their own checks then fail too.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is false on a timeout and also when the program could not be started, so a
    // tool that is not installed ends up here as well. Killing and waiting again keeps QProcess
    // from being destroyed with a live child.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    // Standard error is read only when the exit code is not 0, since the message is built only for
    // a failed check. The output is still returned in that case.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text of one page, counted from 1 as pdftotext does, or of the whole file when page is 0. The
// -layout option keeps the columns of a row on one text line, which the row comparisons below rely
// on, and the closing "-" sends the text to standard output.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// Non-empty lines with runs of spaces made one.
QStringList textLines(const QString& text)
{
    // The class \s also matches the form feed pdftotext puts after each page, so that character
    // neither leaves a line of its own nor sticks to the first word of the next page.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.replace(spaces, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// Builds rows for consecutive branches of the given sizes, each row 1 ADET. Sizes {3, 4} give
// seven rows, "Ürün 0-0" to "Ürün 0-2" under "Şube 0" and "Ürün 1-0" to "Ürün 1-3" under "Şube 1".
// No product name repeats, so a name identifies its row.
QVector<MailReportRow> groups(const QList<int>& sizes)
{
    QVector<MailReportRow> rows;
    for (int g = 0; g < sizes.size(); ++g)
        for (int i = 0; i < sizes[g]; ++i)
            rows.append({QStringLiteral("Şube %1").arg(g), QStringLiteral("Ürün %1-%2").arg(g).arg(i), 1,
                         QStringLiteral("ADET")});
    return rows;
}

// Finds the first page, counted from 0, that holds a band of this kind for this row. A group
// header carries the index of the first detail row under it, so the same row number finds a header
// or a line depending on kind.
int pageOf(const QVector<MailReportPage>& pages, MailReportBand::Kind kind, int row)
{
    for (int p = 0; p < pages.size(); ++p)
        for (const auto& b : pages[p])
            if (b.kind == kind && b.row == row)
                return p;
    return -1;
}

} // namespace

TEST(MailTable, FillsInReverseOrderAndSkipsSentLinesWhenAsked)
{
    db::MemTable tedHar;
    fillTedHar(tedHar,
               {{QStringLiteral("A"), QStringLiteral("x"), 2.5, QStringLiteral("KG")},
                {QStringLiteral("A"), QStringLiteral("y"), 5, QStringLiteral("ADET"), true},
                {QStringLiteral("B"), QStringLiteral("z"), 1, QStringLiteral("KOLİ")}});
    // Shared by both cases on purpose: the second fill expects two rows after the first left
    // three, so FillMailTable has to replace the old content and not add to it.
    db::MemTable dxMail;
    struct Case {
        bool onlyUnsent;
        QStringList expected; // SUBE/URUN/MIKTAR/BIRIM in table order
    };
    const Case cases[] = {
        {false, {QStringLiteral("B/z/1/KOLİ"), QStringLiteral("A/y/5/ADET"), QStringLiteral("A/x/2.5/KG")}},
        {true, {QStringLiteral("B/z/1/KOLİ"), QStringLiteral("A/x/2.5/KG")}},
    };
    for (const Case& c : cases) {
        FillMailTable(tedHar, c.onlyUnsent, dxMail);
        QStringList got;
        for (int r = 0; r < dxMail.recordCount(); ++r) {
            dxMail.setCurrentRow(r);
            // QString::number writes a point whatever the locale, hence "2.5" here, while the
            // printed list shows "2,5".
            got << QStringList{dxMail.text(QStringLiteral("SUBE")), dxMail.text(QStringLiteral("URUN")),
                               QString::number(dxMail.number(QStringLiteral("MIKTAR"))),
                               dxMail.text(QStringLiteral("BIRIM"))}
                       .join(QLatin1Char('/'));
        }
        EXPECT_EQ(got, c.expected) << "onlyUnsent=" << c.onlyUnsent;
    }
    // The caller's rows stay where they were.
    EXPECT_EQ(tedHar.recordCount(), 3);
}

// Each case is checked twice: band by band for order, overlap and page limits, then group by group
// for the page its header landed on.
TEST(MailReportLayout, KeepsFittingGroupsTogetherAndSplitsLongOnes)
{
    using Kind = MailReportBand::Kind;
    struct Case {
        QList<int> sizes;
        QList<int> headerPages; // page of each group's header
        int pageCount;
    };
    // The sizes circle the limit of one header plus 38 lines per page. An empty order still yields
    // one page. Seven groups of 5 are only 35 lines, but their seven headers take room too, so the
    // last group moves to the second page.
    const Case cases[] = {
        {{}, {}, 1},           {{3, 4}, {0, 0}, 1},
        {{30, 10}, {0, 1}, 2}, // the second group does not fit below the first: moved whole
        {{38}, {0}, 1}, // exactly one page
        {{39}, {0}, 2}, // one line longer: split
        {{10, 60}, {0, 0}, 2}, // a group longer than a page starts where it is
        {{37, 50}, {0, 1}, 3}, // room for its header but not its first line: next page
        {{37, 1}, {0, 1}, 2},  {{5, 5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.sizes.begin(), c.sizes.end())));
        const auto rows = groups(c.sizes);
        const auto pages = layoutMailReport(rows);
        ASSERT_EQ(pages.size(), c.pageCount);

        // Every line exactly once, in order, inside the page body.
        int next = 0;
        // The counter next is not reset between pages. A lost, repeated or misplaced row breaks
        // the comparison at the first wrong band, and rows missing at the end show up when next is
        // compared with the row count.
        for (const auto& page : pages) {
            double bottom = 0;
            for (int i = 0; i < page.size(); ++i) {
                const auto& b = page[i];
                // Tops are measured from the start of the page body. A band may leave a gap after
                // the one before but may not overlap it; the 1e-9 only absorbs rounding from
                // adding heights.
                EXPECT_GE(b.top, bottom - 1e-9);
                bottom = b.top + (b.kind == Kind::Detail ? mailreport::detailHeight : mailreport::groupHeaderHeight);
                EXPECT_LE(bottom, mailreport::bodyHeight + 1e-9);
                if (b.kind == Kind::Detail) {
                    EXPECT_EQ(b.row, next++);
                } else {
                    // A header is never the last band of its page.
                    ASSERT_LT(i + 1, page.size());
                    // The index i + 1 is valid only because of the ASSERT before it, which leaves
                    // the test when a header ends its page.
                    EXPECT_EQ(page[i + 1].kind, Kind::Detail);
                    EXPECT_EQ(page[i + 1].row, b.row);
                }
            }
        }
        EXPECT_EQ(next, rows.size());

        // Index of the current group's first row, moved on by each group's size. For {30, 10} the
        // second group has first 30 and last 39.
        int first = 0;
        for (int g = 0; g < c.sizes.size(); ++g) {
            EXPECT_EQ(pageOf(pages, Kind::GroupHeader, first), c.headerPages[g]) << "group " << g;
            const int last = first + c.sizes[g] - 1;
            // A group of up to 38 lines fits a page, so its last line must share the header's
            // page; with the rows in order, the lines between are there too. Longer groups have to
            // split and are left out.
            if (c.sizes[g] <= 38) {
                EXPECT_EQ(pageOf(pages, Kind::Detail, last), c.headerPages[g]) << "group " << g << " split";
            }
            first = last + 1;
        }
    }
}

TEST(MailReportFormat, QuantitiesAndDateFollowTheTurkishLocale)
{
    // The text has a decimal comma, no thousands separator and as many digits as the double needs
    // to be read back exactly. That is why 0.1 + 0.2 shows its binary rounding instead of "0,3".
    const std::pair<double, const char*> quantities[] = {{2.5, "2,5"},
                                                         {5, "5"},
                                                         {0.125, "0,125"},
                                                         {1234.5, "1234,5"},
                                                         {0.1 + 0.2, "0,30000000000000004"}};
    for (const auto& [value, text] : quantities)
        EXPECT_EQ(output::SupplierQuantityText(value), QString::fromUtf8(text)) << value;
    EXPECT_EQ(dateText(QDate(2026, 3, 5)), QStringLiteral("05.03.2026"));
    EXPECT_EQ(dateText(QDate(2026, 12, 15)), QStringLiteral("15.12.2026"));
}

TEST(MailReportPdf, ListsBranchesInReverseWithTheirLinesAndTheDate)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("731.pdf"));
    db::MemTable tedHar;
    fillTedHar(tedHar,
               {{QStringLiteral("Ankara"), QStringLiteral("Domates"), 2.5, QStringLiteral("KG")},
                {QStringLiteral("Ankara"), QStringLiteral("Salatalık"), 5, QStringLiteral("ADET")},
                {QStringLiteral("İzmir"), QStringLiteral("Çilek"), 12, QStringLiteral("KOLİ")}});
    db::MemTable dxMail;
    FillMailTable(tedHar, false, dxMail);
    // The date is passed in so the expected text does not depend on the day the test runs.
    renderMailReport(mailReportRows(dxMail), pdf, QDate(2026, 3, 5));

    const QStringList lines = textLines(pdfText(pdf));
    // Branches and lines both come out reversed: İzmir was entered last and leads, and Salatalık
    // precedes Domates. The whole list is compared, so a report rendered without a MailPageInfo
    // must not print page numbers, totals or sender lines.
    const QStringList expected{QStringLiteral("Tarih 05.03.2026"), QStringLiteral("ŞUBE : İzmir"),
                               QStringLiteral("Çilek 12 KOLİ"),    QStringLiteral("ŞUBE : Ankara"),
                               QStringLiteral("Salatalık 5 ADET"), QStringLiteral("Domates 2,5 KG")};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();

    // Positions in points from the page's left edge: the header items, the
    // group label, the product column and the right-aligned quantities.
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Captures the left edge, the right edge and the word itself; the vertical positions are
    // matched but not kept.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::map<QString, std::pair<double, double>> at;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        // A word that occurs twice, such as ŞUBE, keeps its last position. A word that was not
        // found reads as 0 further down, because operator[] creates it, and then fails its
        // position check.
        at[m.captured(3)] = {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    // Millimetres to PDF points, 72 to the inch of 25.4 mm. The left margin of 6.35 mm becomes 18
    // points.
    auto pt = [](double mm) { return mm * 72 / 25.4; };
    const double tolerance = 1.5;
    EXPECT_NEAR(at[QStringLiteral("Tarih")].first, pt(6.35 + 165.365), tolerance);
    EXPECT_NEAR(at[QStringLiteral("05.03.2026")].first, pt(6.35 + 175.948), tolerance);
    EXPECT_NEAR(at[QStringLiteral("ŞUBE")].first, pt(6.35), tolerance);
    EXPECT_NEAR(at[QStringLiteral("İzmir")].first, pt(6.35 + 17.198), tolerance);
    EXPECT_NEAR(at[QStringLiteral("Domates")].first, pt(6.35 + 7.408), tolerance);
    EXPECT_NEAR(at[QStringLiteral("KG")].first, pt(6.35 + 111.919), tolerance);
    // Quantities are compared by their right edge, since their widths differ. All three must end
    // at 6.35 + 88.9 + 22.49 = 117.74 mm, about 333.7 points.
    for (const char* q : {"2,5", "5", "12"})
        EXPECT_NEAR(at[QString::fromLatin1(q)].second, pt(6.35 + 88.9 + 22.49), tolerance) << q;

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Velmora\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();

    // The font is embedded; the logo is there at its own pixel size.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // The first two lines of pdffonts are the column titles and a rule of dashes. Without the
    // check that rows remain, an empty list would pass the loop unnoticed.
    const QStringList fontRows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontRows.isEmpty()) << fonts.toStdString();
    for (const QString& row : fontRows) {
        EXPECT_TRUE(row.contains(QStringLiteral("LiberationSans"))) << row.toStdString();
        // The three yes/no columns are embedded, subset and Unicode map, followed by the two
        // numbers of the object ID. Only the first has to be yes.
        EXPECT_TRUE(
            row.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            << "not embedded: " << row.toStdString();
    }
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\bimage\\s+310\\s+238\\b"))))
        << images.toStdString();
}

TEST(MailReportPdf, LongOrderSpansPagesWithEveryLineOnce)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("120.pdf"));
    const QList<int> sizes{50, 10, 35, 25};
    const auto rows = groups(sizes);
    ASSERT_EQ(rows.size(), 120);
    // No date is given here, so the report must print the current day, which is what each page is
    // checked for.
    renderMailReport(rows, pdf);

    const auto pages = layoutMailReport(rows);
    ASSERT_GE(pages.size(), 3);
    const QString today = dateText(QDate::currentDate());
    std::map<QString, int> seen;
    // pdftotext counts pages from 1 and the layout from 0, hence pages[p - 1] below.
    for (int p = 1; p <= pages.size(); ++p) {
        const QStringList lines = textLines(pdfText(pdf, p));
        ASSERT_FALSE(lines.isEmpty()) << "page " << p;
        EXPECT_EQ(lines.first(), QStringLiteral("Tarih ") + today) << "page " << p;
        // The first two words, such as "Ürün 0-7", form the key, leaving out quantity and unit.
        // With 120 keys each seen once, no line is missing or printed twice, even across a page
        // break.
        for (const QString& l : lines) {
            if (l.startsWith(QStringLiteral("Ürün ")))
                ++seen[l.section(QLatin1Char(' '), 0, 1)];
        }
        // Every line is on the page the layout puts it.
        for (const auto& band : pages[p - 1]) {
            if (band.kind == MailReportBand::Kind::Detail) {
                EXPECT_TRUE(lines.contains(rows[band.row].urun + QStringLiteral(" 1 ADET")))
                    << rows[band.row].urun.toStdString() << " not on page " << p;
            }
        }
    }
    EXPECT_EQ(seen.size(), 120u);
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name.toStdString();
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))));
}

// A regular file stands where the path needs a directory, so creating the PDF fails whatever
// rights the test runs with. Taking away write permission would not stop an administrator account.
TEST(MailReportPdf, UnwritableFileRaises)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(renderMailReport(groups({2}), dir.filePath(QStringLiteral("file/731.pdf"))), MailReportError);
}

namespace {

// Where the totals go: under the last line when they fit, else on a page of their own.
TEST(MailReportLayout, TotalsFollowTheLastLineOrStartAPage)
{
    struct Case {
        const char* name;
        QList<int> groups;
        // Number of different units, which is the number of total lines to place under the block's
        // heading.
        int units;
        bool ownPage;
    };
    // One page takes 38 lines under a single header. After 30 lines there is room for about 8
    // more, too little for 12 totals, so the block moves as a whole instead of being split.
    const Case cases[] = {
        {"roomLeft", {3}, 2, false},
        {"fullPage", {38}, 2, true},
        {"manyUnits", {30}, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = layoutMailReport(groups(c.groups));
        const TotalsPlace at = placeTotals(pages, c.units);
        // Page indexes start at 0, so an index equal to pages.size() means a new page after the
        // last one laid out.
        EXPECT_EQ(at.page, c.ownPage ? pages.size() : pages.size() - 1);
        const double height = mailreport::groupHeaderHeight + c.units * mailreport::detailHeight;
        EXPECT_LE(at.top + height, mailreport::bodyHeight + 1e-9);
        if (c.ownPage) {
            EXPECT_EQ(at.top, 0);
        } else {
            // The last band of a page is a detail line, as the layout test requires, so adding
            // detailHeight to its top gives the lower edge the totals must not cross.
            const auto& last = pages.last().last();
            EXPECT_GE(at.top, last.top + mailreport::detailHeight - 1e-9);
        }
    }
}

// The order list as a supplier forwards, prints or files it: every page says
// whose list it is, the day, the run's reference and the page of how many;
// the totals per unit close the last page; sender and contact on each page.
TEST(MailReportPdf, StandsAloneOnEveryPage)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("4711.pdf"));
    QVector<MailReportRow> rows;
    // Forty times 0.1 has to print as "4". Since 0.1 has no exact binary form and the quantity
    // text shows rounding residue, this row set catches a total made by plain adding of doubles.
    for (int i = 0; i < 40; ++i)
        rows.append({QStringLiteral("Şişli"), QStringLiteral("Ürün A%1").arg(i, 2, 10, QLatin1Char('0')), 0.1,
                     QStringLiteral("KG")});
    for (int i = 0; i < 45; ++i)
        rows.append({QStringLiteral("Merkez"), QStringLiteral("Ürün B%1").arg(i, 2, 10, QLatin1Char('0')), 2,
                     QStringLiteral("ADET")});
    // This name does not start with "Ürün", so it is not counted among the 40 + 45 = 85 details.
    // It also puts a third unit at the very end, which makes the line above the totals known.
    rows.append({QStringLiteral("Merkez"), QStringLiteral("Süt"), 12.5, QStringLiteral("LİTRE")});
    MailPageInfo page;
    page.supplier = QStringLiteral("ANADOLU GIDA A.Ş.");
    // The order day differs from the 17 December passed as the report's date, so printing one in
    // place of the other is noticed.
    page.day = QDate(2026, 12, 15);
    page.reference = QStringLiteral("3F2A91C0");
    page.sender = QStringLiteral("Velmora");
    page.contact = QStringLiteral("siparis@velmora.test");
    renderMailReport(rows, pdf, QDate(2026, 12, 17), page);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // Must stop the test on failure, because the loop below asks for exactly three pages.
    ASSERT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Sipariş listesi - ANADOLU GIDA A.Ş. - 15.12.2026")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Velmora\\n")))) << info.toStdString();

    int details = 0;
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QStringList lines = textLines(pdfText(pdf, p));
        const QString all = lines.join(QLatin1Char('\n'));
        for (const QString& part :
             QStringList{QStringLiteral("Sayfa %1 / 3").arg(p), QStringLiteral("Tedarikçi: ANADOLU GIDA A.Ş."),
                         QStringLiteral("Sipariş günü: 15.12.2026"), QStringLiteral("Gönderim no: 3F2A91C0"),
                         QStringLiteral("Gönderen: Velmora"), QStringLiteral("İletişim: siparis@velmora.test"),
                         QStringLiteral("Tarih 17.12.2026")})
            EXPECT_TRUE(all.contains(part)) << part.toStdString() << "\n" << all.toStdString();
        for (const QString& l : lines)
            details += l.startsWith(QStringLiteral("Ürün ")) ? 1 : 0;
        // The totals once, at the end of the last page, under the last line.
        EXPECT_EQ(all.contains(QStringLiteral("TOPLAM (birime göre)")), p == 3) << all.toStdString();
        if (p == 3) {
            const qsizetype totals = lines.indexOf(QStringLiteral("TOPLAM (birime göre)"));
            ASSERT_GT(totals, 0);
            // Everything after the heading is compared, so nothing may follow the totals in the
            // extracted text, sender and contact lines included. The units do not come in order of
            // first appearance: the KG rows lead the order, yet ADET is totalled first.
            EXPECT_EQ(lines.mid(totals + 1),
                      (QStringList{QStringLiteral("Toplam 90 ADET"), QStringLiteral("Toplam 4 KG"),
                                   QStringLiteral("Toplam 12,5 LİTRE")}));
            EXPECT_EQ(lines.at(totals - 1), QStringLiteral("Süt 12,5 LİTRE"));
        }
    }
    EXPECT_EQ(details, 85);

    // A sound file by a second reader's strict check, where that reader is installed.
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // A machine without qpdf still passes; the note on standard error shows that this check was
    // skipped.
    if (qpdf.isEmpty()) {
        std::cerr << "qpdf is not installed: its check of the file was not made\n";
    } else {
        const QString check = run(qpdf, {QStringLiteral("--check"), pdf});
        EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
    }
}

// The order lists of one process never share a name: a decimal number, as the
// attachment and its Content-ID have always carried it.
TEST(MailReportPdf, NewFileNamesAreDecimalAndTaken)
{
    QTemporaryDir dir;
    QSet<QString> names;
    // Accepts 0 or a number of up to seven digits without leading zeros, so "42.pdf" matches and
    // "042.pdf" does not.
    static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]{0,6})\\.pdf$"));
    for (int i = 0; i < 200; ++i) {
        const QString path = NewMailPdfPath(dir.path());
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(decimal.match(name).hasMatch()) << name.toStdString();
        // The file has to exist as soon as its name is handed out, which keeps the name occupied
        // before any report is written to it.
        EXPECT_TRUE(QFileInfo::exists(path));
        names.insert(name);
    }
    // A set drops duplicates, so 200 entries after 200 calls mean that no name came twice.
    EXPECT_EQ(names.size(), 200);
    // The folder "yok" was never created: the call must raise instead of making the folder or
    // returning a path that cannot be written.
    EXPECT_THROW(NewMailPdfPath(dir.filePath(QStringLiteral("yok"))), MailReportError);
}

} // namespace
