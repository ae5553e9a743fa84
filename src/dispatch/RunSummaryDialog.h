#pragma once

#include "dispatch/RunMessages.h"
#include "dispatch/RunSummary.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vt::dispatch {

// "İletim Özeti": what a run did, one row per supplier in the summary's order
// (channels, recipients, result, the reason in Turkish), the selected row's
// technical text to copy for support, the run's notes (lines changed while on
// the wire, marks kept in the journal, lines without a supplier, a record that
// could not be written), and "resend only what failed".
class RunSummaryDialog : public QDialog {
    Q_OBJECT
public:
    // The result of exec() when "Yalnızca Başarısızları Yeniden Gönder" closed it.
    static constexpr int Resend = 2;
    // The results of exec() when "Yeniden Gönder" / "Gönderildi Say" closed it
    // for the selected supplier's messages of unknown outcome (decided()).
    static constexpr int ResendUnknown = 3;
    static constexpr int CountAsSent = 4;

    explicit RunSummaryDialog(const RunSummary& summary, QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("İletim Özeti"); }

    // The single-supplier run's outcome (what its box used to say: text,
    // title and icon) at the top of the summary, so that the run shows one window.
    void showOutcome(const RunMessage& message);

    // Suppliers with a failed attempt, in the summary's order.
    QList<int> failedSupplierIds() const { return m_failed; }
    // The supplier whose unknown outcomes the user decided about.
    const SupplierOutcome& decided() const { return m_decided; }
    // The text the details area shows for a row of the grid.
    QString detailsText(int row) const;

    // Result words of the grid.
    static QString acceptedText() { return QStringLiteral("Kabul edildi"); }
    static QString failedText() { return QStringLiteral("Gönderilemedi"); }
    static QString nothingText() { return QStringLiteral("Gönderilecek satır yok"); }
    static QString dryRunText() { return QStringLiteral("Gönderilecekti (deneme)"); }
    static QString unknownText() { return QStringLiteral("Sonuç bilinmiyor"); }
    static QString claimedText() { return QStringLiteral("Başka iletimde"); }

Q_SIGNALS:
    // "Yalnızca Başarısızları Yeniden Gönder": the failed suppliers' TED_IDs.
    void resendRequested(const QList<int>& supplierIds);

private:
    void showDetails(int row);

    RunSummary m_summary;
    QList<int> m_failed;
    QWidget* m_outcome = nullptr;
    QLabel* m_outcomeIcon = nullptr;
    QLabel* m_outcomeTitle = nullptr;
    QLabel* m_outcomeText = nullptr;
    QLabel* m_headline = nullptr;
    QTableWidget* m_grid = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QLabel* m_notes = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_resendUnknown = nullptr;
    QPushButton* m_countAsSent = nullptr;
    SupplierOutcome m_decided;
    QPushButton* m_close = nullptr;
};

} // namespace vt::dispatch
