/*
 * Shows the branches without an order on a day as a summary sentence above a two-column list. The
 * constructor builds the empty widgets once, and each setBranches call replaces both the sentence
 * and the rows; nothing is read from the database here.
 */
#include "dispatch/MissingBranchesView.h"

#include "db/DateText.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt::dispatch {

// The widgets are children of this view, so Qt deletes them with it and the two member pointers
// own nothing.
MissingBranchesView::MissingBranchesView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    // Plain text keeps the label from reading its content as markup.
    summaryLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(summaryLabel);
    missingBranchesList = new QTreeWidget(this);
    missingBranchesList->setObjectName(QStringLiteral("missingBranchesList"));
    missingBranchesList->setAccessibleName(caption());
    missingBranchesList->setRootIsDecorated(false);
    missingBranchesList->setSelectionMode(QAbstractItemView::SingleSelection);
    missingBranchesList->setHeaderLabels({QStringLiteral("Şube"), QStringLiteral("Son Sipariş")});
    missingBranchesList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The stretch of 1 gives the list the spare height, while the label takes only what its text
    // needs.
    layout->addWidget(missingBranchesList, 1);
}

void MissingBranchesView::setBranches(const QDate& day, const QVector<MissingBranch>& branches)
{
    summaryLabel->setText(branches.isEmpty()
                              ? QStringLiteral("%1 günü her şubenin siparişi var.").arg(dateText(day))
                              : QStringLiteral("%1 günü henüz siparişi olmayan %2 şube var. İletimden önce bu "
                                               "şubeleri arayıp siparişlerini sorabilirsiniz.")
                                    .arg(dateText(day))
                                    .arg(branches.size()));
    // Old rows go first, so a second call for another day does not add to the first.
    missingBranchesList->clear();
    for (const MissingBranch& b : branches) {
        // Giving the list as parent both adds the row and hands over its ownership.
        auto* item = new QTreeWidgetItem(missingBranchesList);
        item->setText(0, b.name);
        item->setText(1, b.lastOrder.isValid() ? dateText(b.lastOrder.date()) : QStringLiteral("hiç siparişi yok"));
    }
}

} // namespace vt::dispatch
