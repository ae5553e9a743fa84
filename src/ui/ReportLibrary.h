#pragma once

#include <QtGlobal>

// The contract between the program and the report windows' own library
// (velmora-tedarik-reports.so), included by both sides: the library defines
// the entry; the program loads the library at the first report opened and
// looks the entry up by its name (app/ReportWindows.cpp), never linking the
// reports' code itself.

namespace vt {
class EmbeddedWindow;
struct CurrentLogin;
namespace db {
class Connection;
}
namespace business {
class BusinessContext;
}
} // namespace vt

// A new report window of `kind` (0 products, 1 branches, 2 suppliers; null for
// any other) over `data` and its business context, for `login`.
extern "C" Q_DECL_EXPORT vt::EmbeddedWindow* vt_create_report_window(int kind, const vt::db::Connection& data,
                                                                     vt::business::BusinessContext& business,
                                                                     const vt::CurrentLogin& login);

namespace vt {
// The entry's type and the name it is looked up by.
using CreateReportWindowEntry = decltype(&vt_create_report_window);
inline constexpr char createReportWindowName[] = "vt_create_report_window";
} // namespace vt
