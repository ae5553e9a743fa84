#pragma once

#include "db/RowSet.h"

namespace vt::db {

// An in-memory table: declared fields, rows that live only here. insert() puts
// the new row before the current one; close() discards every row.
class MemTable : public RowSet {
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);

    void addField(const QString& name);
    void setFieldNames(const QStringList& names);
    // Takes the field names of another set (a query's fields).
    void copyFieldsFrom(const RowSet& other);

    void open(); // empty and active
    void close(); // inactive, rows discarded
    void emptyTable();
};

} // namespace vt::db
