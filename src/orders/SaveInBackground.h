#pragma once

#include "orders/OrderSaving.h"

class QWidget;

namespace vt::orders {

// StoreOrder off the UI thread on `connection`, lent to the worker for the save. Another
// workstation's save may hold the embedded database for seconds; meanwhile the
// UI thread keeps painting with a busy cursor while `window` (the main window,
// so that nothing can close the order window under the save) takes no input.
// `askResend` is asked on the UI thread, with the cursor and input back. Returns
// or raises what StoreOrder does.
SaveResult StoreOrderInBackground(QWidget* window, const db::Connection& connection, const OrderDraft& order,
                                  codes::Role role, const QTime& cutOff,
                                  const std::function<ResendAnswer()>& askResend);

} // namespace vt::orders
