/*
 * Runs the order sheet from stored rows to finished output and reads that output back. The fixture
 * stores one order in a temporary database; LoadOrderSheet turns it into a sheet, which is
 * rendered to PDF bytes, sent to a printer or saved as PDF or Excel. Printing and saving ask the
 * user through dialogs, so those tests queue the answers and expected error messages in
 * ScriptedPrompts before making the call. PDF results are compared as extracted text through one
 * shared check, for the rendered bytes as well as for printed and saved files.
 */
#include "orders/OrderSheet.h"
#include "orders/OrderSheetOutput.h"

#include "../output/OutputReaders.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt::orders;
using vt::test::ScriptedPrompts;
using vt::test::TempDatabase;

namespace {

// The filters the save dialogs are expected to offer, as label and pattern parted by a bar; the
// scripted dialogs are given the same text.
const QString pdfFilter = QStringLiteral("Adobe Pdf Dosyaları|*.pdf");
const QString xlsFilter = QStringLiteral("Excel Dosyaları|*.xls");

// An order of three departments whose lines are stored out of order.
class OrderSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines go in as SEBZE, ET, KURU GIDA, ET, KURU GIDA, SEBZE, so neither departments nor
        // product names are in order by storage. A sorted sheet therefore can't come from
        // insertion order.
        const int branch = db.addBranch(QStringLiteral("MERKEZ ŞUBE"));
        const int meat = db.addSupplier(QStringLiteral("Öz Et Gıda Ltd. Şti."));
        const int grocer = db.addSupplier(QStringLiteral("Çınar Toptan"));
        orderId = db.addOrder(branch, QStringLiteral("MERKEZ ŞUBE-AYŞE-7"), QStringLiteral("2026-12-14 16:45:00"),
                              QStringLiteral("AYŞE"));
        const int tomato =
            db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        const int mince = db.addProduct(QStringLiteral("Kıyma"), QStringLiteral("ET"), meat, QStringLiteral("KG"));
        const int rice =
            db.addProduct(QStringLiteral("Pirinç"), QStringLiteral("KURU GIDA"), grocer, QStringLiteral("ÇUVAL"));
        const int cubes =
            db.addProduct(QStringLiteral("Dana Kuşbaşı"), QStringLiteral("ET"), meat, QStringLiteral("KG"));
        // The product and its order line below both have -1 for the supplier. This covers the row
        // that must stay on the sheet with an empty supplier column.
        const int beans =
            db.addProduct(QStringLiteral("Barbunya"), QStringLiteral("KURU GIDA"), -1, QStringLiteral("KOLİ"));
        const int pepper =
            db.addProduct(QStringLiteral("Biber"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        db.addLine(orderId, tomato, 12, grocer);
        db.addLine(orderId, mince, 2.5, meat);
        db.addLine(orderId, rice, 1000, grocer);
        db.addLine(orderId, cubes, 4, meat);
        db.addLine(orderId, beans, 1234.5, -1);
        db.addLine(orderId, pepper, 0.25, grocer);
        // A line of another order stays off the sheet.
        const int other = db.addOrder(branch, QStringLiteral("BAŞKA-1"), QStringLiteral("2026-12-14 09:00:00"));
        // Uses a product that is also on the fixture order, so a query that failed to filter by
        // order would show a second Domates row with 99.
        db.addLine(other, tomato, 99, grocer);
    }

    // Goes through a file because the text reader takes a path; a second call in the same test
    // overwrites it. The write is checked with EXPECT since ASSERT can't be used in a function
    // that returns a value.
    QString pdfTextOf(const QByteArray& pdf)
    {
        const QString file = QDir(tmp.path()).filePath(QStringLiteral("sheet.pdf"));
        EXPECT_TRUE(vt::test::writeAll(file, pdf));
        return vt::test::pdfText(file);
    }

    // The lines of the text, trimmed, without empty ones.
    static QStringList textLines(const QString& text)
    {
        QStringList out;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty())
                out << t;
        }
        return out;
    }

    // Checks the rendered sheet of the fixture order.
    void expectFixtureSheet(const QString& text)
    {
        // A failed ASSERT in here leaves this helper, not the calling test, which then continues
        // with its next statement.
        const QStringList lines = textLines(text);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0].toStdString(), "MERKEZ ŞUBE");
        // Gaps between the columns come out of the text extraction as runs of spaces of varying
        // length, so the pattern accepts any amount. The time of day isn't printed: 16:45 is
        // stored, but the line must end after the date.
        static const QRegularExpression header(
            QStringLiteral("^Kaydeden :\\s+AYŞE\\s+Sipariş No :\\s+MERKEZ ŞUBE-AYŞE-7\\s+Tarih :\\s+14\\.12\\.2026$"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(header.match(lines[1]).hasMatch()) << lines[1].toStdString();

        // Collects the group bars in reading order. A department whose rows were split into two
        // groups would appear twice and fail the comparison.
        QStringList departments;
        static const QRegularExpression group(QStringLiteral("^Ürün Grubu :\\s+(.+)$"));
        for (const QString& line : lines) {
            const auto m = group.match(line);
            if (m.hasMatch())
                departments << m.captured(1);
        }
        EXPECT_EQ(departments,
                  (QStringList{QStringLiteral("ET"), QStringLiteral("KURU GIDA"), QStringLiteral("SEBZE")}));

        // Detail rows in department, then product-name order, with their columns.
        const QStringList expected = {
            QStringLiteral("Dana Kuşbaşı KG 4,00 Öz Et Gıda Ltd. Şti."),
            QStringLiteral("Kıyma KG 2,50 Öz Et Gıda Ltd. Şti."),
            QStringLiteral("Barbunya KOLİ 1.234,50"),
            QStringLiteral("Pirinç ÇUVAL 1.000,00 Çınar Toptan"),
            QStringLiteral("Biber KG 0,25 Çınar Toptan"),
            QStringLiteral("Domates KG 12,00 Çınar Toptan"),
        };
        // Whatever isn't a heading counts as a detail row, so an unexpected extra line fails the
        // comparison too. The "Ürün" prefix drops both group bars and column titles; a fixture
        // product whose name began with that word would be dropped as well.
        QStringList details;
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("Ürün")) || line == lines[0]
                || line.startsWith(QStringLiteral("Kaydeden")))
                continue;
            // Works on a copy because replace() changes the string in place. Runs of spaces shrink
            // to one; the Barbunya row simply ends after its quantity, as it has no supplier.
            details << QString(line).replace(spaces, QStringLiteral(" "));
        }
        EXPECT_EQ(details, expected);
        // Column titles under every group bar.
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Ürün Adı\\s+Birim\\s+Miktar\\s+Tedarikçi"))), 3);
    }

    // googletest builds a new fixture object for each test, so database and folder start fresh;
    // QTemporaryDir deletes its folder when destroyed.
    TempDatabase db;
    QTemporaryDir tmp;
    int orderId = 0;
};

TEST_F(OrderSheetTest, QueryGivesTheStoredOrderInDepartmentAndNameOrder)
{
    const OrderSheet sheet = LoadOrderSheet(db.connection(), orderId);
    EXPECT_EQ(sheet.branchName.toStdString(), "MERKEZ ŞUBE");
    EXPECT_EQ(sheet.savedBy.toStdString(), "AYŞE");
    EXPECT_EQ(sheet.orderNumber.toStdString(), "MERKEZ ŞUBE-AYŞE-7");
    // The sheet keeps the time of day as well; the Excel output writes it, while the PDF shows the
    // date alone.
    EXPECT_EQ(sheet.date, QDateTime(QDate(2026, 12, 14), QTime(16, 45)));
    QStringList names;
    for (const OrderSheetLine& line : sheet.lines)
        names << line.department + QLatin1Char('/') + line.productName;
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(),
              "ET/Dana Kuşbaşı,ET/Kıyma,KURU GIDA/Barbunya,KURU GIDA/Pirinç,SEBZE/Biber,SEBZE/Domates");
    // Index 2 is Barbunya, the first row of KURU GIDA after the two ET rows.
    EXPECT_TRUE(sheet.lines[2].supplier.isEmpty()) << "a line without supplier keeps its row";
}

TEST_F(OrderSheetTest, PdfReadsBackWithGroupsHeaderAndTurkishQuantities)
{
    const QByteArray pdf = OrderSheetPdf(LoadOrderSheet(db.connection(), orderId));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString text = pdfTextOf(pdf);
    // The extracted text has a form feed at the end of a page, so one form feed means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one page";
    expectFixtureSheet(text);
}

TEST_F(OrderSheetTest, PdfEmbedsItsFonts)
{
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("fonts.pdf"));
    ASSERT_TRUE(vt::test::writeAll(file, OrderSheetPdf(LoadOrderSheet(db.connection(), orderId))));
    // Depends on the pdffonts program being installed; the test fails here if it can't be run.
    const auto r = vt::test::runProgram(QStringLiteral("pdffonts"), {file});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    // The first two lines of the listing are the column titles and a rule of dashes, not fonts.
    const QStringList rows = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& row : rows) {
        EXPECT_TRUE(row.contains(QStringLiteral("Arial")) || row.contains(QStringLiteral("Liberation")))
            << row.toStdString();
        // Columns: name type encoding emb sub uni object ID
        const QStringList cols = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7);
        // Counted from the end, because a font type such as "CID TrueType" contains a space and
        // shifts the columns after it. The object ID is two numbers, so the last five fields are
        // emb, sub, uni and those two.
        EXPECT_EQ(cols[cols.size() - 5].toStdString(), "yes") << "embedded: " << row.toStdString();
    }
}

TEST_F(OrderSheetTest, LongOrderRunsOverPagesWithThePageHeaderOnEach)
{
    const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
    const int order = db.addOrder(branch, QStringLiteral("KADIKÖY-ALİ-1"), QStringLiteral("2026-12-15 08:00:00"),
                                  QStringLiteral("ALİ"));
    // With 40 rows to a page, the 80 rows of the first department fill two pages and the 15 of the
    // second start a third, which gives the minimum of three checked below.
    const int lineCount = 95;
    for (int i = 0; i < lineCount; ++i) {
        // Zero-padding makes name order equal to number order and keeps one name from being part
        // of another, as "Ürün 1" would be of "Ürün 10". Both matter to the count and position
        // checks at the end.
        const int product = db.addProduct(QStringLiteral("Ürün %1").arg(i, 3, 10, QLatin1Char('0')),
                                          i < 80 ? QStringLiteral("BAKKALİYE") : QStringLiteral("TEMİZLİK"));
        db.addLine(order, product, i + 1, -1);
    }
    const QString text = pdfTextOf(OrderSheetPdf(LoadOrderSheet(db.connection(), order)));
    // The form feed after the last page leaves an empty piece behind, which must not be checked as
    // a page.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 3);
    for (const QString& page : pages) {
        const QStringList lines = textLines(page);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0].toStdString(), "KADIKÖY");
        EXPECT_TRUE(lines[1].contains(QStringLiteral("KADIKÖY-ALİ-1"))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Ürün Grubu :")))
            << "group bar repeated: " << lines[2].toStdString();
    }
    // Starting at -1 lets the first name stand at position 0, yet still fails for a missing name,
    // since indexOf gives -1 for it. Rising positions prove that rows keep their order across page
    // breaks.
    int previous = -1;
    for (int i = 0; i < lineCount; ++i) {
        const QString name = QStringLiteral("Ürün %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(text.count(name), 1) << name.toStdString();
        const int at = int(text.indexOf(name));
        EXPECT_GT(at, previous) << name.toStdString();
        previous = at;
    }
}

TEST_F(OrderSheetTest, PrinterGetsTheSheet)
{
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("printed.pdf"));
    // Printing into a PDF file lets the printed result be read back without a real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ScriptedPrompts prompts;
    prompts.expectPrintDialog(true);
    PrintOrderSheet(nullptr, db.connection(), orderId, printer);
    ASSERT_TRUE(QFile::exists(file));
    // Read after the call from the same printer object. These are the page and margin that the
    // layout's 297 - 2 * 6.35 mm of usable height relies on.
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 6.35, 0.01);
    expectFixtureSheet(vt::test::pdfText(file));
}

TEST_F(OrderSheetTest, CancelledPrintDialogPrintsNothing)
{
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ScriptedPrompts prompts;
    // The output file name is already set on the printer, so a missing file shows that printing
    // never began.
    prompts.expectPrintDialog(false);
    PrintOrderSheet(nullptr, db.connection(), orderId, printer);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(OrderSheetTest, PrinterThatCannotStartIsReported)
{
    // The folder "yok" is never created, so the printer can't open its output. The print dialog is
    // still accepted first, and the error comes after it.
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("yok/printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ScriptedPrompts prompts;
    prompts.expectPrintDialog(true).expectError(QStringLiteral("Sipariş fişi yazıcıya gönderilemedi."));
    PrintOrderSheet(nullptr, db.connection(), orderId, printer);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(OrderSheetTest, NothingHappensForAnOrderNeverStored)
{
    ScriptedPrompts prompts; // any prompt fails the test
    // Both ids stand for an order without a stored row. All three actions must return before
    // opening a dialog, for the queue of scripted answers is empty.
    for (const int id : {-1, 0}) {
        PrintOrderSheet(nullptr, db.connection(), id);
        SaveOrderSheetPdf(nullptr, db.connection(), id);
        SaveOrderSheetExcel(nullptr, db.connection(), id);
    }
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(OrderSheetTest, PdfSavedUnderTheRuleReplacingAnOldFile)
{
    const QDir dir(tmp.path());
    ASSERT_TRUE(vt::test::writeAll(dir.filePath(QStringLiteral("siparis.pdf")), "old contents"));
    ScriptedPrompts prompts;
    // The first answer lacks the extension and must land on the existing siparis.pdf; the second
    // ends in upper-case ".PDF", which doesn't count as the extension, so ".pdf" is added to it.
    prompts.expectSaveFile(pdfFilter, dir.filePath(QStringLiteral("siparis")))
        .expectSaveFile(pdfFilter, dir.filePath(QStringLiteral("kopya.PDF")));
    SaveOrderSheetPdf(nullptr, db.connection(), orderId);
    SaveOrderSheetPdf(nullptr, db.connection(), orderId);
    // The full listing also shows that nothing else, such as a temporary file, stays behind.
    // Reading siparis.pdf afterwards proves the old contents are gone.
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("kopya.PDF.pdf"), QStringLiteral("siparis.pdf")}));
    expectFixtureSheet(vt::test::pdfText(dir.filePath(QStringLiteral("siparis.pdf"))));
}

TEST_F(OrderSheetTest, CancelledSaveDialogWritesNothing)
{
    ScriptedPrompts prompts;
    // An empty path is what a cancelled save dialog returns.
    prompts.expectSaveFile(pdfFilter, QString()).expectSaveFile(xlsFilter, QString());
    SaveOrderSheetPdf(nullptr, db.connection(), orderId);
    SaveOrderSheetExcel(nullptr, db.connection(), orderId);
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(OrderSheetTest, UnwritableFileIsReportedAndLeavesNoPartialFile)
{
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("arsiv.xls"))); // a folder where the file would go
    // Two different failures: here the parent folder doesn't exist, below the target name is
    // already taken by a folder.
    const QString missingFolder = dir.filePath(QStringLiteral("yok/siparis.pdf"));
    const QString folderTarget = dir.filePath(QStringLiteral("arsiv.xls"));
    const QString message =
        QStringLiteral("Dosya kaydedilemedi: %1\nKlasörün var olduğunu, dosyanın başka bir programda "
                       "açık olmadığını ve yazma izninizin bulunduğunu kontrol ediniz.");
    ScriptedPrompts prompts;
    // Prompts are expected in this order, a dialog and then its error for each save. The second
    // user choice is "arsiv", but the message must name "arsiv.xls", the path actually tried after
    // the extension was added.
    prompts.expectSaveFile(pdfFilter, missingFolder)
        .expectError(message.arg(QDir::toNativeSeparators(missingFolder)))
        .expectSaveFile(xlsFilter, dir.filePath(QStringLiteral("arsiv")))
        .expectError(message.arg(QDir::toNativeSeparators(folderTarget)));
    SaveOrderSheetPdf(nullptr, db.connection(), orderId);
    SaveOrderSheetExcel(nullptr, db.connection(), orderId);
    // Hidden entries are listed too, so a leftover dot-file would be noticed. The folder in the
    // way must survive, and stay empty.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("arsiv.xls")});
    EXPECT_TRUE(QDir(folderTarget).isEmpty());
}

TEST_F(OrderSheetTest, ExcelSavedAndReadBackByXlrd)
{
    const QDir dir(tmp.path());
    ScriptedPrompts prompts;
    prompts.expectSaveFile(xlsFilter, dir.filePath(QStringLiteral("sipariş")));
    SaveOrderSheetExcel(nullptr, db.connection(), orderId);
    const QString file = dir.filePath(QStringLiteral("sipariş.xls"));
    ASSERT_TRUE(QFile::exists(file));
    const QJsonObject book = vt::test::readXls(file);
    EXPECT_EQ(book.value(QStringLiteral("name")).toString().toStdString(), "Sipariş");
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    // One title row and the six lines of the order; the 99 of the other order would make it eight.
    ASSERT_EQ(rows.size(), 7);
    auto cell = [&rows](int r, int c) { return rows[r].toArray()[c].toObject(); };
    QStringList titles;
    for (const QJsonValue& v : rows[0].toArray())
        titles << v.toObject().value(QStringLiteral("value")).toString();
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
              "Şube|Kaydeden|Sipariş No|Tarih|Ürün Grubu|Ürün Adı|Birim|Miktar|Tedarikçi");

    // Same order as on the printed sheet: by department, then product name. A null supplier marks
    // the row whose last cell must be empty.
    const struct {
        const char* department;
        const char* product;
        const char* unit;
        double quantity;
        const char* supplier;
    } expected[] = {
        {"ET", "Dana Kuşbaşı", "KG", 4, "Öz Et Gıda Ltd. Şti."}, {"ET", "Kıyma", "KG", 2.5, "Öz Et Gıda Ltd. Şti."},
        {"KURU GIDA", "Barbunya", "KOLİ", 1234.5, nullptr},      {"KURU GIDA", "Pirinç", "ÇUVAL", 1000, "Çınar Toptan"},
        {"SEBZE", "Biber", "KG", 0.25, "Çınar Toptan"},          {"SEBZE", "Domates", "KG", 12, "Çınar Toptan"},
    };
    for (int i = 0; i < 6; ++i) {
        const int r = i + 1;
        const auto& e = expected[i];
        // Checks the cell type along with the value, using xlrd's codes: 0 empty, 1 text, 2
        // number, 3 date. A number stored as text would read the same but fail here.
        auto textAt = [&](int c) {
            EXPECT_EQ(cell(r, c).value(QStringLiteral("type")).toInt(), 1) << "row " << r << " column " << c;
            return cell(r, c).value(QStringLiteral("value")).toString().toStdString();
        };
        // Branch, user, order number and date repeat in each data row, unlike the PDF, which
        // prints them once in the page header.
        EXPECT_EQ(textAt(0), "MERKEZ ŞUBE");
        EXPECT_EQ(textAt(1), "AYŞE");
        EXPECT_EQ(textAt(2), "MERKEZ ŞUBE-AYŞE-7");
        EXPECT_EQ(cell(r, 3).value(QStringLiteral("type")).toInt(), 3) << "date cell";
        EXPECT_EQ(cell(r, 3).value(QStringLiteral("date")).toArray(), (QJsonArray{2026, 12, 14, 16, 45, 0}));
        EXPECT_EQ(textAt(4), e.department);
        EXPECT_EQ(textAt(5), e.product);
        EXPECT_EQ(textAt(6), e.unit);
        // The quantity stays a real number, so it can be summed in Excel; the two decimals come
        // from the cell format alone. That format is written with comma and dot whatever
        // separators Excel displays.
        EXPECT_EQ(cell(r, 7).value(QStringLiteral("type")).toInt(), 2) << "number cell";
        EXPECT_DOUBLE_EQ(cell(r, 7).value(QStringLiteral("value")).toDouble(), e.quantity);
        EXPECT_EQ(cell(r, 7).value(QStringLiteral("format")).toString().toStdString(), "#,##0.00");
        // Without a supplier the cell must be truly empty, not a text cell holding an empty
        // string.
        if (e.supplier)
            EXPECT_EQ(textAt(8), e.supplier);
        else
            EXPECT_EQ(cell(r, 8).value(QStringLiteral("type")).toInt(), 0) << "no supplier, empty cell";
    }
}

} // namespace
