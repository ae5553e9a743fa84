#include "orders/SaveInBackground.h"

#include "ui/BackgroundTask.h"

namespace vt::orders {

SaveResult StoreOrderInBackground(QWidget* window, const db::Connection& connection, const OrderDraft& order,
                                  codes::Role role, const QTime& cutOff, const std::function<ResendAnswer()>& askResend)
{
    BackgroundTask task(window);
    std::function<ResendAnswer()> askOnUiThread;
    if (askResend) {
        askOnUiThread = [&]() {
            ResendAnswer answer = ResendAnswer::Cancel;
            task.onUiThread([&] {
                try {
                    answer = askResend();
                } catch (...) {
                    answer = ResendAnswer::Cancel;
                }
            });
            return answer;
        };
    }
    SaveResult result;
    // The window's own connection does the save: opening one per save would
    // cost a far server's round trips each time.
    task.runOnLentConnection(
        connection, [&](const db::Connection& own) { result = StoreOrder(own, order, role, cutOff, askOnUiThread); });
    return result;
}

} // namespace vt::orders
