/*
 * Keeps the rows, current row and edit state of a data set in memory and reports changes through
 * signals. Navigation goes through moveTo(), which posts a pending edit before it leaves the row.
 * Editing runs from edit() or beginNewRow() through setValue() to post() or cancel(), and the
 * virtual write hooks run before the state or the rows change, so one that raises leaves things as
 * they were. m_disabled holds back the row and reset signals, and enableControls() makes up for
 * them with a single reset.
 */
#include "db/RowSet.h"

#include "db/DbError.h"
#include "schema/SqlDialect.h"

namespace vt::db {

RowSet::RowSet(QObject* parent) : QObject(parent)
{ }
RowSet::~RowSet() = default;

int RowSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RowSet::requireField(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("Alan bulunamadı: %1").arg(field));
    return index;
}

void RowSet::setFields(const QStringList& fields)
{
    m_fields = fields;
}

// Row replacement between the two reset signals. The counter grows once, before any signal goes
// out, so a listener that compares changes() sees the reset and the new current row as one change.
void RowSet::setRows(QVector<Row> rows)
{
    notifyAboutToReset();
    m_rows = std::move(rows);
    ++m_changes;
    m_state = State::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    notifyReset();
    notifyCurrent();
}

// The caller picks the state left behind: Inactive makes a later edit() raise, while Browse leaves
// an open, empty set in which edit() appends a row.
void RowSet::clearRows(State newState)
{
    notifyAboutToReset();
    m_rows.clear();
    ++m_changes;
    m_current = -1;
    m_eof = true;
    m_state = newState;
    m_backup.clear();
    notifyReset();
    notifyCurrent();
}

void RowSet::notifyAboutToReset()
{
    if (m_disabled > 0)
        return;
    Q_EMIT aboutToReset();
}

// While controls are disabled the reset is only remembered. The matching "about to" was dropped
// too, so enableControls() later sends both as a pair.
void RowSet::notifyReset()
{
    if (m_disabled > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT reset();
}

void RowSet::notifyCurrent()
{
    if (m_disabled > 0)
        return;
    Q_EMIT currentChanged(m_current);
}

bool RowSet::moveTo(int row)
{
    // Posting comes first because the write may raise, and then the current row must not move. The
    // range is checked afterwards, against the rows as the post left them.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (row < 0 || row >= m_rows.size())
        return false;
    m_eof = false;
    if (row != m_current) {
        m_current = row;
        ++m_changes;
        notifyCurrent();
    }
    return true;
}

bool RowSet::setCurrentRow(int row)
{
    return moveTo(row);
}

bool RowSet::first()
{
    if (m_rows.isEmpty()) {
        m_eof = true;
        return false;
    }
    return moveTo(0);
}

bool RowSet::next()
{
    // On the last row the position stays put and only eof() changes: with 3 rows and row 2
    // current, 2 + 1 >= 3 sets m_eof and row 2 remains current. A pending edit is posted here
    // because moveTo() is not reached.
    if (m_current + 1 >= m_rows.size()) {
        if (m_state == State::Edit || m_state == State::Insert)
            post();
        m_eof = true;
        return false;
    }
    return moveTo(m_current + 1);
}

bool RowSet::prior()
{
    if (m_current <= 0)
        return false;
    return moveTo(m_current - 1);
}

bool RowSet::last()
{
    if (m_rows.isEmpty()) {
        m_eof = true;
        return false;
    }
    return moveTo(int(m_rows.size()) - 1);
}

QVariant RowSet::value(const QString& field) const
{
    // The name is resolved before the row is checked, so an unknown field raises even when there
    // is no current row.
    const int index = requireField(field);
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_rows[m_current].value(index);
}

QString RowSet::text(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as "0.3", not
    // "0.30000000000000004".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int RowSet::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == QMetaType::Double)
        return int(v.toDouble());
    return v.toInt();
}

double RowSet::number(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool RowSet::boolean(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return false;
    // Text counts as true only when it is "1" or "true" after trimming. QVariant's own conversion
    // would also accept other non-empty text, such as "no".
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0.0;
    return v.toBool();
}

QDateTime RowSet::dateTime(const QString& field) const
{
    return SqlDialect::readDateTime(value(field));
}

bool RowSet::isNull(const QString& field) const
{
    return value(field).isNull();
}

QVariant RowSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(column);
}

bool RowSet::sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate
        || b.typeId() == QMetaType::QDate)
        return SqlDialect::readDateTime(a) == SqlDialect::readDateTime(b);
    return a.toString() == b.toString();
}

bool RowSet::locate(const QString& fields, const QVariantList& values)
{
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Alan ve değer sayısı uyuşmuyor: %1").arg(fields));
    // Names are resolved once before the scan, so a wrong name raises even on an empty set. When
    // no row matches, the current row and a pending edit stay untouched.
    QVector<int> columns;
    for (const QString& n : names)
        columns << requireField(n.trimmed());
    for (int row = 0; row < m_rows.size(); ++row) {
        bool match = true;
        for (int i = 0; i < columns.size() && match; ++i)
            match = sameValue(m_rows[row].value(columns[i]), values[i]);
        if (match)
            return moveTo(row);
    }
    return false;
}

void RowSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Veri kümesi kapalı."));
    // An open set without a current row has nothing to edit, so a new row is started instead.
    if (m_current < 0) {
        append();
        return;
    }
    // The copy serves twice: cancel() restores it and post() hands it to writeUpdate() as the row
    // before the edit.
    m_backup = m_rows[m_current];
    m_state = State::Edit;
}

void RowSet::insert()
{
    beginNewRow(false);
}

void RowSet::append()
{
    beginNewRow(true);
}

// Starts a row of empty values. With 3 rows and row 1 current, insert() uses index 1 and pushes
// the old row down to 2, while append() uses index 3. The state is Insert before rowInserted goes
// out, so listeners already see the new row as pending.
void RowSet::beginNewRow(bool atEnd)
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Veri kümesi kapalı."));
    // Where the row goes is decided after the post, which may have moved rows.
    const int at = atEnd ? int(m_rows.size()) : (m_current < 0 ? 0 : m_current);
    if (m_disabled == 0)
        Q_EMIT rowAboutToBeInserted(at);
    m_rows.insert(at, Row(m_fields.size()));
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_current = at;
    ++m_changes;
    m_eof = false;
    m_state = State::Insert;
    if (m_disabled == 0) {
        Q_EMIT rowInserted(at);
        Q_EMIT currentChanged(at);
    } else {
        m_pendingReset = true;
    }
}

void RowSet::setValue(const QString& field, const QVariant& value)
{
    const int column = requireField(field);
    if (m_state != State::Edit && m_state != State::Insert)
        edit();
    // The check may raise, so it runs before the value is stored.
    checkWritable(column);
    m_rows[m_current][column] = value;
    // Marks the field as set, which lets writeInsert() tell a field given a null from one never
    // touched.
    if (m_state == State::Insert)
        m_assigned[column] = true;
    if (m_disabled == 0)
        Q_EMIT rowChanged(m_current);
    else
        m_pendingReset = true;
}

// The hook runs while the state is still Edit or Insert. If it raises, the state and backup
// survive, so the caller can correct the row or cancel. The hook gets the row by reference and may
// change it, hence rowChanged afterwards. afterEdit follows updates only, afterPost follows both
// kinds, and neither is held back by disabled controls.
void RowSet::post()
{
    if (m_state == State::Insert) {
        writeInsert(m_rows[m_current]);
    } else if (m_state == State::Edit) {
        writeUpdate(m_backup, m_rows[m_current]);
    } else {
        return;
    }
    const bool wasEdit = m_state == State::Edit;
    m_state = State::Browse;
    m_backup.clear();
    m_assigned.clear();
    if (m_disabled == 0)
        Q_EMIT rowChanged(m_current);
    if (wasEdit)
        Q_EMIT afterEdit();
    Q_EMIT afterPost();
}

void RowSet::cancel()
{
    if (m_state == State::Insert) {
        const int row = m_current;
        if (m_disabled == 0)
            Q_EMIT rowAboutToBeRemoved(row);
        m_rows.removeAt(row);
        ++m_changes;
        m_state = State::Browse;
        m_assigned.clear();
        // The next row slides into the freed index; if there is none, the last row becomes
        // current. Cancelling an append at index 3 leaves 3 rows and makes row 2 current, and an
        // emptied set gives -1.
        if (m_current >= m_rows.size())
            m_current = int(m_rows.size()) - 1;
        if (m_disabled == 0) {
            Q_EMIT rowRemoved(row);
            Q_EMIT currentChanged(m_current);
        } else {
            m_pendingReset = true;
        }
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_backup;
        m_backup.clear();
        m_state = State::Browse;
        if (m_disabled == 0)
            Q_EMIT rowChanged(m_current);
    }
}

void RowSet::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Undoing the edit first hands writeDelete() the row as it was before the edit.
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    writeDelete(m_rows[m_current]);
    const int row = m_current;
    if (m_disabled == 0)
        Q_EMIT rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    // The index often stays the same while the record under it differs: deleting row 1 of 3 leaves
    // index 1 on the former row 2. The counter tells details about that.
    ++m_changes;
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
    m_eof = m_rows.isEmpty();
    if (m_disabled == 0) {
        Q_EMIT rowRemoved(row);
        Q_EMIT currentChanged(m_current);
    } else {
        m_pendingReset = true;
    }
    Q_EMIT afterDelete();
}

void RowSet::disableControls()
{
    ++m_disabled;
}

// Calls nest, and only the one that brings the count to 0 sends signals; a surplus call does
// nothing. The flag is cleared before emitting, so a listener that disables and enables again does
// not cause a second reset. currentChanged goes out even without a pending reset, so details can
// catch up with moves made meanwhile.
void RowSet::enableControls()
{
    if (m_disabled == 0)
        return;
    if (--m_disabled > 0)
        return;
    if (m_pendingReset) {
        m_pendingReset = false;
        Q_EMIT aboutToReset();
        Q_EMIT reset();
    }
    Q_EMIT currentChanged(m_current);
}

} // namespace vt::db
