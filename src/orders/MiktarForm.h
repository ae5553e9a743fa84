#pragma once

// The quantity keypad is a shared widget now (ui/MiktarForm.h); this header
// keeps the dispatch window's include and names working until it moves over.
#include "ui/MiktarForm.h"

namespace vt::orders {
using vt::AskQuantity;
using vt::KeypadState;
using vt::QuantityFromKeypadText;
using vt::QuantityToKeypadText;
using vt::TMiktar;
} // namespace vt::orders
