/*
 * Runs a piece of work on a pool thread while a local event loop keeps the UI thread alive, and
 * carries exceptions back across the threads. The other run methods go through run() and differ in
 * how the worker gets its database connection. m_uiSide lives on the thread that created the task,
 * and calls queued to it are how the worker gets code run there. They are answered because run()
 * is processing events meanwhile.
 */
#include "ui/BackgroundTask.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vt {

BackgroundTask::BackgroundTask(QWidget* window, Cursor cursor)
    : m_window(window), m_cursor(cursor), m_uiSide(std::make_unique<QObject>())
{ }

BackgroundTask::~BackgroundTask()
{
    leaveBusy();
}

void BackgroundTask::enterBusy()
{
    if (m_busy)
        return;
    m_busy = true;
    if (m_cursor == Cursor::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // A window that was already disabled is left alone, and m_disabled stays false so that
    // leaveBusy() does not enable it.
    if (m_window && m_window->isEnabled()) {
        m_window->setEnabled(false);
        m_disabled = true;
    }
}

void BackgroundTask::leaveBusy()
{
    if (!m_busy)
        return;
    m_busy = false;
    if (m_window && m_disabled)
        m_window->setEnabled(true);
    m_disabled = false;
    if (m_cursor == Cursor::Busy)
        QApplication::restoreOverrideCursor();
}

void BackgroundTask::run(const std::function<void()>& work)
{
    Q_ASSERT_X(QThread::currentThread() == m_uiSide->thread(), "BackgroundTask::run", "not on the UI thread");
    std::exception_ptr error;
    enterBusy();
    {
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([&work, &error] {
            try {
                work();
            } catch (...) {
                // The exception is kept as it is, so the caller can catch its original type.
                error = std::current_exception();
            }
        }));
        // Painting, timers and the work's queued progress go on meanwhile.
        if (!watcher.isFinished())
            loop.exec();
        // The work holds references to locals of this call, so it must have ended before they go
        // away and before error is read.
        watcher.waitForFinished();
    }
    leaveBusy();
    if (error)
        std::rethrow_exception(error);
}

void BackgroundTask::runOnOwnConnection(const db::Connection& data,
                                        const std::function<void(const db::Connection&)>& work)
{
    runOnOwnConnection(data.opener(), work);
}

void BackgroundTask::runOnOwnConnection(const Opener& open, const std::function<void(const db::Connection&)>& work)
{
    run([&] {
        // Qt keeps SQL connections by name, so each run needs a unique one.
        db::Connection own =
            open(QStringLiteral("vt-background-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Declared after the connection and so destroyed first, on the worker that opened it, even
        // when the work throws.
        struct Remove {
            db::Connection& c;
            ~Remove() { c.remove(); }
        } remove{own};
        work(own);
    });
}

void BackgroundTask::runOnLentConnection(const db::Connection& data,
                                         const std::function<void(const db::Connection&)>& work)
{
    QThread* ui = QThread::currentThread();
    run([&] {
        // Qt SQL connections belong to one thread: the UI thread hands this
        // one over to the worker and takes it back when the work ends.
        QThread* worker = QThread::currentThread();
        // The thread that owns the connection must be the one to hand it over; the worker blocks
        // until that is done.
        QMetaObject::invokeMethod(
            m_uiSide.get(), [&] { data.moveToThread(worker); }, Qt::BlockingQueuedConnection);
        struct GiveBack {
            const db::Connection& c;
            QThread* ui;
            ~GiveBack() { c.moveToThread(ui); }
        } giveBack{data, ui};
        work(data);
    });
}

void BackgroundTask::onUiThread(const std::function<void()>& body)
{
    // A blocking queued call to the same thread would deadlock, so the body runs directly.
    if (QThread::currentThread() == m_uiSide->thread()) {
        body();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        m_uiSide.get(),
        [&] {
            const bool wasBusy = m_busy;
            leaveBusy();
            try {
                body();
            } catch (...) {
                // Kept for the worker to raise, since an exception must not pass through Qt's
                // event loop.
                error = std::current_exception();
            }
            if (wasBusy)
                enterBusy();
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

} // namespace vt
