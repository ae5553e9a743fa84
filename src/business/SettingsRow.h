#pragma once

#include "db/Query.h"

namespace vt::business {

// The AYARLAR row as the settings window edits it (made by
// BusinessContext::editRow). The table has no key, so an edit is written to one
// row that still holds the values read, and an insert writes the assigned
// columns; the cut-off has a write of its own (BusinessContext::writeCutOff).
class SettingsRow : public db::Query {
    Q_OBJECT
public:
    explicit SettingsRow(const db::Connection& connection, QObject* parent = nullptr);

protected:
    void writeInsert(Row& row) override;
    void writeUpdate(const Row& before, Row& row) override;
};

} // namespace vt::business
