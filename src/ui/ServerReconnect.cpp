/*
 * Keeps the user informed while a lost database connection is being opened again. The observer
 * registered with db::Connection runs a modal dialog in waitForServer(), and the dialog's worker
 * thread calls the probe until it returns without throwing. A success is posted back to the UI
 * thread, where it accepts the dialog; accept or reject becomes the bool handed to the caller. A
 * later reopened() call puts a notice in the status bar, if one was set.
 */
#include "ui/ServerReconnect.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

namespace vt {

ReconnectDialog::ReconnectDialog(std::function<void()> probe, QWidget* parent)
    : QDialog(parent), m_probe(std::move(probe))
{
    setObjectName(QStringLiteral("ReconnectDialog"));
    setWindowTitle(applicationTitle());
    setModal(true);

    auto* label = new QLabel(text(), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(label);
    layout->addWidget(busy);
    layout->addLayout(buttons);
    setMinimumWidth(qMax(360, titleBarWidth(windowTitle())));
}

ReconnectDialog::~ReconnectDialog()
{
    // A worker in its pause sees this within about 100 ms, as it sleeps in steps of that length.
    m_stop->store(true);
}

void ReconnectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A hidden dialog can be shown again; without the flag each show would start another worker.
    if (m_started)
        return;
    m_started = true;
    // The tries run on a thread of their own: a server that does not answer
    // keeps each one waiting up to the connect time-out, and the window must
    // keep painting and take Vazgeç meanwhile. After Vazgeç the try under way
    // ends on its own and nothing waits for it.
    const std::function<void()> probe = m_probe;
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    QPointer<ReconnectDialog> dialog = this;
    QThread* tries = QThread::create([probe, stop, dialog] {
        while (!stop->load()) {
            try {
                probe();
                // Widgets may be touched only on the UI thread, so the accept is queued through
                // qApp. By the time it runs the dialog may be destroyed (null QPointer) or already
                // closed by the user (not visible), and a late success must not act on either.
                QMetaObject::invokeMethod(qApp, [dialog] {
                    if (dialog && dialog->isVisible())
                        dialog->accept();
                });
                return;
            } catch (const std::exception& e) {
                qCInfo(lcConnection, "Sunucu hâlâ yanıt vermiyor: %s", e.what());
            }
            for (int waited = 0; waited < pauseMs() && !stop->load(); waited += 100)
                QThread::msleep(100);
        }
    });
    tries->setObjectName(QStringLiteral("reconnect-tries"));
    // The thread object has no parent, so it arranges its own deletion.
    connect(tries, &QThread::finished, tries, &QObject::deleteLater);
    tries->start();
}

ServerReconnect& ServerReconnect::instance()
{
    static ServerReconnect reconnect;
    return reconnect;
}

void ServerReconnect::install()
{
    db::Connection::setReopenObserver(this);
}

void ServerReconnect::showNoticesIn(QStatusBar* bar)
{
    m_bar = bar;
}

void ServerReconnect::uninstall()
{
    db::Connection::setReopenObserver(nullptr);
}

bool ServerReconnect::waitForServer(const std::function<void()>& probe)
{
    // The dialog lives on the stack: its destructor raises the stop flag on return, whatever the
    // outcome.
    ReconnectDialog dialog(probe, QApplication::activeWindow());
    const bool answered = Prompts::instance().execDialog(dialog) == QDialog::Accepted;
    if (!answered)
        qCWarning(lcConnection, "Sunucuya yeniden bağlanma bırakıldı (Vazgeç)");
    return answered;
}

void ServerReconnect::reopened()
{
    if (m_bar)
        m_bar->showMessage(reopenedText(), noticeMs());
}

} // namespace vt
