#pragma once

#include "dispatch/DispatchHistory.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace vt::dispatch {

// The "İletim Geçmişi" tab of the dispatch window: the day's attempts from the
// dispatch record, grouped by supplier (newest first), and "resend only what
// failed" for the day.
class DispatchHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit DispatchHistoryView(QWidget* parent = nullptr);

    // Shows these attempts of the day (as ReadDayAttempts gives them).
    void setAttempts(const QDate& day, const QList<RecordedAttempt>& attempts);
    // The suppliers the resend button would send to.
    QList<int> failedSuppliers() const { return m_failed; }

    static QString caption() { return QStringLiteral("İletim Geçmişi"); }
    static QString resendCaption() { return QStringLiteral("Yalnızca Başarısızları Yeniden Gönder"); }

Q_SIGNALS:
    void resendRequested(const QList<int>& supplierIds);

private:
    QLabel* m_heading = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_resend = nullptr;
    QList<int> m_failed;
};

// The attempts that carried one order line: when, how, to whom, accepted or not.
class LineHistoryDialog : public QDialog {
    Q_OBJECT
public:
    LineHistoryDialog(const QString& lineCaption, const QList<RecordedAttempt>& attempts, QWidget* parent = nullptr);

private:
    QTableWidget* m_grid = nullptr;
};

// "Kabul edildi" / "Gönderilemedi".
QString acceptedCaption(bool accepted, bool unknown = false);

} // namespace vt::dispatch
