#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vt::db {

// Rows held in memory with a current row, edit states and change notifications.
// The base of both the query (rows read from the database, writes sent back to
// one table) and the in-memory table (rows that live only here).
class RowSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Row = QVector<QVariant>;

    explicit RowSet(QObject* parent = nullptr);
    ~RowSet() override;

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int index) const { return m_fields.value(index); }
    QStringList fieldNames() const { return m_fields; }
    // Index of a field by name (case-insensitive), -1 when none.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Navigation
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);
    bool first();
    bool next(); // false (and eof() true) past the last row
    bool prior();
    bool last();
    bool eof() const { return m_eof; }

    // Values of the current row; a null (or a missing row) reads as empty text, 0 or false.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    int integer(const QString& field) const;
    double number(const QString& field) const;
    bool boolean(const QString& field) const;
    QDateTime dateTime(const QString& field) const;
    bool isNull(const QString& field) const;

    QVariant valueAt(int row, int column) const;
    const Row& rowAt(int row) const { return m_rows.at(row); }

    // Makes current the first row whose fields equal the values exactly (texts
    // case-sensitive, whole value). `fields` may name several fields joined by ';'.
    bool locate(const QString& fields, const QVariantList& values);
    bool locate(const QString& field, const QVariant& value) { return locate(field, QVariantList{value}); }

    // Editing. Moving to another row posts a pending edit or insert first.
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void setValue(const QString& field, const QVariant& value);
    void post();
    void cancel();
    void remove(); // deletes the current row

    // While disabled, attached views and detail sets do not follow changes; resuming
    // resets the views once and lets details re-read.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Grows whenever the rows are replaced or another row becomes current: a detail
    // reads again only when this differs from the value it last read for.
    quint64 changes() const { return m_changes; }

    static bool sameValue(const QVariant& a, const QVariant& b);

Q_SIGNALS:
    // Views get the "about to" signal before the rows change and the other after.
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void afterEdit();
    void afterPost();
    void afterDelete();

protected:
    void setFields(const QStringList& fields);
    void setRows(QVector<Row> rows);
    void clearRows(State newState);
    // Field indexes assigned while inserting the current new row.
    const QVector<bool>& assigned() const { return m_assigned; }
    const Row& backup() const { return m_backup; }
    Row& currentRowData() { return m_rows[m_current]; }
    // A row's values, replaced in place without a notice (the row stays the same
    // record, only read again or put aside).
    Row& rowData(int row) { return m_rows[row]; }

    // Hooks for writing through to storage; they may raise, which leaves the row
    // in its edit state.
    virtual void writeInsert(Row& row) { Q_UNUSED(row) }
    virtual void writeUpdate(const Row& before, Row& row)
    {
        Q_UNUSED(before)
        Q_UNUSED(row)
    }
    virtual void writeDelete(const Row& row) { Q_UNUSED(row) }
    virtual void checkWritable(int column) const { Q_UNUSED(column) }

    void notifyAboutToReset();
    void notifyReset();
    void notifyCurrent();

private:
    bool moveTo(int row);
    // insert() and append(): a new row in Insert state before the current row
    // or at the end, after posting a pending edit.
    void beginNewRow(bool atEnd);
    int requireField(const QString& field) const;

    QStringList m_fields;
    QVector<Row> m_rows;
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
    Row m_backup;
    QVector<bool> m_assigned;
    int m_disabled = 0;
    bool m_pendingReset = false;
    quint64 m_changes = 0;
};

} // namespace vt::db
