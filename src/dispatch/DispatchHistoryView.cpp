/*
 * Shows recorded attempts in two places: a tree of one day grouped by supplier, and a dialog with
 * the attempts that carried one order line. Neither reads the database; both draw the list they
 * are given and keep its order. setAttempts rebuilds the tree and m_failed together, and the
 * resend button emits that same m_failed, so the button, the heading and the red supplier rows
 * agree. Both views share the colour for failures and the captions for channel and result.
 */
#include "dispatch/DispatchHistoryView.h"

#include "db/DateText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vt::dispatch {

namespace {
const QColor failedBackground(255, 205, 210);

QString timeText(const QDateTime& at)
{
    return at.isValid() ? at.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// Sets the text colour along with the background, so that the text stays readable on the pale red
// when the desktop theme uses light text.
void paintFailed(QTreeWidgetItem* item, int columns)
{
    for (int c = 0; c < columns; ++c) {
        item->setBackground(c, failedBackground);
        item->setForeground(c, Qt::black);
    }
}
} // namespace

// unknown is tested first: an attempt without an answer must not read as refused, whatever
// accepted holds.
QString acceptedCaption(bool accepted, bool unknown)
{
    if (unknown)
        return QStringLiteral("Sonuç bilinmiyor");
    return accepted ? QStringLiteral("Kabul edildi") : QStringLiteral("Gönderilemedi");
}

DispatchHistoryView::DispatchHistoryView(QWidget* parent) : QWidget(parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("historyHeading"));
    m_resend = new QPushButton(resendCaption(), this);
    m_resend->setObjectName(QStringLiteral("historyResend"));
    // Stays disabled until setAttempts finds a supplier to resend to.
    m_resend->setEnabled(false);
    top->addWidget(m_heading, 1);
    top->addWidget(m_resend);
    root->addLayout(top);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("historyTree"));
    // The order of these labels fixes the column numbers setAttempts writes to: 4 is the result, 5
    // the code, 6 the line count and 7 the reason. Moving a label means changing those numbers
    // too.
    m_tree->setHeaderLabels({QStringLiteral("Tedarikçi / Zaman"), QStringLiteral("Kullanıcı"), QStringLiteral("Kanal"),
                             QStringLiteral("Alıcı"), QStringLiteral("Sonuç"), QStringLiteral("Kod"),
                             QStringLiteral("Satır"), QStringLiteral("Neden")});
    // The reason takes what is left; its whole text and the technical one are in the tool tip.
    m_tree->header()->setStretchLastSection(true);
    m_tree->setRootIsDecorated(true);
    // Wrapped text makes rows differ in height; uniform heights would give them all the height of
    // one row.
    m_tree->setUniformRowHeights(false);
    m_tree->setWordWrap(true);
    m_tree->setAlternatingRowColors(false);
    root->addWidget(m_tree, 1);

    // m_failed is read at the click, not when the connection is made, so the signal carries the
    // suppliers of the day shown last.
    connect(m_resend, &QPushButton::clicked, this, [this] { Q_EMIT resendRequested(m_failed); });
}

// Replaces the whole content; nothing of the day shown before remains. The list must be newest
// first, since both the grouping and SuppliersFailedLast depend on that order.
void DispatchHistoryView::setAttempts(const QDate& day, const QList<RecordedAttempt>& attempts)
{
    m_tree->clear();
    m_failed = SuppliersFailedLast(attempts);
    // Suppliers in the order of their newest attempt; each supplier's attempts newest first.
    QList<int> order;
    // The hash has no order of its own, so the order list beside it keeps the sequence in which
    // suppliers were first met.
    QHash<int, QList<RecordedAttempt>> bySupplier;
    for (const RecordedAttempt& a : attempts) {
        if (!bySupplier.contains(a.supplierId))
            order << a.supplierId;
        bySupplier[a.supplierId] << a;
    }
    const int columns = m_tree->columnCount();
    for (int supplierId : std::as_const(order)) {
        const QList<RecordedAttempt>& list = bySupplier.value(supplierId);
        const bool failedLast = m_failed.contains(supplierId);
        auto* top = new QTreeWidgetItem(m_tree);
        // list cannot be empty: a supplier enters order together with its first row. That first
        // row is the newest, so a supplier renamed during the day appears under its latest
        // recorded name.
        top->setText(0, list.first().supplier);
        top->setText(4,
                     failedLast ? QStringLiteral("Son iletim başarısız") : QStringLiteral("Son iletim kabul edildi"));
        // On a supplier row this column counts attempts; on the rows below it counts order lines.
        top->setText(6, QString::number(list.size()) + QStringLiteral(" deneme"));
        QFont bold = top->font(0);
        bold.setBold(true);
        for (int c = 0; c < columns; ++c)
            top->setFont(c, bold);
        if (failedLast)
            paintFailed(top, columns);
        for (const RecordedAttempt& a : list) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, timeText(a.at));
            item->setText(1, a.user);
            item->setText(2, recordedChannelCaption(a.channel));
            item->setText(3, a.recipients);
            item->setText(4, acceptedCaption(a.accepted, a.unknown));
            item->setText(5, a.code);
            item->setText(6, QString::number(a.lineCount));
            item->setText(7, a.reason);
            // The tip joins reason and technical text with a line break when both are present.
            // With neither, each cell shows its own text, which helps where a column is cut.
            QString tip = a.reason;
            if (!a.technical.isEmpty())
                tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Teknik ayrıntı: ")
                    + a.technical;
            for (int c = 0; c < columns; ++c)
                item->setToolTip(c, tip.isEmpty() ? item->text(c) : tip);
            if (!a.accepted)
                paintFailed(item, columns);
        }
    }
    // Expanded before measuring, because rows inside a collapsed supplier are not laid out and
    // would not count towards the column widths.
    m_tree->expandAll();
    for (int c = 0; c < columns; ++c) {
        m_tree->resizeColumnToContents(c);
        // A column whose content needs 500 pixels is cut to 360; one that needs 120 keeps 120.
        m_tree->setColumnWidth(c, qMin(m_tree->columnWidth(c), 360));
    }
    // Counts recorded attempts, not runs: a refused SMS followed by a mail in the same run is two.
    const int day_count = int(attempts.size());
    m_heading->setText(attempts.isEmpty()
                           ? QStringLiteral("%1 günü için iletim kaydı yok.").arg(dateText(day))
                           : QStringLiteral("%1 günü: %2 tedarikçiye %3 iletim denemesi, son denemesi başarısız "
                                            "olan %4 tedarikçi.")
                                 .arg(dateText(day))
                                 .arg(order.size())
                                 .arg(day_count)
                                 .arg(m_failed.size()));
    m_resend->setEnabled(!m_failed.isEmpty());
}

// Builds everything once from the list; there is no way to refresh it, so a new history needs a
// new dialog.
LineHistoryDialog::LineHistoryDialog(const QString& lineCaption, const QList<RecordedAttempt>& attempts,
                                     QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(DispatchHistoryView::caption());
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(lineCaption, this);
    heading->setObjectName(QStringLiteral("lineHeading"));
    heading->setWordWrap(true);
    root->addWidget(heading);
    if (attempts.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Bu satır henüz hiçbir tedarikçiye iletilmedi."), this);
        none->setObjectName(QStringLiteral("lineNone"));
        root->addWidget(none);
    }
    // Made even without attempts: the grid then has its headers and no rows, and the sizing code
    // below needs no special case.
    m_grid = new QTableWidget(int(attempts.size()), 8, this);
    m_grid->setObjectName(QStringLiteral("lineGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Zaman"), QStringLiteral("Tedarikçi"), QStringLiteral("Kanal"),
                                       QStringLiteral("Alıcı"), QStringLiteral("Miktar"), QStringLiteral("Sonuç"),
                                       QStringLiteral("İşaretlendi"), QStringLiteral("Neden")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setWordWrap(true);
    for (int r = 0; r < attempts.size(); ++r) {
        const RecordedAttempt& a = attempts.at(r);
        // The cells must follow the order of the header labels above, eight of each.
        const QStringList cells{dateTimeText(a.at),
                                a.supplier,
                                recordedChannelCaption(a.channel),
                                a.recipients,
                                QLocale().toString(a.quantity, 'g', 15),
                                acceptedCaption(a.accepted, a.unknown),
                                a.marked ? QStringLiteral("Evet") : QStringLiteral("Hayır"),
                                a.reason};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(a.technical.isEmpty() ? cells.at(c) : a.technical);
            if (!a.accepted) {
                item->setBackground(failedBackground);
                item->setForeground(Qt::black);
            }
            // The grid takes ownership of the item.
            m_grid->setItem(r, c, item);
        }
    }
    // Long texts are cut at 300 pixels (whole in the tool tip); the reason takes what is left.
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 300));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Row heights come last, since wrapped text needs its final column width to know how many
    // lines it takes.
    m_grid->resizeRowsToContents();
    root->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("lineClose"));
    close->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Adds the widths of the first seven columns to a fixed share for the last, whose own width is
    // left out because it stretches. Seven columns of 80 pixels give 400 + 560 = 960; seven of 150
    // give 1450, which the bound below cuts to 1300.
    int wanted = 40 + 360; // the reason
    for (int c = 0; c + 1 < m_grid->columnCount(); ++c)
        wanted += m_grid->horizontalHeader()->sectionSize(c);
    resize(qBound(600, wanted, 1300), 360);
}

} // namespace vt::dispatch
