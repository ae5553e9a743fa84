/*
 * Shows a RowSet in a table through two layers: a RowSetModel built for each row set, and a sort
 * proxy that lives as long as the grid. View rows and row set rows therefore differ once a header
 * is clicked, and viewRow and sourceRow translate between them. The current row travels both ways,
 * with m_syncing stopping one direction from answering the other. Column settings are kept in the
 * grid and applied again after each model reset. Widths are first set per column, then remembered,
 * then optionally spread over the viewport, and the footer follows the resulting header geometry.
 */
#include "ui/DataGrid.h"

#include "ui/GridTexts.h"
#include "ui/Guard.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QVBoxLayout>

namespace vt {

// The table view itself: paints the empty text and opens the popup menu only
// over data cells.
class DataGrid::View : public QTableView {
public:
    explicit View(DataGrid* grid) : QTableView(grid), m_grid(grid) { }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        // A view without a model counts as empty too.
        if (model() && model()->rowCount() > 0)
            return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, DataGrid::emptyText());
    }

    bool viewportEvent(QEvent* event) override
    {
        // The base class handles the event first; after a resize the columns are then shared out
        // over the new viewport width.
        const bool handled = QTableView::viewportEvent(event);
        if (event->type() == QEvent::Resize)
            m_grid->spreadOverWidth();
        return handled;
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const QModelIndex index = indexAt(event->pos());
        // m_menu is a QPointer, so a menu deleted elsewhere reads as null here and nothing opens.
        if (!index.isValid() || !m_grid->m_menu)
            return;
        // Making the clicked cell current runs syncToRowSet first, so handlers of menuAboutToShow
        // run after the row set was told to move to that row.
        setCurrentIndex(index);
        Q_EMIT m_grid->menuAboutToShow(m_grid->sourceRow(index.row()));
        m_grid->m_menu->popup(event->globalPos());
    }

private:
    DataGrid* m_grid;
};

// Footer summaries drawn under their columns.
class GridFooter : public QWidget {
public:
    struct Item {
        QString field;
        DataGrid::Summary summary;
        db::RowSetModel::Formatter format;
    };

    explicit GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
        hide();
    }

    // Keeps one summary per field, matched without regard to case: a second call for a field
    // replaces the first. The footer stays hidden until the first item arrives.
    void setItem(const Item& item)
    {
        for (Item& i : m_items) {
            if (i.field.compare(item.field, Qt::CaseInsensitive) == 0) {
                i = item;
                update();
                return;
            }
        }
        m_items << item;
        setVisible(true);
        update();
    }

    QString text(const QString& field) const
    {
        for (const Item& i : m_items) {
            if (i.field.compare(field, Qt::CaseInsensitive) == 0)
                return compute(i);
        }
        return {};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(104));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::WindowText));
        db::RowSet* rows = m_grid->rowSet();
        if (!rows)
            return;
        QHeaderView* header = m_grid->view()->horizontalHeader();
        // The header reports section positions from its own left edge, while the footer starts at
        // the grid's edge, so a visible vertical header has to be added.
        const int offset =
            m_grid->view()->verticalHeader()->isVisible() ? m_grid->view()->verticalHeader()->width() : 0;
        for (const Item& i : m_items) {
            const int column = rows->fieldIndex(i.field);
            if (column < 0 || header->isSectionHidden(column))
                continue;
            // The position already includes horizontal scrolling. That is why the constructor
            // repaints the footer when the scroll bar moves.
            const QRect r(offset + header->sectionViewportPosition(column) + 1, 0, header->sectionSize(column) - 6,
                          height());
            p.drawText(r, Qt::AlignVCenter | Qt::AlignRight, compute(i));
        }
    }

private:
    // Reads the row set anew at each call, so there is no stored total to keep up to date. It
    // covers all of the row set's rows, in whatever order the view shows them.
    QString compute(const Item& i) const
    {
        db::RowSet* rows = m_grid->rowSet();
        if (!rows)
            return {};
        if (i.summary == DataGrid::Summary::Count) {
            const QString n = QString::number(rows->recordCount());
            return i.format ? i.format(rows->recordCount()) : n;
        }
        const int column = rows->fieldIndex(i.field);
        double sum = 0;
        for (int r = 0; r < rows->recordCount(); ++r)
            sum += rows->valueAt(r, column).toDouble();
        // Fifteen significant digits hide the remainders of binary fractions: 0.1 + 0.2 shows as
        // 0.3 with the locale's decimal sign, not as 0.30000000000000004.
        return i.format ? i.format(sum) : QLocale().toString(sum, 'g', 15);
    }

    DataGrid* m_grid;
    QList<Item> m_items;
};

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    m_view = new View(this);
    m_footer = new GridFooter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);

    m_proxy = new QSortFilterProxyModel(this);
    // Sorting compares the edit role's data instead of the text shown in the cells.
    m_proxy->setSortRole(Qt::EditRole);
    m_proxy->setSortLocaleAware(true);
    m_view->setModel(m_proxy);
    // No initial sort: rows keep the statement's order until a header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the section the indicator names, so the indicator has
    // to be at -1 before this call.
    m_view->setSortingEnabled(true);

    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked(sourceRow(index.row()));
    });
    // This has to come after setModel, which gives the view a new selection model. The connection
    // then outlasts changes of row set, since only the proxy's source is replaced.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { syncToRowSet(current); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

QString DataGrid::emptyText()
{
    return gridText(QStringLiteral("<No data to display>"));
}

// Replaces the row set, or clears the grid when given null. The grid owns the model it builds but
// holds the row set only through a QPointer.
void DataGrid::setRowSet(db::RowSet* rows)
{
    // The proxy lets go of the model before it is deleted, so it does not keep pointing at a
    // source that is being destroyed.
    if (m_model) {
        m_proxy->setSourceModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    // Without this the old row set would go on moving the current row of a grid that now shows
    // another one.
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    if (!rows)
        return;
    m_model = new db::RowSetModel(rows, this);
    m_proxy->setSourceModel(m_model);
    connect(rows, &db::RowSet::currentChanged, this, [this] { syncFromRowSet(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        syncFromRowSet();
        m_footer->update();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, qOverload<>(&QWidget::update));
    // The connections above report only later changes, so the present state is applied once by
    // hand. If the model has no columns yet, applyColumns returns early and the next modelReset
    // does the work.
    applyColumns();
    syncFromRowSet();
}

db::RowSet* DataGrid::rowSet() const
{
    return m_rows;
}

void DataGrid::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    applyColumns();
}

void DataGrid::applyColumns()
{
    if (!m_rows || !m_model || m_model->columnCount() == 0 || m_columns.isEmpty())
        return;
    QHeaderView* header = m_view->horizontalHeader();
    // Everything is hidden first, so a field missing from m_columns, or dropped from an earlier
    // list, stays out of sight.
    for (int c = 0; c < m_model->columnCount(); ++c)
        header->setSectionHidden(c, true);
    int visual = 0;
    for (const Column& col : std::as_const(m_columns)) {
        const int c = m_rows->fieldIndex(col.field);
        if (c < 0)
            continue;
        header->setSectionHidden(c, false);
        // Each field found goes to the next visual place; unknown fields use none up. With model
        // columns A, B, C and the list C, A, moving C to 0 gives C, A, B. A already stands at 1,
        // and B stays hidden.
        header->moveSection(header->visualIndex(c), visual++);
        m_model->setCaption(col.field, col.caption.isNull() ? col.field : col.caption);
        if (col.format)
            m_model->setFormatter(col.field, col.format);
        m_model->setEditableField(col.field, col.editable);
        // Design widths were made for another font: the caption decides where it needs more.
        if (col.width > 0 && !m_fitted)
            header->resizeSection(c, qMax(col.width, header->sectionSizeHint(c)));
        else
            m_view->resizeColumnToContents(c);
    }
    for (const Column& col : std::as_const(m_columns)) {
        // The reset calls this method again from inside the loop. The isCheckColumn test ends that
        // recursion, because a column already marked is not set a second time.
        if (col.check && !m_model->isCheckColumn(m_rows->fieldIndex(col.field)))
            m_model->setCheckColumn(col.field); // resets the model, which re-applies the columns
    }
    rememberWidths();
    spreadOverWidth();
}

// Records the visible widths by model column as the weights for spreadOverWidth. In applyColumns
// it must run before spreading, or the weights would be the shares just handed out instead of the
// columns' own widths.
void DataGrid::rememberWidths()
{
    QHeaderView* header = m_view->horizontalHeader();
    m_naturalWidths.clear();
    for (int c = 0; c < header->count(); ++c) {
        if (!header->isSectionHidden(c))
            m_naturalWidths.insert(c, header->sectionSize(c));
    }
}

// Each column gets its share of the viewport by its natural width, but never
// less than its caption needs; when even that does not fit, the grid scrolls.
void DataGrid::spreadOverWidth()
{
    // Resizing sections can show or hide a scroll bar, which resizes the viewport and leads back
    // here through View::viewportEvent. m_spreading cuts that loop.
    if (!m_fitToWidth || m_spreading || m_naturalWidths.isEmpty())
        return;
    QHeaderView* header = m_view->horizontalHeader();
    const int available = m_view->viewport()->width();
    if (available <= 0)
        return;
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (!header->isSectionHidden(c) && m_naturalWidths.contains(c))
            columns << c;
    }
    if (columns.isEmpty())
        return;
    QHash<int, int> width;
    QList<int> free = columns;
    int left = available;
    // Columns whose share would clip their caption are fixed at the caption's
    // width first; the others share what remains.
    for (bool changed = true; changed && !free.isEmpty();) {
        changed = false;
        qint64 natural = 0;
        // Counting each width as at least 1 keeps the divisor above zero.
        for (int c : std::as_const(free))
            natural += qMax(1, m_naturalWidths.value(c));
        for (int c : std::as_const(free)) {
            const int minimum = header->sectionSizeHint(c);
            // Say 300 pixels are available, the natural widths are 100, 100, 200 and the captions
            // need 90, 60, 60. The first share is 100 * 300 / 400 = 75, so that column is fixed at
            // 90 and 210 remain. The next pass gives 100 * 210 / 300 = 70 and 140, both wide
            // enough. If the captions need more than there is, left turns negative, every column
            // ends at its minimum and the view scrolls.
            if (qMax(1, m_naturalWidths.value(c)) * qint64(left) / natural < minimum) {
                width.insert(c, minimum);
                left -= minimum;
                free.removeOne(c);
                changed = true;
                // The list being walked has just changed, and so have the remaining width and its
                // divisor, so the shares are worked out again from the start.
                break;
            }
        }
        if (!changed) {
            int rest = left;
            for (qsizetype k = 0; k < free.size(); ++k) {
                const int c = free.at(k);
                // The last column takes what integer division leaves over: three equal columns in
                // 100 pixels get 33, 33 and 34.
                const int w =
                    k + 1 == free.size() ? rest : int(qMax(1, m_naturalWidths.value(c)) * qint64(left) / natural);
                width.insert(c, w);
                rest -= w;
            }
        }
    }
    m_spreading = true;
    for (int c : std::as_const(columns))
        header->resizeSection(c, width.value(c));
    m_spreading = false;
}

void DataGrid::setFitToWidth(bool fit)
{
    m_fitToWidth = fit;
    // A stretched last section would take the leftover width itself and override its computed
    // share.
    m_view->horizontalHeader()->setStretchLastSection(!fit);
    if (fit) {
        rememberWidths();
        spreadOverWidth();
    }
}

int DataGrid::fullWidth() const
{
    QHeaderView* header = m_view->horizontalHeader();
    // The scroll bar's width is counted whether or not it is showing, so its later appearance does
    // not cover a column.
    int width = 2 * m_view->frameWidth() + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    for (int c = 0; c < header->count(); ++c) {
        if (!header->isSectionHidden(c))
            width += header->sectionSize(c);
    }
    return width;
}

void DataGrid::setFooter(const QString& field, Summary summary, db::RowSetModel::Formatter format)
{
    m_footer->setItem({field, summary, std::move(format)});
}

QString DataGrid::footerText(const QString& field) const
{
    return m_footer->text(field);
}

void DataGrid::setMultiSelect(bool multi)
{
    m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << sourceRow(index.row());
    // The selection model gives no promised order, and sorting by a header changes the view's
    // order as well, so the mapped row numbers are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::selectAll()
{
    m_view->selectAll();
}

void DataGrid::fitToContent()
{
    // Set for good: applyColumns checks it after each model reset and fits to the new content.
    m_fitted = true;
    m_view->resizeColumnsToContents();
    rememberWidths();
    spreadOverWidth();
}

int DataGrid::viewRow(int sourceRow) const
{
    if (!m_model || sourceRow < 0)
        return -1;
    // An index the model does not have maps to an invalid one, whose row() is -1, the same answer
    // as for no model.
    return m_proxy->mapFromSource(m_model->index(sourceRow, 0)).row();
}

int DataGrid::sourceRow(int viewRow) const
{
    if (!m_model || viewRow < 0)
        return -1;
    return m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row();
}

QString DataGrid::cellText(int viewRow, const QString& field) const
{
    if (!m_rows)
        return {};
    const int c = m_rows->fieldIndex(field);
    if (c < 0)
        return {};
    const QModelIndex index = m_proxy->index(viewRow, c);
    // A check column is reported by its state, as "1" or "0", since the box takes the place of
    // text.
    if (m_model->isCheckColumn(c))
        return m_proxy->data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("1")
                                                                               : QStringLiteral("0");
    return m_proxy->data(index, Qt::DisplayRole).toString();
}

int DataGrid::visibleRowCount() const
{
    return m_proxy->rowCount();
}

void DataGrid::syncFromRowSet()
{
    // While the row set has its controls disabled, its moves are not followed; the view catches up
    // at the next call after that.
    if (!m_rows || m_syncing || m_rows->controlsDisabled())
        return;
    const int row = viewRow(m_rows->currentRow());
    const QModelIndex current = m_view->currentIndex();
    // When the view already stands on the row, nothing is touched, so an extended selection is not
    // reduced to a single row.
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    m_syncing = true;
    // The user's column is kept while the row changes. Without a current cell the visually first
    // column is used, and the std::max below turns the -1 of an empty header into 0.
    const int column = current.isValid() ? current.column() : m_view->horizontalHeader()->logicalIndex(0);
    m_view->selectionModel()->setCurrentIndex(m_proxy->index(row, std::max(0, column)),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DataGrid::syncToRowSet(const QModelIndex& current)
{
    if (!m_rows || m_syncing || !current.isValid())
        return;
    const int row = sourceRow(current.row());
    // Moving to another column or re-sorting can leave the row set's row the same, and then it is
    // not told to move.
    if (row == m_rows->currentRow())
        return;
    // setCurrentRow can make the row set emit currentChanged, which calls syncFromRowSet; the flag
    // makes that call return at once.
    m_syncing = true;
    guarded(this, [&] { m_rows->setCurrentRow(row); });
    m_syncing = false;
}

} // namespace vt

namespace vt {
QTableView* DataGrid::view() const
{
    return m_view;
}
} // namespace vt
