/*
 * Builds a PDF in memory through a drawing callback, and can add an author to a finished one. The
 * author goes in as an incremental update: the existing bytes stay as they are, and a new
 * information object, a cross-reference section and a trailer are appended. Both functions return
 * an empty array when they cannot do their work.
 */
#include "output/PdfDocument.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>

namespace vt::output {

void SetUpPdfWriter(QPdfWriter& writer, const QString& title)
{
    writer.setCreator(QStringLiteral("Velmora Tedarik"));
    if (!title.isEmpty())
        writer.setTitle(title);
    // Set before the callback draws, because `MmPainter` reads the DPI when it is constructed.
    writer.setResolution(600);
}

QByteArray PdfDocument(const QString& title, const std::function<bool(QPdfWriter&)>& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read, so nothing is still to be
        // written to it.
        QPdfWriter writer(&buffer);
        SetUpPdfWriter(writer, title);
        if (!draw(writer))
            return {};
    }
    return buffer.data();
}

QByteArray WithPdfAuthor(const QByteArray& pdf, const QString& author)
{
    // The last trailer is the current one, since each incremental update appends its own.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return {};
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startxrefAt - trailerAt));
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression xrefRe(QStringLiteral("startxref\\s+(\\d+)"));
    const QRegularExpressionMatch size = sizeRe.match(trailer);
    const QRegularExpressionMatch root = rootRe.match(trailer);
    const QRegularExpressionMatch xref = xrefRe.match(QString::fromLatin1(pdf.mid(startxrefAt)));
    if (!size.hasMatch() || !root.hasMatch() || !xref.hasMatch())
        return {};

    // Keep the entries of the old information dictionary (title, creator, dates).
    QByteArray entries;
    const QRegularExpressionMatch info = infoRe.match(trailer);
    if (info.hasMatch()) {
        // The leading newline keeps object 5 from matching inside "15 0 obj".
        const QByteArray head = "\n" + info.captured(1).toLatin1() + " 0 obj";
        const qsizetype objAt = pdf.lastIndexOf(head);
        if (objAt >= 0) {
            const qsizetype open = pdf.indexOf("<<", objAt);
            // If the dictionary does not close in exactly this form, `entries` stays empty and the
            // new one holds only the author.
            const qsizetype close = pdf.indexOf(">>\nendobj", objAt);
            if (open >= 0 && close > open)
                entries = pdf.mid(open + 2, close - open - 2);
        }
    }

    // A UTF-16BE text string with its byte-order mark, written in hex.
    QByteArray authorHex = "<FEFF";
    // Goes by UTF-16 code unit, four digits each: "A" gives 0041, and a character outside the
    // basic plane gives its two surrogates.
    for (const QChar c : author)
        authorHex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    authorHex += ">";

    // /Size is one more than the highest object number, so it is the next free one: with /Size 12
    // the new object is 12 and the new /Size 13.
    const int number = size.captured(1).toInt();
    QByteArray update = "\n";
    // Offsets count from the start of the whole file, hence the old size plus what has been
    // appended so far.
    const qsizetype objOffset = pdf.size() + update.size();
    update += QByteArray::number(number) + " 0 obj\n<<" + entries + "\n/Author " + authorHex + "\n>>\nendobj\n";
    const qsizetype xrefOffset = pdf.size() + update.size();
    // Each entry must be exactly 20 bytes, which the zero padding and the space before the newline
    // ensure.
    update += "xref\n" + QByteArray::number(number) + " 1\n" + QByteArray::number(objOffset).rightJustified(10, '0')
        + " 00000 n \n";
    // /Prev leads readers to the older table for all other objects.
    update += "trailer\n<<\n/Size " + QByteArray::number(number + 1) + "\n/Root " + root.captured(1).toLatin1()
        + "\n/Info " + QByteArray::number(number) + " 0 R\n/Prev " + xref.captured(1).toLatin1() + "\n>>\nstartxref\n"
        + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf + update;
}

} // namespace vt::output
