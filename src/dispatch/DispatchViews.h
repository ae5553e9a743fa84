#pragma once

// The statements behind the dispatch window's grids: the day's orders, an
// order's lines, the day's suppliers and a supplier's lines of the day. The
// runs read the day through DayLinesSql (DispatchPlan.h) instead.

#include "db/Query.h"
#include "schema/SqlDialect.h"

#include <QDate>
#include <QString>

namespace vt::dispatch {

// Statements of the dispatch window's views for the connection's dialect.
QString SipListSql(const SqlDialect& dialect);
QString SipHarSql();
QString TedListSql(const SqlDialect& dialect);
// Whose lines TedHarSql selects by :TED_ID: the supplier's, or with
// SupplierOrNone also every line without a supplier for TED_ID -1.
enum class LinesOf { Supplier, SupplierOrNone };
// With `withChanges`, DEGISTI is 1 for an unsent line its supplier already has
// at some quantity (an accepted message carried it, or the order window noted
// the change): the next run tells it as a change (ChangeNotices.h).
QString TedHarSql(const SqlDialect& dialect, LinesOf linesOf = LinesOf::Supplier, bool withChanges = false);
// The expression of DEGISTI for the line H.
QString ChangedLineSql();
// Binds the day of SipListSql, TedListSql, TedHarSql and DayLinesSql (:GUN and :ERTESI).
void BindDay(db::Query& query, const QDate& day);

} // namespace vt::dispatch
