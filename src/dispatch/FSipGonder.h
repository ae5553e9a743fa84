#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "ui/EmbeddedWindow.h"

#include <QDateTime>
#include <QDialog>

#include <exception>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace vt {
class DataGrid;
}

namespace vt::dispatch {

// The progress box of a dispatch run: a caption, a bar and a text line. It has
// no cancel button and cannot be closed by the user; the run hides it.
class RunProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit RunProgressDialog(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setPosition(int position);
    int position() const;
    int maximum() const;
    void setText(const QString& text);
    QString text() const;

    static QString caption() { return QStringLiteral("Mesajlar Gönderiliyor..."); }

Q_SIGNALS:
    void textShown(const QString& text);

public Q_SLOTS:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};

// "Sipariş Yönetimi": the orders of one day with their lines, the same day's
// lines by supplier, and the dispatch runs that send and mark them.
class TSipGonder : public EmbeddedWindow {
    Q_OBJECT
public:
    // Opens another connection to the business database for a run on a worker
    // thread; called on that thread, which removes the connection when done.
    using ConnectionFactory = std::function<db::Connection(const QString& connectionName)>;

    TSipGonder(const db::Connection& data, ConnectionFactory openConnection, QWidget* parent = nullptr);
    ~TSipGonder() override;

    void FormCreate() override;

    // Today for the day editor; tests set their own.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // The installation settings a run uses (gateway, SMTP transport, PDF folder).
    std::function<RunSettings()> runSettings = [] { return RunSettings::fromLocal(); };

    bool isRunning() const { return m_running; }

    // Handlers
    void cxDateEdit1PropertiesChange();
    void cxButton1Click();
    void cxButton2Click();
    void T1Click();
    void M1Click();
    void S1Click();
    void T2Click();

    // Controls
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QPushButton* cxButton2 = nullptr;  // "Yeni Siparişleri İlet"
    QLabel* Label2 = nullptr;
    QPushButton* cxButton1 = nullptr;  // "Kapat"
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    QWidget* cxTabSheet2 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QSplitter* cxSplitter2 = nullptr;
    DataGrid* cxGrid1 = nullptr;       // SipList
    DataGrid* cxGrid2 = nullptr;       // SipHar
    DataGrid* cxGrid3 = nullptr;       // TedList
    DataGrid* cxGrid4 = nullptr;       // TedHar
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* T1 = nullptr;             // "Seçili Siparişi Sil"
    QAction* M1 = nullptr;             // "Miktar Değiştir"
    QAction* S1 = nullptr;             // "Ürünü Sil"
    QAction* T2 = nullptr;             // "Siparişleri İlet"
    RunProgressDialog* JvProgressDialog1 = nullptr;

    // Queries
    db::Query* SipList = nullptr;
    db::Query* SipHar = nullptr;
    db::Query* TedList = nullptr;
    db::Query* TedHar = nullptr;
    db::Query* Ayar = nullptr;
    db::Query* SSorgu = nullptr;

Q_SIGNALS:
    // A run has ended and its boxes have been shown.
    void runFinished();

private:
    void buildUi();
    void setRunning(bool running);
    // Runs `body` on a worker thread with a connection of its own while events
    // keep being processed here; returns what the run raised, if anything.
    std::exception_ptr runOffThread(const std::function<void(DispatchRun&)>& body);
    void reopenSuppliers(int keepSupplierId);
    void showSingleOutcome(const SingleOutcome& outcome);

    db::Connection m_data;
    ConnectionFactory m_openConnection;
    bool m_running = false;
};

} // namespace vt::dispatch
