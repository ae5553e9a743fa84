#pragma once

#include "db/Connection.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QStatusBar;

namespace vt {

// Shown while a lost connection to the database server cannot be opened
// again: "Sunucuya ulaşılamıyor, yeniden deneniyor…" with "Vazgeç". While it
// is shown the server is tried again and again off the UI thread; the dialog
// closes itself (accepted) once a try gets through, or is rejected by Vazgeç.
class ReconnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReconnectDialog(std::function<void()> probe, QWidget* parent = nullptr);
    ~ReconnectDialog() override;

    static QString text() { return QStringLiteral("Sunucuya ulaşılamıyor, yeniden deneniyor…"); }
    static QString cancelText() { return QStringLiteral("Vazgeç"); }
    // The pause between two tries that were refused at once.
    static int pauseMs() { return 2000; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> m_probe;
    // Shared with the trying thread, which may outlive the dialog after Vazgeç.
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    bool m_started = false;
};

// What the user sees when the program's connection to the server is lost and
// opened again (db::Connection::ReopenObserver): the ReconnectDialog while the
// server does not answer, then "Sunucu bağlantısı yeniden kuruldu." in the main
// window's status bar. Installed once on the UI thread by the program.
class ServerReconnect final : public db::Connection::ReopenObserver {
public:
    static ServerReconnect& instance();
    // Makes this the connections' observer for the calling (UI) thread.
    void install();
    void uninstall();
    // Where the notice goes (the main window's status bar); none: nowhere but the log.
    void showNoticesIn(QStatusBar* bar);

    static QString reopenedText() { return QStringLiteral("Sunucu bağlantısı yeniden kuruldu."); }
    // How long the notice stays in the status bar.
    static int noticeMs() { return 15000; }

    bool waitForServer(const std::function<void()>& probe) override;
    void reopened() override;

private:
    QPointer<QStatusBar> m_bar;
};

} // namespace vt
