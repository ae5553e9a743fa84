#pragma once

#include "session/CurrentLogin.h"

namespace vt::orders {

class TYeniSiparis;

// "Seç" of the order entry window: the order picker, then the chosen order is
// put on screen for editing or its lines are repeated into a new order.
void SelectStoredOrder(TYeniSiparis& window, const vt::CurrentLogin& login);

} // namespace vt::orders
