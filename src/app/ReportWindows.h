#pragma once

#include <QString>
#include <QStringList>

namespace vt {

struct CurrentLogin;
class EmbeddedWindow;
namespace db {
class Connection;
}
namespace business {
class BusinessContext;
}

// The three analysis reports live in a library of their own,
// velmora-tedarik-reports.so, loaded at the first report opened: their charts
// need Qt Charts and OpenGL, which the program's start would otherwise load.
enum class ReportKind { Urun = 0, Sube = 1, Tedarikci = 2 };

// The report window of `kind`. Throws, with the reason in Turkish, when the
// library cannot be loaded.
EmbeddedWindow* CreateReportWindow(ReportKind kind, const db::Connection& data, business::BusinessContext& business,
                                   const CurrentLogin& login);

// Where the library is looked for, in order: beside the program (the build
// tree), then the package's private library folder (/usr/lib/velmora-tedarik
// for /usr/bin/velmora-tedarik).
QStringList ReportLibraryCandidates(const QString& programDir);

} // namespace vt
