#pragma once

#include "db/RowSet.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace vt::db {

// A row set that reads its rows from the database a batch at a time implements
// this as well. The model then shows the rows read so far and asks for the next
// batch when a view scrolls to the end (canFetchMore / fetchMore).
class RowBatches {
public:
    virtual ~RowBatches() = default;
    // True while the statement has rows not read yet.
    virtual bool hasMoreRows() const = 0;
    // Appends up to `rows` more rows at the end. The current row stays where it
    // was; views learn of the new rows through the row set's controls being
    // disabled around the appending (one "reset" after it).
    virtual void readMoreRows(int rows) = 0;
    // A row set that keeps only some of its rows whole (the others are read
    // again when shown) makes `row` whole before the model reads it.
    virtual void needRow(int row) { Q_UNUSED(row) }
};

// A table model over a RowSet for the grids: one column per field. Display texts
// use the Turkish formats (DateText.h, decimal comma) unless a column has its
// own formatter; the edit role gives the raw value (used for sorting).
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSetModel(RowSet* rows, QObject* parent = nullptr);

    RowSet* rowSet() const { return m_rows; }

    using Formatter = std::function<QString(const QVariant&)>;
    void setFormatter(const QString& field, Formatter formatter);
    // The header caption of a field (the field name when none is set).
    void setCaption(const QString& field, const QString& caption);
    // Check-box columns show a check state instead of text.
    void setCheckColumn(const QString& field, bool check = true);
    bool isCheckColumn(int column) const { return m_checkColumns.contains(column); }
    // Cells of an editable field take typed text, stored in the row at once.
    void setEditableField(const QString& field, bool editable = true);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Rows asked from a batch-reading row set per fetch.
    static constexpr int batchRows = 256;

    static QString defaultText(const QVariant& value);

private:
    void resetFromRows();

    QPointer<RowSet> m_rows;
    RowBatches* m_batches = nullptr;
    bool m_fetching = false;
    int m_rowCount = 0;
    int m_columnCount = 0;
    QHash<QString, Formatter> m_formatters;
    QHash<QString, QString> m_captions;
    QSet<int> m_checkColumns;
    QStringList m_checkFields;
    QSet<QString> m_editableFields;
};

} // namespace vt::db
