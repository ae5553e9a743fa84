#pragma once

#include "reports/ReportData.h"

#include <QByteArray>
#include <QImage>

class QPagedPaintDevice;

namespace vt::reports {

// A report on paper, by the order sheet's rules: A4 with 6.35 mm margins, the
// report font (Arial, or Liberation Sans with its metrics), a page header on
// every page (title 14 bold underlined, centred; the criteria in 10), a bar with
// the column titles in 9 bold underlined, framed detail rows 6.35 mm high in 9,
// and the totals in bold after the last row. Landscape when the columns would
// not fit upright; the chart, when given, on a page of its own at the end.
void SetUpReportPage(QPagedPaintDevice& device, const ReportTable& table);
// False when painting could not start or the device reported an error.
bool RenderReport(QPagedPaintDevice& device, const ReportTable& table, const QImage& chart = {});
// The report as a PDF document with its fonts embedded; empty on failure.
QByteArray ReportPdf(const ReportTable& table, const QImage& chart = {});

} // namespace vt::reports
