#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>
#include <utility>

namespace vt::output {

// A small writer of one-sheet Excel 97-2003 workbooks (.xls): a BIFF8 workbook
// stream in a compound (OLE2) file. Texts are stored as UTF-16, numbers as
// numbers, dates as day numbers (1900 date system) with a date format.
class XlsWriter {
public:
    enum class NumberFormat { General, TwoDecimals };

    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    // `sheetName` loses characters Excel refuses and is cut to 31 characters.
    explicit XlsWriter(const QString& sheetName = QStringLiteral("Sayfa1"));

    // Cells; a cell written twice keeps the last value. Raise std::out_of_range
    // outside the sheet's 65536 rows and 256 columns.
    void setText(int row, int column, const QString& text, bool bold = false);
    void setNumber(int row, int column, double value, NumberFormat format = NumberFormat::General);
    void setDate(int row, int column, const QDateTime& value);
    void setBoolean(int row, int column, bool value);
    // Column width in characters of the default font.
    void setColumnWidth(int column, double characters);

    // The BIFF8 workbook stream alone.
    QByteArray workbookStream() const;
    // The whole .xls file.
    QByteArray toXls() const;

    // Day number of a date-time in the 1900 date system (1900-01-01 is 1).
    static double excelDate(const QDateTime& value);

private:
    enum class Kind { Text, Number, Date, Boolean };
    struct Cell {
        Kind kind = Kind::Text;
        QString text;
        double number = 0;
        bool bold = false;
        NumberFormat format = NumberFormat::General;
    };
    Cell& cell(int row, int column);

    QString m_sheetName;
    std::map<std::pair<int, int>, Cell> m_cells; // (row, column), row-major order
    std::map<int, double> m_widths;
};

// A compound file holding one stream (with the root entry), as Excel 97-2003
// files are. Streams shorter than 4096 bytes are padded to that size so that
// they live in regular sectors.
QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& stream);

} // namespace vt::output
