#pragma once

#include "db/RowSetModel.h"

#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

#include <QMenu>
class QSortFilterProxyModel;

namespace vt {

class GridFooter;

// The program's data grid: a table over a RowSet with column captions and
// widths (never narrower than the caption), hidden and check-box columns, footer count and sum, single- or
// multi-row selection, fit-to-content, popup menus on data cells only, sorting
// by header click, and "<Gösterilecek kayıt yok>" when empty. The grid's current
// row follows the row set's current row and the other way round.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        int width = -1; // pixels; -1 fits the content
        bool check = false; // a check box instead of text
        db::RowSetModel::Formatter format; // display text; empty for the default
        Qt::Alignment alignment = {}; // empty: numbers right, others left
        bool editable = false; // typed text is stored in the row (with edit triggers set on the view)
    };
    enum class Summary { None, Count, Sum };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setRowSet(db::RowSet* rows);
    db::RowSet* rowSet() const;

    // The visible columns in order; fields not listed are hidden.
    void setColumns(const QList<Column>& columns);
    void setFooter(const QString& field, Summary summary, db::RowSetModel::Formatter format = {});
    QString footerText(const QString& field) const;

    void setMultiSelect(bool multi);
    // Row set rows of the selection, in row order.
    QList<int> selectedRows() const;
    void selectAll();

    // Fits every column to its content and caption; the grid keeps fitting after
    // each re-read of its rows.
    void fitToContent();
    // Columns share the grid's width in proportion to their own widths (design
    // or fitted) instead of the last one taking what is left.
    void setFitToWidth(bool fit);
    // The width that shows every column whole, frame and vertical scroll bar included.
    int fullWidth() const;
    void setContextMenu(QMenu* menu) { m_menu = menu; }

    QTableView* view() const;
    // The view row of a row set row (sorting may reorder) and back.
    int viewRow(int sourceRow) const;
    int sourceRow(int viewRow) const;
    // Display text of a cell by view row and field.
    QString cellText(int viewRow, const QString& field) const;
    int visibleRowCount() const;

    static QString emptyText();

Q_SIGNALS:
    void rowDoubleClicked(int sourceRow);
    void menuAboutToShow(int sourceRow);

private:
    void applyColumns();
    void rememberWidths();
    void spreadOverWidth();
    void syncFromRowSet();
    void syncToRowSet(const QModelIndex& current);

    class View;
    View* m_view = nullptr;
    GridFooter* m_footer = nullptr;
    QPointer<db::RowSet> m_rows;
    db::RowSetModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QList<Column> m_columns;
    QPointer<QMenu> m_menu;
    bool m_syncing = false;
    bool m_fitted = false;
    bool m_fitToWidth = false;
    bool m_spreading = false;
    QHash<int, int> m_naturalWidths; // by model column, before spreading
};

} // namespace vt
