// The supplier order list: filling the mail table, page layout and the PDF
// read back with poppler's tools.
#include "db/DateText.h"
#include "db/MemTable.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"
#include "output/QuantityText.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace vt;
using namespace vt::dispatch;

namespace {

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

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.replace(spaces, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QVector<MailReportRow> groups(const QList<int>& sizes)
{
    QVector<MailReportRow> rows;
    for (int g = 0; g < sizes.size(); ++g)
        for (int i = 0; i < sizes[g]; ++i)
            rows.append({QStringLiteral("Şube %1").arg(g), QStringLiteral("Ürün %1-%2").arg(g).arg(i), 1,
                         QStringLiteral("ADET")});
    return rows;
}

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

TEST(MailReportLayout, KeepsFittingGroupsTogetherAndSplitsLongOnes)
{
    using Kind = MailReportBand::Kind;
    struct Case {
        QList<int> sizes;
        QList<int> headerPages; // page of each group's header
        int pageCount;
    };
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
        for (const auto& page : pages) {
            double bottom = 0;
            for (int i = 0; i < page.size(); ++i) {
                const auto& b = page[i];
                EXPECT_GE(b.top, bottom - 1e-9);
                bottom = b.top + (b.kind == Kind::Detail ? mailreport::detailHeight : mailreport::groupHeaderHeight);
                EXPECT_LE(bottom, mailreport::bodyHeight + 1e-9);
                if (b.kind == Kind::Detail) {
                    EXPECT_EQ(b.row, next++);
                } else {
                    // A header is never the last band of its page.
                    ASSERT_LT(i + 1, page.size());
                    EXPECT_EQ(page[i + 1].kind, Kind::Detail);
                    EXPECT_EQ(page[i + 1].row, b.row);
                }
            }
        }
        EXPECT_EQ(next, rows.size());

        int first = 0;
        for (int g = 0; g < c.sizes.size(); ++g) {
            EXPECT_EQ(pageOf(pages, Kind::GroupHeader, first), c.headerPages[g]) << "group " << g;
            const int last = first + c.sizes[g] - 1;
            if (c.sizes[g] <= 38) {
                EXPECT_EQ(pageOf(pages, Kind::Detail, last), c.headerPages[g]) << "group " << g << " split";
            }
            first = last + 1;
        }
    }
}

TEST(MailReportFormat, QuantitiesAndDateFollowTheTurkishLocale)
{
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
    renderMailReport(mailReportRows(dxMail), pdf, QDate(2026, 3, 5));

    const QStringList lines = textLines(pdfText(pdf));
    const QStringList expected{QStringLiteral("Tarih 05.03.2026"), QStringLiteral("ŞUBE : İzmir"),
                               QStringLiteral("Çilek 12 KOLİ"),    QStringLiteral("ŞUBE : Ankara"),
                               QStringLiteral("Salatalık 5 ADET"), QStringLiteral("Domates 2,5 KG")};
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('|')).toStdString();

    // Positions in points from the page's left edge: the header items, the
    // group label, the product column and the right-aligned quantities.
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::map<QString, std::pair<double, double>> at;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        at[m.captured(3)] = {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    auto pt = [](double mm) { return mm * 72 / 25.4; };
    const double tolerance = 1.5;
    EXPECT_NEAR(at[QStringLiteral("Tarih")].first, pt(6.35 + 165.365), tolerance);
    EXPECT_NEAR(at[QStringLiteral("05.03.2026")].first, pt(6.35 + 175.948), tolerance);
    EXPECT_NEAR(at[QStringLiteral("ŞUBE")].first, pt(6.35), tolerance);
    EXPECT_NEAR(at[QStringLiteral("İzmir")].first, pt(6.35 + 17.198), tolerance);
    EXPECT_NEAR(at[QStringLiteral("Domates")].first, pt(6.35 + 7.408), tolerance);
    EXPECT_NEAR(at[QStringLiteral("KG")].first, pt(6.35 + 111.919), tolerance);
    for (const char* q : {"2,5", "5", "12"})
        EXPECT_NEAR(at[QString::fromLatin1(q)].second, pt(6.35 + 88.9 + 22.49), tolerance) << q;

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Velmora\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();

    // The font is embedded; the logo is there at its own pixel size.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    const QStringList fontRows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontRows.isEmpty()) << fonts.toStdString();
    for (const QString& row : fontRows) {
        EXPECT_TRUE(row.contains(QStringLiteral("LiberationSans"))) << row.toStdString();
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
    renderMailReport(rows, pdf);

    const auto pages = layoutMailReport(rows);
    ASSERT_GE(pages.size(), 3);
    const QString today = dateText(QDate::currentDate());
    std::map<QString, int> seen;
    for (int p = 1; p <= pages.size(); ++p) {
        const QStringList lines = textLines(pdfText(pdf, p));
        ASSERT_FALSE(lines.isEmpty()) << "page " << p;
        EXPECT_EQ(lines.first(), QStringLiteral("Tarih ") + today) << "page " << p;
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

TEST(MailReportPdf, UnwritableFileRaises)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(renderMailReport(groups({2}), dir.filePath(QStringLiteral("file/731.pdf"))), MailReportError);
}
