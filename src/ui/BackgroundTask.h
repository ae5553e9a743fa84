#pragma once

#include "db/Connection.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace vt {

// Work that must not block the UI thread (connecting, a dispatch run, a save
// waiting for another writer) with a modal wait around it: the work runs on a
// worker thread while the UI thread keeps painting and delivering queued calls
// and timers; what the work raises is raised again here, on the UI thread.
//
//     BackgroundTask task(window);                     // window takes no input
//     const int n = task.result<int>([&] { return count(); });
//     task.runOnOwnConnection(data, [&](const db::Connection& own) { ... });
//
// The caller keeps the user from starting the same work again meanwhile (a
// disabled window, a modal progress box); the task itself does not nest.
class BackgroundTask {
public:
    enum class Cursor { Busy, Unchanged };

    // `window` (may be null, e.g. when a modal progress box is shown instead)
    // takes no input while the work runs.
    explicit BackgroundTask(QWidget* window = nullptr, Cursor cursor = Cursor::Busy);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Runs `work` on a worker thread and returns when it has ended.
    void run(const std::function<void()>& work);

    template <typename R> R result(const std::function<R()>& work)
    {
        std::optional<R> value;
        run([&] { value.emplace(work()); });
        return std::move(*value);
    }

    // Runs `work` on a worker thread with a connection of its own to the
    // database of `data` (Qt SQL connections belong to one thread); the
    // connection is removed when the work ends, either way.
    void runOnOwnConnection(const db::Connection& data, const std::function<void(const db::Connection&)>& work);
    // The same with the connection opened by `open` (called on the worker with
    // a connection name of its own).
    using Opener = std::function<db::Connection(const QString& connectionName)>;
    void runOnOwnConnection(const Opener& open, const std::function<void(const db::Connection&)>& work);

    // Runs `work` on a worker thread with `data` itself, lent to the worker
    // for the time of the work and given back to this thread afterwards: no
    // connection is opened for it. The UI thread must not use `data` meanwhile
    // (the window waits modally).
    void runOnLentConnection(const db::Connection& data, const std::function<void(const db::Connection&)>& work);

    // Called by the work: runs `body` on the UI thread while the worker waits,
    // with the cursor and the window's input given back meanwhile (a question
    // to the user). What `body` raises is raised again in the worker.
    void onUiThread(const std::function<void()>& body);

private:
    void enterBusy();
    void leaveBusy();

    QPointer<QWidget> m_window;
    Cursor m_cursor;
    std::unique_ptr<QObject> m_uiSide;
    bool m_busy = false;
    bool m_disabled = false;
};

} // namespace vt
