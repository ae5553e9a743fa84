// Off-thread work with a modal wait: the work runs on another thread, the UI
// thread keeps delivering events meanwhile, the window takes no input, errors
// come back to the caller, and database work gets a connection of its own.
#include "TempDatabase.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "ui/BackgroundTask.h"

#include <QApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace vt;

TEST(BackgroundTask, WorkRunsOffTheUiThreadWhileEventsAreDelivered)
{
    QPushButton window;
    window.show();
    BackgroundTask task(&window);
    std::atomic<bool> timerFired{false};
    QSemaphore firedOnUi;
    // A timer of the UI thread fires while the work waits for it: events go on.
    QTimer::singleShot(20, &window, [&] {
        timerFired = true;
        firedOnUi.release();
    });
    bool enabledDuring = true;
    bool busyCursor = false;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            enabledDuring = window.isEnabled();
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        },
        Qt::QueuedConnection);
    const QThread* ui = QThread::currentThread();
    const bool elsewhere = task.result<bool>([&] {
        firedOnUi.acquire();
        return QThread::currentThread() != ui;
    });
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(enabledDuring) << "the window takes no input while the work runs";
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BackgroundTask, WhatTheWorkRaisesIsRaisedOnTheUiThread)
{
    QPushButton window;
    BackgroundTask task(&window);
    EXPECT_THROW(task.run([] { throw db::DbError(QStringLiteral("database is locked")); }), db::DbError);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The task can be used again after an error.
    EXPECT_EQ(task.result<int>([] { return 7; }), 7);
}

TEST(BackgroundTask, DatabaseWorkHasAConnectionOfItsOwnRemovedAfterwards)
{
    test::TempDatabase db;
    db.addBranch(QStringLiteral("Merkez"));
    BackgroundTask task;
    QString used;
    int branches = 0;
    task.runOnOwnConnection(db.connection(), [&](const db::Connection& own) {
        used = own.name();
        db::Query q(own, QStringLiteral("SELECT COUNT(*) AS N FROM SUBELER"));
        q.open();
        branches = q.integer(QStringLiteral("N"));
    });
    EXPECT_EQ(branches, 1);
    EXPECT_NE(used, db.connection().name());
    EXPECT_FALSE(QSqlDatabase::contains(used));

    // Removed after an error too.
    EXPECT_THROW(task.runOnOwnConnection(db.connection(),
                                         [&](const db::Connection& own) {
                                             used = own.name();
                                             throw std::runtime_error("x");
                                         }),
                 std::runtime_error);
    EXPECT_FALSE(QSqlDatabase::contains(used));
}

// A lent connection works on the worker and is the UI thread's again
// afterwards, after an error too; no other connection is opened for it.
TEST(BackgroundTask, ALentConnectionWorksOnTheWorkerAndComesBack)
{
    test::TempDatabase db;
    db.addBranch(QStringLiteral("Merkez"));
    BackgroundTask task;
    const QStringList before = QSqlDatabase::connectionNames();
    QThread* ranOn = nullptr;
    int branches = 0;
    task.runOnLentConnection(db.connection(), [&](const db::Connection& lent) {
        ranOn = QThread::currentThread();
        EXPECT_EQ(lent.name(), db.connection().name());
        EXPECT_EQ(QSqlDatabase::connectionNames(), before);
        db::Query q(lent, QStringLiteral("SELECT COUNT(*) AS N FROM SUBELER"));
        q.open();
        branches = q.integer(QStringLiteral("N"));
    });
    EXPECT_EQ(branches, 1);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_THROW(
        task.runOnLentConnection(db.connection(), [](const db::Connection&) { throw std::runtime_error("x"); }),
        std::runtime_error);
    db::Query q(db.connection(), QStringLiteral("SELECT COUNT(*) AS N FROM SUBELER"));
    q.open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
}

TEST(BackgroundTask, AQuestionOfTheWorkIsAskedOnTheUiThreadWithInputGivenBack)
{
    QPushButton window;
    BackgroundTask task(&window);
    const QThread* ui = QThread::currentThread();
    bool askedOnUi = false;
    bool enabledWhileAsked = false;
    task.run([&] {
        task.onUiThread([&] {
            askedOnUi = QThread::currentThread() == ui;
            enabledWhileAsked = window.isEnabled() && !QApplication::overrideCursor();
        });
        EXPECT_THROW(task.onUiThread([] { throw std::runtime_error("x"); }), std::runtime_error);
    });
    EXPECT_TRUE(askedOnUi);
    EXPECT_TRUE(enabledWhileAsked);
}
