#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/RunMessages.h"
#include "ui/EmbeddedWindow.h"

#include <QColor>
#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;

namespace vt {
class DataGrid;
namespace db {
class Query;
}
} // namespace vt

namespace vt::dispatch {

class DispatchHistoryView;
class MissingBranchesView;
class RunProgressDialog;

// "Sipariş Yönetimi": the orders of one day with their lines, the same day's
// lines by supplier, and the dispatch runs that send and mark them. The
// controls and queries carry their member names as object names (sendNewButton,
// TedList, progressDialog, ...).
class TSipGonder : public EmbeddedWindow {
    Q_OBJECT
public:
    // Opens another connection to the business database for a run on a worker
    // thread; called on that thread, which removes the connection when done.
    using ConnectionFactory = std::function<db::Connection(const QString& connectionName)>;

    // `business` gives the day the window opens on and the accounts each run
    // takes a copy of.
    TSipGonder(const db::Connection& data, business::BusinessContext& business, ConnectionFactory openConnection,
               QWidget* parent = nullptr);
    ~TSipGonder() override;

    void FormCreate() override;

    // Where a run takes the installation settings it uses (gateway, SMTP
    // transport, PDF folder) from when it starts; the local settings file
    // unless set.
    using RunSettingsSource = std::function<RunSettings()>;
    void setRunSettingsSource(RunSettingsSource source) { m_runSettings = std::move(source); }

    // Who runs the window's dispatch runs (the dispatch record's user).
    void setUser(const QString& user) { m_user = user; }

    bool isRunning() const { return m_running; }
    // "Yalnızca Başarısızları Yeniden Gönder": the batch run for these suppliers only.
    void resendFailed(const QList<int>& supplierIds);

    // The supplier tab lists the day's lines whose product has no supplier
    // (none set, or the supplier deleted) as one row of this TED_ID, captioned
    // and painted as needing a supplier; a run never sends them.
    static constexpr int noSupplierId = -1;
    static QString noSupplierCaption();
    // What "Siparişleri İlet" says on that row.
    static QString noSupplierAdvice();
    static QColor noSupplierColor();

    // Handlers
    void dayChanged();
    void closeClick();
    void sendNewClick();
    void deleteOrderClick();
    void changeQuantityClick();
    void deleteLineClick();
    void sendSupplierClick();
    // "Telefonla İletildi" on the current supplier: after a confirmation naming
    // the supplier and the number of lines, its unsent lines are marked sent
    // with a record row of channel TELEFON (PhonedMark.h).
    void phonedClick();
    // "İletim Geçmişi" on a line of the order lines grid (orderLinesGrid) or the
    // supplier lines grid (supplierLinesGrid).
    void orderLineHistoryClick();
    void supplierLineHistoryClick();

Q_SIGNALS:
    // A run has ended and its boxes have been shown.
    void runFinished();

private:
    void buildUi();
    // The batch run, for every supplier of the day or only request.suppliers
    // (with request.retry); its boxes, then its summary.
    void runBatch(const RunOptions& request);
    static bool worthASummary(const RunSummary& summary);
    // The summary; the single run's outcome at its top.
    void showSummary(const RunSummary& summary, const std::optional<RunMessage>& outcome = std::nullopt);
    void setRunning(bool running);
    // Deletes the current row of `rows` after two confirmations and reads the
    // orders (when an order went) and the lines again.
    void deleteCurrent(db::Query& rows, const QString& question, const std::function<void(qlonglong id)>& remove);
    // Runs `body` with a DispatchRun on a worker thread and a connection of its
    // own while the progress box is shown; returns what the run raised, if
    // anything. `mailSettingsMissing` counts the e-mails that found no server.
    std::exception_ptr runOffThread(const std::function<void(DispatchRun&)>& body, int* mailSettingsMissing);
    void reopenSuppliers(int keepSupplierId);
    void showMessage(const RunMessage& message);
    // The history tab reads the record when it is shown, after the day or a
    // run changed it.
    void historyChanged();
    void readHistory();
    void showLineHistory(db::Query& rows);
    // The day's runs of other workstations (or of the timer) in the notice line.
    void showOtherRuns();
    // The current supplier's cancellations waiting to be told, under its lines.
    void showCancellations();
    // "Yeniden Gönder" / "Gönderildi Say" for a supplier's messages of unknown outcome.
    void decideUnknown(const SupplierOutcome& supplier, UnknownDecision decision);

    db::Connection m_data;
    business::BusinessContext& m_business;
    ConnectionFactory m_openConnection;
    bool m_running = false;
    RunSettingsSource m_runSettings = [] { return RunSettings::fromLocal(); };
    QString m_user;

    // Controls
    QWidget* topBar = nullptr;
    QLabel* dayLabel = nullptr;
    QDateEdit* dayEdit = nullptr;
    QPushButton* sendNewButton = nullptr; // "Yeni Siparişleri İlet"
    QLabel* sendNewHint = nullptr;
    QLabel* otherRunsLabel = nullptr;
    QTimer* otherRunsTimer = nullptr;
    QPushButton* phonedButton = nullptr; // "Telefonla İletildi"
    QPushButton* closeButton = nullptr; // "Kapat"
    QTabWidget* pages = nullptr;
    QWidget* ordersPage = nullptr;
    QWidget* suppliersPage = nullptr;
    DispatchHistoryView* historyPage = nullptr; // "İletim Geçmişi"
    MissingBranchesView* missingPage = nullptr; // "Sipariş Vermeyen Şubeler"
    QSplitter* ordersSplitter = nullptr;
    QSplitter* suppliersSplitter = nullptr;
    DataGrid* ordersGrid = nullptr; // SipList
    DataGrid* orderLinesGrid = nullptr; // SipHar
    DataGrid* suppliersGrid = nullptr; // TedList
    QWidget* supplierLinesPane = nullptr;
    DataGrid* supplierLinesGrid = nullptr; // TedHar
    QLabel* cancellationsLabel = nullptr;
    QMenu* orderMenu = nullptr;
    QMenu* orderLineMenu = nullptr;
    QMenu* supplierMenu = nullptr;
    QAction* deleteOrderAction = nullptr; // "Seçili Siparişi Sil"
    QAction* changeQuantityAction = nullptr; // "Miktar Değiştir"
    QAction* deleteLineAction = nullptr; // "Ürünü Sil"
    QAction* sendSupplierAction = nullptr; // "Siparişleri İlet"
    QAction* phonedAction = nullptr; // "Telefonla İletildi"
    QMenu* supplierLineMenu = nullptr;
    QAction* orderLineHistoryAction = nullptr; // "İletim Geçmişi" of an order line
    QAction* supplierLineHistoryAction = nullptr; // "İletim Geçmişi" of a supplier line
    bool m_historyStale = true;
    // The day's branches without an order and lines ordered twice by a branch,
    // read when their tab is first shown for the day.
    bool m_missingStale = true;
    bool m_duplicatesStale = true;
    QHash<qlonglong, QString> m_duplicates;
    void readDayNotes();
    bool m_recordReady = false;
    RunProgressDialog* progressDialog = nullptr;

    // Queries
    db::Query* SipList = nullptr;
    db::Query* SipHar = nullptr;
    db::Query* TedList = nullptr;
    db::Query* TedHar = nullptr;
};

} // namespace vt::dispatch
