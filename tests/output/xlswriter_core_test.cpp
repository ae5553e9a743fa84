/*
 * Builds .xls workbooks in memory, writes them to a temporary folder and checks what independent
 * readers make of them. Most checks go through the fixture: roundTrip() saves the workbook, has
 * xlrd turn it into JSON and keeps the rows, which the cell helpers then look into, so it has to
 * run before them. One test hands the file to LibreOffice instead, and the plain tests check the
 * cell limits and day numbers without a file.
 */
#include "output/XlsWriter.h"

#include "OutputReaders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using vt::output::XlsWriter;

namespace {

class XlsWriterTest : public ::testing::Test {
protected:
    // Writes the workbook and reads it back with xlrd; xlrd must have nothing to warn about.
    QJsonObject roundTrip(const XlsWriter& writer, const QString& name = QStringLiteral("kitap.xls"))
    {
        // The file name is the same by default, so a second call in one test overwrites the first
        // workbook.
        path = QDir(tmp.path()).filePath(name);
        EXPECT_TRUE(vt::test::writeAll(path, writer.toXls()));
        const QJsonObject book = vt::test::readXls(path);
        EXPECT_EQ(book.value(QStringLiteral("log")).toString().toStdString(), "");
        EXPECT_EQ(book.value(QStringLiteral("sheets")).toInt(), 1);
        // The rows are replaced on each call; cell(), type() and value() see the last workbook
        // read.
        rows = book.value(QStringLiteral("rows")).toArray();
        return book;
    }
    // Row and column count from 0 and must lie inside what was read back.
    QJsonObject cell(int row, int column) const { return rows[row].toArray()[column].toObject(); }
    int type(int row, int column) const { return cell(row, column).value(QStringLiteral("type")).toInt(); }
    QJsonValue value(int row, int column) const { return cell(row, column).value(QStringLiteral("value")); }

    QTemporaryDir tmp;
    QString path;
    QJsonArray rows;
};

// The cell type numbers xlrd reports. A date is stored in the file as a plain number, and xlrd
// calls it a date because of its number format.
constexpr int xlEmpty = 0, xlText = 1, xlNumber = 2, xlDate = 3, xlBoolean = 4, xlError = 5;

TEST_F(XlsWriterTest, CellsKeepTheirValuesAndTypes)
{
    const QString turkish = QStringLiteral("ĞÜŞİÖÇ ğüşıöç – “Sipariş” €");
    const QString long300 = QString(300, QChar(0x015F)); // beyond what a plain label cell holds
    XlsWriter xls(QStringLiteral("Sipariş"));
    // One row of input and expectation. Which of text, number and date counts depends on kind; a
    // boolean takes number, where anything but 0 is true.
    struct Row {
        int kind; // 0 text, 1 number, 2 two decimals, 3 date, 4 boolean
        QString text;
        double number;
        QDateTime date;
        int expectedType;
    };
    // The position in the table is the sheet row, and checks below rely on it: row 1 gets the
    // invalid date beside it and row 6 must stay the two-decimals one. The repeated text has to
    // come back in both cells, and NaN, which a number cell cannot show, must arrive as an error
    // cell.
    const Row table[] = {
        {0, turkish, 0, {}, xlText},
        {0, long300, 0, {}, xlText},
        {0, QStringLiteral("tekrar"), 0, {}, xlText},
        {0, QStringLiteral("tekrar"), 0, {}, xlText},
        {1, {}, 42, {}, xlNumber},
        {1, {}, -0.125, {}, xlNumber},
        {2, {}, 1234567.891, {}, xlNumber},
        {3, {}, 0, QDateTime(QDate(2026, 12, 14), QTime(16, 45, 30)), xlDate},
        {3, {}, 0, QDateTime(QDate(2000, 2, 29), QTime(0, 0)), xlDate},
        {4, {}, 1, {}, xlBoolean},
        {4, {}, 0, {}, xlBoolean},
        {1, {}, std::numeric_limits<double>::quiet_NaN(), {}, xlError},
    };
    int r = 0;
    for (const Row& row : table) {
        switch (row.kind) {
        case 0:
            xls.setText(r, 1, row.text);
            break;
        case 1:
            xls.setNumber(r, 1, row.number);
            break;
        case 2:
            xls.setNumber(r, 1, row.number, XlsWriter::NumberFormat::TwoDecimals);
            break;
        case 3:
            xls.setDate(r, 1, row.date);
            break;
        case 4:
            xls.setBoolean(r, 1, row.number != 0);
            break;
        }
        ++r;
    }
    // Column 0 is filled after column 1 of the same row, so cells need not arrive in column order.
    xls.setText(0, 0, QStringLiteral("başlık"), true);
    xls.setDate(1, 0, QDateTime()); // an invalid date leaves the cell empty

    const QJsonObject book = roundTrip(xls);
    EXPECT_EQ(book.value(QStringLiteral("name")).toString().toStdString(), "Sipariş");
    // Date mode 0 is the 1900 day count, the one excelDate() is checked against further down.
    EXPECT_EQ(book.value(QStringLiteral("datemode")).toInt(), 0);
    // The loop indexes the table by sheet row, so a differing row count has to stop the test here.
    ASSERT_EQ(rows.size(), int(std::size(table)));
    EXPECT_EQ(value(0, 0).toString().toStdString(), "başlık");
    EXPECT_EQ(type(1, 0), xlEmpty);
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(type(i, 1), row.expectedType) << "row " << i;
        switch (row.kind) {
        case 0:
            EXPECT_EQ(value(i, 1).toString().toStdString(), row.text.toStdString()) << "row " << i;
            break;
        case 1:
        case 2:
            // NaN equals nothing, itself included; for that row the error type checked above is
            // enough.
            if (std::isfinite(row.number)) {
                EXPECT_DOUBLE_EQ(value(i, 1).toDouble(), row.number) << "row " << i;
            }
            break;
        case 3: {
            const QJsonArray parts = cell(i, 1).value(QStringLiteral("date")).toArray();
            ASSERT_EQ(parts.size(), 6);
            const QDateTime read(QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()),
                                 QTime(parts[3].toInt(), parts[4].toInt(), parts[5].toInt()));
            // The time is compared too: 16:45:30 must survive although the cell's format shows
            // only the day.
            EXPECT_EQ(read, row.date) << "row " << i;
            EXPECT_EQ(cell(i, 1).value(QStringLiteral("format")).toString().toStdString(), "DD.MM.YYYY");
            break;
        }
        case 4:
            EXPECT_EQ(value(i, 1).toInt(), int(row.number)) << "row " << i;
            break;
        }
    }
    // Two decimals are a matter of display: the value 1234567.891 was compared in full above, and
    // only the format shortens it.
    EXPECT_EQ(cell(6, 1).value(QStringLiteral("format")).toString().toStdString(), "#,##0.00");
}

// Thousands of strings and one very long one make the string table run over
// many continuation records and the file over several allocation sectors.
TEST_F(XlsWriterTest, LargeStringTableSurvives)
{
    XlsWriter xls;
    const int count = 4000;
    for (int i = 0; i < count; ++i)
        xls.setText(i, 0, QStringLiteral("Ürün çeşidi %1 ğ").arg(i));
    QString longText;
    // Stops soon after 20000 characters, which is below the cell limit of 32767, so this text must
    // come back whole.
    for (int i = 0; longText.size() < 20000; ++i)
        longText += QStringLiteral("Şırnak-%1 ").arg(i);
    xls.setText(0, 1, longText);
    xls.setText(1, 1, QString(40000, QLatin1Char('x'))); // cut to the cell limit
    for (int i = 0; i < count; ++i)
        xls.setNumber(i, 2, i * 0.5);

    const QByteArray file = xls.toXls();
    // An allocation sector of 512 bytes holds 128 four-byte entries, each standing for one
    // 512-byte sector, so one covers 65536 bytes of file.
    EXPECT_GT(file.size(), 128 * 512) << "more than one allocation sector's worth";
    roundTrip(xls);
    ASSERT_EQ(rows.size(), count);
    // Every 97th row is sampled. The last one hit is 3977, so the final row is checked separately
    // after the loop.
    for (int i = 0; i < count; i += 97) {
        EXPECT_EQ(value(i, 0).toString(), QStringLiteral("Ürün çeşidi %1 ğ").arg(i));
        EXPECT_DOUBLE_EQ(value(i, 2).toDouble(), i * 0.5);
    }
    EXPECT_EQ(value(count - 1, 0).toString(), QStringLiteral("Ürün çeşidi %1 ğ").arg(count - 1));
    EXPECT_EQ(value(0, 1).toString(), longText);
    EXPECT_EQ(value(1, 1).toString().size(), 32767);
}

TEST_F(XlsWriterTest, EmptyWorkbookAndSheetNames)
{
    // Characters a sheet name may not hold are dropped, not replaced: the colon and the slash
    // vanish and "12/2026" closes up to "122026". A name with nothing left becomes "Sayfa1". The
    // long one is cut to 31 characters, and the space at position 31 stays.
    const struct {
        const char* given;
        const char* stored;
    } names[] = {{"Sipariş: 12/2026", "Sipariş 122026"},
                 {"[]", "Sayfa1"},
                 {"Çok uzun bir sayfa adı ki otuz bir harfi aşar", "Çok uzun bir sayfa adı ki otuz "}};
    for (const auto& n : names) {
        XlsWriter xls(QString::fromUtf8(n.given));
        const QJsonObject book = roundTrip(xls);
        EXPECT_EQ(book.value(QStringLiteral("name")).toString().toStdString(), n.stored);
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST(XlsWriter, CellsOutsideTheSheetAreRefused)
{
    // The limits are counts, so the index equal to the limit is the first one refused and limit -
    // 1 the last accepted.
    XlsWriter xls;
    EXPECT_THROW(xls.setText(XlsWriter::maxRows, 0, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(xls.setNumber(0, XlsWriter::maxColumns, 1), std::out_of_range);
    EXPECT_THROW(xls.setBoolean(-1, 0, true), std::out_of_range);
    EXPECT_NO_THROW(xls.setText(XlsWriter::maxRows - 1, XlsWriter::maxColumns - 1, QStringLiteral("son")));
}

TEST(XlsWriter, ExcelDayNumbers)
{
    // Excel counts a 29 February 1900 that never was: 28 February is day 59, the phantom day 60
    // and 1 March 61. The time of day is the fraction, so noon adds 0.5.
    EXPECT_DOUBLE_EQ(XlsWriter::excelDate(QDateTime(QDate(1900, 3, 1), QTime(0, 0))), 61.0);
    EXPECT_DOUBLE_EQ(XlsWriter::excelDate(QDateTime(QDate(2026, 12, 14), QTime(12, 0))), 46370.5);
}

TEST_F(XlsWriterTest, LibreOfficeOpensTheWorkbook)
{
    const QString office = vt::test::findLibreOffice();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    XlsWriter xls(QStringLiteral("Sipariş"));
    xls.setText(0, 0, QStringLiteral("Ürün Adı"), true);
    xls.setText(0, 1, QStringLiteral("Miktar"), true);
    xls.setText(1, 0, QStringLiteral("Şeker ğüşıöç"));
    xls.setNumber(1, 1, 2.5);
    xls.setDate(1, 2, QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    const QDir dir(tmp.path());
    const QString file = dir.filePath(QStringLiteral("kitap.xls"));
    ASSERT_TRUE(vt::test::writeAll(file, xls.toXls()));
    // A profile of its own keeps the run apart from an office already open under the user's
    // profile, which could otherwise take over the call.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    // The filter options ask for a comma (44) between fields, a double quote (34) around texts and
    // UTF-8 (76), which is how the result is decoded below.
    const auto r = vt::test::runProgram(office,
                                        {QStringLiteral("-env:UserInstallation=") + profile,
                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                         QStringLiteral("--outdir"), dir.path(), file},
                                        180000);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    const QString csv = QString::fromUtf8(vt::test::readAll(dir.filePath(QStringLiteral("kitap.csv"))));
    EXPECT_TRUE(csv.contains(QStringLiteral("Ürün Adı,Miktar"))) << csv.toStdString();
    // The decimal sign follows the machine's locale. With a decimal comma the number is quoted,
    // since the comma also parts the fields. The date's text depends on the locale too and is left
    // unchecked.
    EXPECT_TRUE(csv.contains(QStringLiteral("Şeker ğüşıöç,2.5,"))
                || csv.contains(QStringLiteral("Şeker ğüşıöç,\"2,5\",")))
        << csv.toStdString();
}

} // namespace
