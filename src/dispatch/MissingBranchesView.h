#pragma once

#include "dispatch/MissingBranches.h"

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace vt::dispatch {

// The dispatch window's tab of the day's branches without an order, with the
// day of each one's last order, so that the manager can call them before the
// run. The window reads them when the tab is shown.
class MissingBranchesView : public QWidget {
    Q_OBJECT
public:
    explicit MissingBranchesView(QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("Sipariş Vermeyen Şubeler"); }
    void setBranches(const QDate& day, const QVector<MissingBranch>& branches);

private:
    QLabel* summaryLabel = nullptr;
    QTreeWidget* missingBranchesList = nullptr;
};

} // namespace vt::dispatch
