/*
 * Collects the cells of one sheet in a map and turns them into an .xls file on request. The
 * setters only store values; workbookStream gathers the distinct texts, writes the BIFF8 records
 * and has the cells refer to those texts by index, and CompoundFileWithStream wraps the bytes in
 * sectors. Fonts, cell formats and texts are known by their position alone, so the order of the
 * records carries meaning.
 */
#include "output/XlsWriter.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vt::output {

namespace {

// Record bodies are limited to 8224 bytes; longer data goes on in CONTINUE records.
constexpr int maxRecordBody = 8224;
constexpr int maxTextLength = 32767;

constexpr quint16 rBof = 0x0809, rEof = 0x000A, rCodepage = 0x0042, rWindow1 = 0x003D, rDateMode = 0x0022,
                  rFont = 0x0031, rFormat = 0x041E, rXf = 0x00E0, rStyle = 0x0293, rBoundSheet = 0x0085, rSst = 0x00FC,
                  rContinue = 0x003C, rExtSst = 0x00FF, rDimensions = 0x0200, rColInfo = 0x007D, rWindow2 = 0x023E,
                  rLabelSst = 0x00FD, rNumber = 0x0203, rBoolErr = 0x0205;

// Cell formats (XF indexes) the writer's cells use; 0-14 are style formats, 15 the default cell.
constexpr quint16 xfGeneral = 15, xfDate = 16, xfTwoDecimals = 17, xfBold = 18;
// Excel numbers custom formats from 164 up; the FORMAT record in workbookStream binds this index
// to the date pattern.
constexpr quint16 dateFormatIndex = 164;
constexpr quint16 twoDecimalsFormatIndex = 4; // built-in "#,##0.00"

class Bytes {
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void f64(double v)
    {
        // Byte order is set on an integer holding the same bits; a pointer cast would be undefined
        // behaviour.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
    }
    void utf16(const QString& s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    void zeros(int n) { m_data.append(QByteArray(n, '\0')); }
    void bytes(const QByteArray& b) { m_data.append(b); }
    int size() const { return int(m_data.size()); }
    const QByteArray& data() const { return m_data; }
    void patchU32(int offset, quint32 v) { qToLittleEndian(v, m_data.data() + offset); }

private:
    QByteArray m_data;
};

// The caller keeps the body within maxRecordBody, which the assertion tests in debug builds only;
// sharedStrings splits its data for this.
void record(Bytes& out, quint16 type, const Bytes& body)
{
    Q_ASSERT(body.size() <= maxRecordBody);
    out.u16(type);
    out.u16(quint16(body.size()));
    out.bytes(body.data());
}

// XLUnicodeString with a two-byte length, always stored as UTF-16.
void unicodeString(Bytes& b, const QString& s)
{
    b.u16(quint16(s.size()));
    b.u8(0x01);
    b.utf16(s);
}

// ShortXLUnicodeString with a one-byte length.
void shortUnicodeString(Bytes& b, const QString& s)
{
    b.u8(quint8(s.size()));
    b.u8(0x01);
    b.utf16(s);
}

// Opens a substream, 0x0005 for the workbook globals and 0x0010 for the worksheet; each ends with
// its own EOF record.
void bof(Bytes& out, quint16 kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0);
    b.u32(0x00000006); // lowest version that may read the file: BIFF8
    record(out, rBof, b);
}

void font(Bytes& out, bool bold)
{
    Bytes b;
    b.u16(200); // 10 points in twips
    b.u16(0); // no italic, no strike-out
    b.u16(0x7FFF); // automatic colour
    b.u16(bold ? 700 : 400);
    b.u16(0); // no super/subscript
    b.u8(0); // no underline
    b.u8(2); // swiss family
    b.u8(0); // character set: the texts are UTF-16
    b.u8(0);
    shortUnicodeString(b, QStringLiteral("Arial"));
    record(out, rFont, b);
}

// In 0xFFF5 the upper twelve bits hold the parent and the low four mark a locked style; 0x0001 is
// a locked cell with parent 0.
void xf(Bytes& out, quint16 fontIndex, quint16 formatIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    // Locked; style records have no parent (0xFFF), cells inherit from style 0.
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20); // general horizontal, bottom vertical alignment
    b.u8(0); // no rotation
    b.u8(0); // no indent
    b.u8(style ? 0x00 : 0xFC); // cell records carry their own attributes
    b.u32(0); // no borders
    b.u32(0);
    b.u16(0x20C0); // pattern colours: system foreground and background
    record(out, rXf, b);
}

// Characters are dropped before the cut, so they do not count towards the 31: "A/B:2024" becomes
// "AB2024". A blank result falls back to "Sayfa1".
QString cleanSheetName(const QString& name)
{
    QString clean;
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            continue;
        clean += c;
    }
    clean = clean.left(31);
    if (clean.trimmed().isEmpty())
        clean = QStringLiteral("Sayfa1");
    return clean;
}

// The shared string table with its CONTINUE records, and the index to it.
void sharedStrings(Bytes& out, const QStringList& strings, quint32 references)
{
    // Start of a string, counted from the beginning of the stream and from the header of its own
    // record.
    struct Position {
        quint32 streamOffset;
        quint16 recordOffset;
    };
    QVector<Position> positions;
    positions.reserve(strings.size());

    Bytes body;
    body.u32(references);
    body.u32(quint32(strings.size()));
    bool first = true;
    auto flush = [&] {
        record(out, first ? rSst : rContinue, body);
        first = false;
        body = Bytes();
    };

    for (const QString& s : strings) {
        // A string's header and its first character never part.
        const int need = 3 + (s.isEmpty() ? 0 : 2);
        // With 8220 bytes in the body, the 3 of the header and 2 of a character would make 8225,
        // so a new record starts.
        if (body.size() + need > maxRecordBody)
            flush();
        // The 4 is the header record() will write ahead of this body: the first string has record
        // offset 4 + 8 = 12.
        positions.append({quint32(out.size() + 4 + body.size()), quint16(4 + body.size())});
        body.u16(quint16(s.size()));
        body.u8(0x01);
        qsizetype done = 0;
        while (done < s.size()) {
            // Whole characters that still fit; a single spare byte gives 0, so a character is
            // never split between records.
            const qsizetype room = (maxRecordBody - body.size()) / 2;
            if (room == 0) {
                flush();
                body.u8(0x01); // the string goes on as UTF-16
                continue;
            }
            const qsizetype take = std::min(room, s.size() - done);
            body.utf16(s.mid(done, take));
            done += take;
        }
    }
    // Also writes the SST record of a workbook without texts, holding just two zero counts.
    flush();

    // At least 8 strings share an index entry, more in large tables to stay within 128 entries:
    // 2000 strings give 2127 / 128 = 16 to an entry, so 125 entries.
    const int perBucket = std::max<int>(8, int((strings.size() + 127) / 128));
    Bytes index;
    index.u16(quint16(perBucket));
    for (qsizetype i = 0; i < positions.size(); i += perBucket) {
        index.u32(positions[i].streamOffset);
        index.u16(positions[i].recordOffset);
        index.u16(0);
    }
    record(out, rExtSst, index);
}

} // namespace

XlsWriter::XlsWriter(const QString& sheetName) : m_sheetName(cleanSheetName(sheetName))
{ }

XlsWriter::Cell& XlsWriter::cell(int row, int column)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw std::out_of_range("cell outside the sheet");
    return m_cells[{row, column}];
}

void XlsWriter::setText(int row, int column, const QString& text, bool bold)
{
    Cell& c = cell(row, column);
    // Starting from a fresh cell leaves no format, boldness or text of an earlier value behind.
    c = Cell();
    c.kind = Kind::Text;
    c.text = text.left(maxTextLength);
    c.bold = bold;
}

void XlsWriter::setNumber(int row, int column, double value, NumberFormat format)
{
    Cell& c = cell(row, column);
    c = Cell();
    c.kind = Kind::Number;
    c.number = value;
    c.format = format;
}

void XlsWriter::setDate(int row, int column, const QDateTime& value)
{
    if (!value.isValid()) {
        // An invalid date removes an earlier value and leaves the cell blank. cell() is called for
        // its range check, so a bad position throws here too.
        cell(row, column);
        m_cells.erase({row, column});
        return;
    }
    Cell& c = cell(row, column);
    c = Cell();
    c.kind = Kind::Date;
    c.number = excelDate(value);
}

void XlsWriter::setBoolean(int row, int column, bool value)
{
    Cell& c = cell(row, column);
    c = Cell();
    c.kind = Kind::Boolean;
    c.number = value ? 1 : 0;
}

void XlsWriter::setColumnWidth(int column, double characters)
{
    if (column < 0 || column >= maxColumns)
        throw std::out_of_range("column outside the sheet");
    m_widths[column] = characters;
}

double XlsWriter::excelDate(const QDateTime& value)
{
    // Whole days plus the time as a fraction of a day's 86,400,000 milliseconds, with no time zone
    // conversion: noon on 1 January 2024 gives 45292.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    return double(days) + double(value.time().msecsSinceStartOfDay()) / 86400000.0;
}

QByteArray XlsWriter::workbookStream() const
{
    // Shared strings in order of first use.
    QStringList strings;
    // Keeps each text once: cells with "kg", "kg" and "adet" give two strings and three
    // references.
    QHash<QString, quint32> stringIndex;
    quint32 references = 0;
    for (const auto& [key, c] : m_cells) {
        if (c.kind != Kind::Text)
            continue;
        ++references;
        if (!stringIndex.contains(c.text)) {
            stringIndex.insert(c.text, quint32(strings.size()));
            strings << c.text;
        }
    }

    Bytes out;
    bof(out, 0x0005);
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(out, rCodepage, b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x3A5C);
        b.u16(0x2A30);
        b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        b.u16(0); // active sheet
        b.u16(0); // first visible tab
        b.u16(1); // selected tabs
        b.u16(0x0258); // tab bar width ratio
        record(out, rWindow1, b);
    }
    {
        Bytes b;
        b.u16(0); // 1900 date system
        record(out, rDateMode, b);
    }
    // Font index 4 does not exist in BIFF, so five records give indexes 0-3 and 5.
    font(out, false);
    font(out, true);
    font(out, false);
    font(out, false);
    font(out, false);
    {
        Bytes b;
        b.u16(dateFormatIndex);
        unicodeString(b, QStringLiteral("DD.MM.YYYY"));
        record(out, rFormat, b);
    }
    // Cells refer to these records by position, so their number and order must match the xf
    // constants at the top.
    for (int i = 0; i < 15; ++i)
        xf(out, 0, 0, true);
    xf(out, 0, 0, false); // 15 general
    xf(out, 0, dateFormatIndex, false); // 16 date
    xf(out, 0, twoDecimalsFormatIndex, false); // 17 two decimals
    xf(out, 1, 0, false); // 18 bold text
    {
        Bytes b;
        b.u16(0x8000); // built-in style on XF 0
        b.u8(0); // "Normal"
        b.u8(0xFF);
        record(out, rStyle, b);
    }
    int sheetOffsetField = 0;
    {
        Bytes b;
        b.u32(0); // the sheet's stream offset, filled in below
        b.u8(0); // visible
        b.u8(0); // worksheet
        shortUnicodeString(b, m_sheetName);
        // The offset is the first field of the body, right after the 4 bytes of the record's
        // header.
        sheetOffsetField = out.size() + 4;
        record(out, rBoundSheet, b);
    }
    sharedStrings(out, strings, references);
    record(out, rEof, Bytes());

    // The sheet's BOF comes next, so the present size is its offset; nothing may be written in
    // between.
    out.patchU32(sheetOffsetField, quint32(out.size()));
    bof(out, 0x0010);
    for (const auto& [column, width] : m_widths) {
        Bytes b;
        b.u16(quint16(column));
        b.u16(quint16(column));
        // Widths are stored in 1/256 of a character: 12.5 gives 3200. The clamp keeps the product,
        // at most 65280, within 16 bits.
        b.u16(quint16(std::clamp(width, 0.0, 255.0) * 256));
        b.u16(xfGeneral);
        b.u16(0);
        b.u16(0);
        record(out, rColInfo, b);
    }
    {
        // The upper bounds are written one past the last cell: cells at (2, 5) and (7, 1) give
        // rows 2 and 8, columns 1 and 6. These starting values make an empty sheet all zeros.
        int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
        if (!m_cells.empty()) {
            firstRow = m_cells.begin()->first.first;
            lastRow = m_cells.rbegin()->first.first;
            firstColumn = maxColumns;
            for (const auto& [key, c] : m_cells) {
                firstColumn = std::min(firstColumn, key.second);
                lastColumn = std::max(lastColumn, key.second);
            }
        }
        Bytes b;
        b.u32(quint32(firstRow));
        b.u32(quint32(lastRow + 1));
        b.u16(quint16(firstColumn));
        b.u16(quint16(lastColumn + 1));
        b.u16(0);
        record(out, rDimensions, b);
    }
    for (const auto& [key, c] : m_cells) {
        Bytes b;
        b.u16(quint16(key.first));
        b.u16(quint16(key.second));
        switch (c.kind) {
        case Kind::Text:
            b.u16(c.bold ? xfBold : xfGeneral);
            b.u32(stringIndex.value(c.text));
            record(out, rLabelSst, b);
            break;
        case Kind::Number:
        case Kind::Date:
            // NaN and infinity cannot go into a NUMBER record, so the cell shows an error value.
            // The last byte of this record tells an error (1) from a boolean (0).
            if (!std::isfinite(c.number)) {
                b.u16(xfGeneral);
                b.u8(0x24); // #NUM!
                b.u8(1);
                record(out, rBoolErr, b);
                break;
            }
            b.u16(c.kind == Kind::Date ? xfDate : c.format == NumberFormat::TwoDecimals ? xfTwoDecimals : xfGeneral);
            b.f64(c.number);
            record(out, rNumber, b);
            break;
        case Kind::Boolean:
            b.u16(xfGeneral);
            b.u8(c.number != 0 ? 1 : 0);
            b.u8(0);
            record(out, rBoolErr, b);
            break;
        }
    }
    {
        Bytes b;
        b.u16(0x06B6); // grid, headers, zeros, outline symbols, selected, shown
        b.u16(0);
        b.u16(0);
        b.u16(64); // automatic grid colour
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(out, rWindow2, b);
    }
    record(out, rEof, Bytes());
    return out.data();
}

QByteArray XlsWriter::toXls() const
{
    return CompoundFileWithStream(QStringLiteral("Workbook"), workbookStream());
}

// Lays the file out as a 512-byte header, the stream, one directory sector and the FAT. Sectors
// are numbered from 0 after the header, so the stream starts at sector 0.
QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& content)
{
    constexpr int sectorSize = 512;
    constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD, noStream = 0xFFFFFFFF;
    constexpr int entriesPerFat = sectorSize / 4;
    constexpr int headerFatSlots = 109;
    constexpr int miniStreamCutoff = 4096;

    QByteArray stream = content;
    if (stream.size() < miniStreamCutoff)
        stream.append(QByteArray(miniStreamCutoff - stream.size(), '\0'));
    // Taken between the two paddings: 100 bytes are recorded as 4096, while 5000 stay 5000
    // although they fill 10 sectors, which is 5120 bytes.
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = int((stream.size() + sectorSize - 1) / sectorSize);
    stream.append(QByteArray(streamSectors * sectorSize - stream.size(), '\0'));

    const int directorySector = streamSectors;
    int fatSectors = 1;
    // The FAT also lists its own sectors: 127 stream sectors, the directory and one FAT sector
    // need 129 entries, too many for 128, so a second FAT sector is added.
    while (streamSectors + 1 + fatSectors > fatSectors * entriesPerFat)
        ++fatSectors;
    // The header can name 109 FAT sectors of 128 entries, which limits the file to 13952 sectors.
    if (fatSectors > headerFatSlots)
        throw std::length_error("workbook too large for a compound file without DIFAT sectors");
    const int firstFatSector = directorySector + 1;

    Bytes out;
    out.bytes(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.zeros(16);
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9); // 512-byte sectors
    out.u16(6); // 64-byte mini sectors
    out.zeros(6);
    out.u32(0);
    out.u32(quint32(fatSectors));
    out.u32(quint32(directorySector));
    out.u32(0);
    out.u32(miniStreamCutoff);
    out.u32(endOfChain); // no mini FAT
    out.u32(0);
    out.u32(endOfChain); // no DIFAT sectors
    out.u32(0);
    // The fields above take 76 bytes and these 109 numbers 436, together the 512 of the header.
    for (int i = 0; i < headerFatSlots; ++i)
        out.u32(i < fatSectors ? quint32(firstFatSector + i) : freeSector);

    out.bytes(stream);

    // An entry has 128 bytes, so four fill the directory sector. The name has at most 31
    // characters, and its length counts bytes with the terminating zero: "Workbook" gives 18.
    auto entry = [&out](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        const QString n = name.left(31);
        e.utf16(n);
        e.zeros(64 - 2 * int(n.size()));
        e.u16(quint16(name.isEmpty() ? 0 : 2 * (n.size() + 1)));
        e.u8(type);
        e.u8(type == 0 ? 0 : 1); // black
        e.u32(noStream);
        e.u32(noStream);
        e.u32(child);
        e.zeros(16 + 4 + 8 + 8);
        e.u32(start);
        e.u32(size);
        e.u32(0);
        out.bytes(e.data());
    };
    entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    entry(streamName, 2, noStream, 0, streamSize);
    entry(QString(), 0, noStream, 0, 0);
    entry(QString(), 0, noStream, 0, 0);

    // Each entry names the next sector in the chain. For a stream of 8 sectors, entries 0 to 6
    // point onwards, 7 and 8 (the directory) end their chains, 9 is the FAT itself and the rest up
    // to 127 are free.
    for (int s = 0; s < fatSectors * entriesPerFat; ++s) {
        quint32 next = freeSector;
        if (s < streamSectors - 1)
            next = quint32(s + 1);
        else if (s == streamSectors - 1 || s == directorySector)
            next = endOfChain;
        else if (s >= firstFatSector && s < firstFatSector + fatSectors)
            next = fatSector;
        out.u32(next);
    }
    return out.data();
}

} // namespace vt::output
