#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QPdfWriter;

namespace vt::output {

// Every PDF of the program: created by "Velmora Tedarik", with the given title
// (none when empty), at 600 dots an inch.
void SetUpPdfWriter(QPdfWriter& writer, const QString& title);

// A PDF document made in memory: `draw` sets up the pages and paints them,
// returning false when painting failed. Fonts are embedded. Empty on failure.
QByteArray PdfDocument(const QString& title, const std::function<bool(QPdfWriter&)>& draw);

// The PDF with `author` in its document information, which QPdfWriter has no
// field for: an incremental update (a new information object keeping the old
// one's entries, and a cross-reference section) appended to it. Empty when the
// document's trailer cannot be read.
QByteArray WithPdfAuthor(const QByteArray& pdf, const QString& author);

} // namespace vt::output
