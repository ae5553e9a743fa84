#pragma once

#include "db/Connection.h"
#include "masterdata/References.h"
#include "ui/Prompts.h"

#include <QString>

#include <functional>

class QWidget;

namespace vt::db {
class Query;
}

namespace vt::masterdata {

// "Sil" of the master-data lists: a row something refers to stays (told with
// `inUseText`); any other is asked about, deleted, the list refreshed, and the
// delete told.
struct DeleteFlow {
    std::function<bool(int id)> inUse; // empty: nothing keeps a row
    QString inUseText;
    PromptIcon inUseIcon = PromptIcon::Error;
    QString confirmText;
    std::function<QString(const db::Query& list)> doneText; // read before the row goes
    std::function<void()> afterDelete; // refreshes what shows the list
};

// The flow of a branch, supplier or product: kept while stored rows refer to
// it (`referrer`), with that list's own texts.
DeleteFlow ReferencedRowFlow(const db::Connection& connection, Referrer referrer);

// Runs the flow on the list's current row; nothing on an inactive or empty
// list. True when the row was deleted.
bool DeleteCurrentRow(QWidget* parent, db::Query& list, const DeleteFlow& flow);

} // namespace vt::masterdata
