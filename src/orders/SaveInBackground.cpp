#include "orders/SaveInBackground.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QUuid>
#include <QWidget>

#include <exception>
#include <memory>

namespace vt::orders {

namespace {

// Busy cursor and no input while held; suspend() gives both back for a question.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window) : m_window(window) { enter(); }
    ~BusyWindow() { leave(); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    void enter()
    {
        if (m_busy)
            return;
        m_busy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_window && m_window->isEnabled()) {
            m_window->setEnabled(false);
            m_disabled = true;
        }
    }
    void leave()
    {
        if (!m_busy)
            return;
        m_busy = false;
        if (m_window && m_disabled)
            m_window->setEnabled(true);
        m_disabled = false;
        QApplication::restoreOverrideCursor();
    }

private:
    QPointer<QWidget> m_window;
    bool m_busy = false;
    bool m_disabled = false;
};

} // namespace

SaveResult StoreOrderInBackground(QWidget* window, const db::Connection& connection, const OrderDraft& order,
                                  int role, const QTime& cutOff, const std::function<ResendAnswer()>& askResend)
{
    QObject uiSide; // lives on the UI thread: questions are run in its context
    BusyWindow busy(window);
    SaveResult result;
    std::exception_ptr error;

    const auto askOnUiThread = [&]() -> ResendAnswer {
        ResendAnswer answer = ResendAnswer::Cancel;
        QMetaObject::invokeMethod(
            &uiSide,
            [&] {
                busy.leave();
                try {
                    answer = askResend ? askResend() : ResendAnswer::No;
                } catch (...) {
                    answer = ResendAnswer::Cancel;
                }
                busy.enter();
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };

    const auto openOwn = connection.opener();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const QString name = QStringLiteral("vt-save-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            db::Connection own = openOwn(name);
            try {
                result = StoreOrder(own, order, role, cutOff, askResend ? std::function<ResendAnswer()>(askOnUiThread)
                                                                        : std::function<ResendAnswer()>());
            } catch (...) {
                error = std::current_exception();
            }
            own.remove();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Painting and timers go on; the disabled window drops clicks and keys.
    loop.exec();
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    return result;
}

} // namespace vt::orders
