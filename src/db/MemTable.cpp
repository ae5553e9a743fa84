/*
 * Thin wrappers over RowSet's setRows(), setFields() and clearRows(): the base holds the fields
 * and rows.
 */
#include "db/MemTable.h"

namespace vt::db {

MemTable::MemTable(QObject* parent) : RowSet(parent)
{ }

void MemTable::addField(const QString& name)
{
    QStringList names = fieldNames();
    names << name;
    setFields(names);
}

void MemTable::setFieldNames(const QStringList& names)
{
    setFields(names);
}

void MemTable::copyFieldsFrom(const RowSet& other)
{
    setFields(other.fieldNames());
}

void MemTable::open()
{
    // An active table keeps its rows when opened again; emptyTable() has no such check.
    if (isActive())
        return;
    setRows({});
}

void MemTable::close()
{
    if (isActive())
        clearRows(State::Inactive);
}

void MemTable::emptyTable()
{
    setRows({});
}

} // namespace vt::db
