// The output layer's own rules: the quantity texts side by side, millimetres on
// an A4 page, and the PDF document information read back with poppler's tools.
#include "output/Fonts.h"
#include "output/Page.h"
#include "output/PdfDocument.h"
#include "output/QuantityText.h"

#include "OutputReaders.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt::output;

namespace {

TEST(QuantityTexts, EachPlaceKeepsItsOwnRule)
{
    // Each value goes through all three texts. 0.125 is an exact tie in binary, so "0,13" shows
    // the sheet rounding ties away from zero, where rounding to even would give "0,12". 0.1 + 0.2
    // tells the supplier text, which keeps the full digits of the double, from the run summary,
    // which gives 0,3. -0.001 becomes a plain zero on the sheet, without a minus sign.
    const struct {
        double value;
        const char* sheet;
        const char* supplier;
        const char* runSummary;
    } rows[] = {
        {0, "0,00", "0", "0"},
        {12, "12,00", "12", "12"},
        {2.5, "2,50", "2,5", "2,5"},
        {0.125, "0,13", "0,125", "0,125"},
        {1234.5, "1.234,50", "1234,5", "1.234,5"},
        {1234567.891, "1.234.567,89", "1234567,891", "1.234.567,891"},
        {0.1 + 0.2, "0,30", "0,30000000000000004", "0,3"},
        {-3.25, "-3,25", "-3,25", "-3,25"},
        {-0.001, "0,00", "-0,001", "-0,001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(SheetQuantityText(row.value), QString::fromUtf8(row.sheet));
        EXPECT_EQ(SupplierQuantityText(row.value), QString::fromUtf8(row.supplier));
        EXPECT_EQ(RunSummaryQuantityText(row.value), QString::fromUtf8(row.runSummary));
    }
}

TEST(PageGeometry, A4InsideTheMarginInEitherOrientation)
{
    // A4 as a PDF measures it, 595 x 842 points, less the margin on each side.
    const double across = 595 * 25.4 / 72 - 2 * pageMargin;
    // Whole points make the paper about 209.90 x 297.04 mm. With a nominal 210 mm the width would
    // be off by 0.097 mm, more than the 0.042 mm the checks below allow.
    const double down = 842 * 25.4 / 72 - 2 * pageMargin;
    const struct {
        QPageLayout::Orientation orientation;
        double width, height;
    } rows[] = {
        {QPageLayout::Portrait, across, down},
        {QPageLayout::Landscape, down, across},
    };
    for (const auto& row : rows) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        // The layout is set before the painter starts, because a page already being painted does
        // not take on a new one.
        SetUpA4Page(writer, row.orientation);
        MmPainter mm(writer);
        ASSERT_TRUE(mm.isActive());
        // Whole device units: within one unit, 1/600 of an inch.
        EXPECT_NEAR(mm.areaWidth(), row.width, 25.4 / 600) << row.orientation;
        EXPECT_NEAR(mm.areaHeight(), row.height, 25.4 / 600) << row.orientation;
        EXPECT_TRUE(mm.end());
    }
}

TEST(PageGeometry, MillimetresToDeviceUnits)
{
    // Units are mm / 25.4 * dpi, so 12.7 mm at 600 dpi gives 300. The 72 dpi row shows that
    // nothing is rounded to whole units: 210 mm stays 595.2755.
    const struct {
        int dpi;
        QRectF mm;
        QRectF units;
    } rows[] = {
        {600, {0, 0, 25.4, 25.4}, {0, 0, 600, 600}},
        {600, {12.7, 2.54, 6.35, 0}, {300, 60, 150, 0}},
        {300, {25.4, 50.8, 1.27, 254}, {300, 600, 15, 3000}},
        {72, {6.35, 0, 210, 297}, {18, 0, 595.2755905511812, 841.8897637795276}},
    };
    for (const auto& row : rows) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(row.dpi);
        const MmPainter mm(writer);
        const QRectF got = mm.rect(row.mm);
        EXPECT_NEAR(got.x(), row.units.x(), 1e-9) << row.dpi;
        EXPECT_NEAR(got.y(), row.units.y(), 1e-9) << row.dpi;
        EXPECT_NEAR(got.width(), row.units.width(), 1e-9) << row.dpi;
        EXPECT_NEAR(got.height(), row.units.height(), 1e-9) << row.dpi;
    }
}

TEST(PdfDocumentInfo, TitleCreatorAndAuthorReadBack)
{
    // The callback draws and its result tells whether that worked. It ends the painter itself, so
    // that a failure on ending counts too.
    const QByteArray pdf = PdfDocument(QStringLiteral("Sipariş Fişi 12"), [](QPdfWriter& writer) {
        SetUpA4Page(writer);
        MmPainter mm(writer);
        mm.text(PageFont(12), QRectF(10, 10, 50, 6), QStringLiteral("Çilek"));
        return mm.isActive() && mm.end();
    });
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const QByteArray signedPdf = WithPdfAuthor(pdf, QStringLiteral("Velmora Şube"));
    // The author is added behind the bytes already there, which stay as they were.
    ASSERT_TRUE(signedPdf.startsWith(pdf));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("belge.pdf"));
    ASSERT_TRUE(vt::test::writeAll(file, signedPdf));
    const vt::test::ProcessResult info = vt::test::runProgram(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.ok) << info.err.toStdString();
    const QString text = QString::fromUtf8(info.out);
    // pdfinfo pads its labels, hence the \s+, and the closing \n keeps a longer value from
    // matching. The creator is not passed in by the test; the output code supplies it.
    for (const char* line : {"Title:\\s+Sipariş Fişi 12\\n", "Creator:\\s+Velmora Tedarik\\n",
                             "Author:\\s+Velmora Şube\\n", "Pages:\\s+1\\n"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(line)))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(vt::test::pdfText(file).contains(QStringLiteral("Çilek")));
}

TEST(PdfDocumentInfo, FailuresGiveNoDocument)
{
    // A callback that returns false gives empty bytes instead of a partial file, and bytes that
    // are no PDF get no author, so isEmpty() is the sign of failure in both.
    EXPECT_TRUE(PdfDocument(QString(), [](QPdfWriter&) { return false; }).isEmpty());
    EXPECT_TRUE(WithPdfAuthor(QByteArrayLiteral("düz metin, PDF değil"), QStringLiteral("Velmora")).isEmpty());
}

} // namespace
