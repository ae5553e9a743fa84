// The entry of the report windows' own library (velmora-tedarik-reports.so):
// the program loads it when a report is first opened, so that Qt Charts and the
// OpenGL libraries under it stay out of the program's start. It holds these
// windows and their queries only; everything else it uses is the program's own.
#include "ui/ReportLibrary.h"

#include "reports/FAnalizRaporu.h"

vt::EmbeddedWindow* vt_create_report_window(int kind, const vt::db::Connection& data,
                                            vt::business::BusinessContext& business, const vt::CurrentLogin& login)
{
    using Kind = vt::reports::TAnalizRaporu::Kind;
    static_assert(int(Kind::Urun) == 0 && int(Kind::Sube) == 1 && int(Kind::Tedarikci) == 2);
    if (kind < 0 || kind > 2)
        return nullptr;
    return new vt::reports::TAnalizRaporu(static_cast<Kind>(kind), data, business, login);
}
