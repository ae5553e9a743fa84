#pragma once

#include <QString>

namespace vt::output {

// The three ways the program writes a quantity, in the current locale's
// separators. They differ on purpose: paper lists line up two decimals, a
// supplier reads the quantity as it was keyed in, and the run summary keeps
// the figures of a long run readable.

// The order sheet and the analysis reports: "#,0.00", thousands grouped, no
// sign on a value that rounds to zero (1000 -> "1.000,00", -0.001 -> "0,00").
QString SheetQuantityText(double quantity);

// What suppliers read (the order list PDF, the SMS) and the line history's
// caption: the shortest exact decimal, no grouping (1234.5 -> "1234,5").
QString SupplierQuantityText(double quantity);

// The lines of the run summary: at most 15 significant digits, thousands
// grouped (1234.5 -> "1.234,5", 0.1 + 0.2 -> "0,3").
QString RunSummaryQuantityText(double quantity);

} // namespace vt::output
