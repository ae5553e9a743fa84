/*
 * Presents a RowSet to Qt's item views by turning its signals into the begin/end calls that
 * QAbstractItemModel requires. m_rowCount and m_columnCount hold the size the views have been
 * told, which may lag behind the row set until the matching end call. Edits go back through the
 * row set's own edit, setValue and post. For row sets that read in batches, m_fetching makes the
 * reset sent after a batch count as rows added at the end. Field names are stored upper-cased, so
 * settings apply in whatever case a name is written.
 */
#include "db/RowSetModel.h"

#include "db/DateText.h"

#include "schema/SqlDialect.h"

#include <QLocale>

namespace vt::db {

RowSetModel::RowSetModel(RowSet* rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows)
{
    m_rowCount = rows->recordCount();
    m_columnCount = rows->fieldCount();
    // Null for a row set that does not read in batches. It points into the same object as m_rows
    // but is not cleared with it, so m_rows must be tested before it is used.
    m_batches = dynamic_cast<RowBatches*>(rows);
    connect(rows, &RowSet::aboutToReset, this, [this] {
        // During a fetch no model reset is begun, so views keep their scroll position and
        // selection.
        if (!m_fetching)
            beginResetModel();
    });
    connect(rows, &RowSet::reset, this, [this] {
        if (m_fetching) {
            // A batch appended at the end: new rows for the views, no reset.
            const int count = m_rows ? m_rows->recordCount() : 0;
            // With 256 rows known and 296 now present, rows 256 to 295 are announced. A fetch that
            // brought nothing announces nothing.
            if (count > m_rowCount) {
                beginInsertRows({}, m_rowCount, count - 1);
                m_rowCount = count;
                endInsertRows();
            }
            return;
        }
        // A reset without its "about to" (emitted while views were suspended).
        resetFromRows();
        endResetModel();
    });
    connect(rows, &RowSet::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(rows, &RowSet::rowInserted, this, [this](int) {
        m_rowCount = m_rows->recordCount();
        endInsertRows();
    });
    connect(rows, &RowSet::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(rows, &RowSet::rowRemoved, this, [this](int) {
        m_rowCount = m_rows->recordCount();
        endRemoveRows();
    });
    connect(rows, &RowSet::rowChanged, this, [this](int row) {
        // Drops a notice for a row that the views have not been told about yet, and for -1.
        if (row >= 0 && row < m_rowCount)
            Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, m_columnCount - 1)));
    });
}

// Check columns are kept by name and mapped to indexes again here, since a new result may order
// its fields differently. A name missing from this result stays in m_checkFields and works again
// once a later result has it.
void RowSetModel::resetFromRows()
{
    m_rowCount = m_rows ? m_rows->recordCount() : 0;
    m_columnCount = m_rows ? m_rows->fieldCount() : 0;
    m_checkColumns.clear();
    for (const QString& f : std::as_const(m_checkFields)) {
        const int c = m_rows ? m_rows->fieldIndex(f) : -1;
        if (c >= 0)
            m_checkColumns.insert(c);
    }
}

void RowSetModel::setFormatter(const QString& field, Formatter formatter)
{
    m_formatters.insert(field.toUpper(), std::move(formatter));
}

void RowSetModel::setCaption(const QString& field, const QString& caption)
{
    m_captions.insert(field.toUpper(), caption);
    // The caption is kept even if the field is absent now; only the header notice needs an
    // existing column.
    const int c = m_rows ? m_rows->fieldIndex(field) : -1;
    if (c >= 0 && c < m_columnCount)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

void RowSetModel::setCheckColumn(const QString& field, bool check)
{
    // Removing first keeps the name from being listed twice when the call is repeated.
    m_checkFields.removeAll(field.toUpper());
    if (check)
        m_checkFields << field.toUpper();
    beginResetModel();
    resetFromRows();
    endResetModel();
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QString RowSetModel::defaultText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // A default-constructed QLocale follows the application's default locale, which decides the
    // decimal sign. Whole numbers take the last branch and are not localized.
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    default:
        return value.toString();
    }
}

void RowSetModel::setEditableField(const QString& field, bool editable)
{
    if (editable)
        m_editableFields.insert(field.toUpper());
    else
        m_editableFields.remove(field.toUpper());
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_rows && index.isValid() && m_editableFields.contains(m_rows->fieldName(index.column()).toUpper()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RowSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= m_rows->recordCount())
        return false;
    const QString field = m_rows->fieldName(index.column());
    // Makes the edited row current, which posts an edit pending on another row. An exception from
    // any of these writes passes on to the caller.
    m_rows->setCurrentRow(index.row());
    // A non-null cell that already holds the value is accepted without a write to storage.
    if (RowSet::sameValue(m_rows->value(field), value) && !m_rows->isNull(field))
        return true;
    m_rows->edit();
    m_rows->setValue(field, value);
    m_rows->post();
    return true;
}

bool RowSetModel::canFetchMore(const QModelIndex& parent) const
{
    // The m_fetching test stops a view from starting another fetch while the rows of the running
    // one are being announced.
    return !parent.isValid() && m_rows && m_batches && !m_fetching && m_batches->hasMoreRows();
}

void RowSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    try {
        m_batches->readMoreRows(batchRows);
    } catch (...) {
        m_fetching = false;
        throw;
    }
    m_fetching = false;
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_rows || !index.isValid() || index.row() >= m_rows->recordCount())
        return {};
    // Must come before valueAt(), because a row set that keeps only some rows whole fills this one
    // in here.
    if (m_batches)
        m_batches->needRow(index.row());
    const QVariant value = m_rows->valueAt(index.row(), index.column());
    const bool check = m_checkColumns.contains(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        if (check)
            return {};
        const auto it = m_formatters.constFind(m_rows->fieldName(index.column()).toUpper());
        if (it != m_formatters.constEnd())
            return (*it)(value);
        return defaultText(value);
    }
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // Text must be "1" or "true" to be checked, while other types are checked when not zero:
        // Int 2 is checked, the text "2" is not.
        return (value.toString() == QLatin1String("1")
                || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || (value.typeId() != QMetaType::QString && value.toDouble() != 0.0))
            ? Qt::Checked
            : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // Alignment follows the type of each cell's value, not the column, so digits stored as
        // text stay on the left.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_rows)
        return m_captions.value(m_rows->fieldName(section).toUpper(), m_rows->fieldName(section));
    // Row headers fall through to Qt's default, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vt::db
