#pragma once

#include "db/Connection.h"
#include "session/CurrentLogin.h"
#include "ui/EmbeddedWindow.h"

// The entry of the report windows' own library (velmora-tedarik-reports.so),
// which the program looks up by name after loading it (app/ReportWindows.cpp).
// kind: 0 products, 1 branches, 2 suppliers; null for any other.
extern "C" Q_DECL_EXPORT vt::EmbeddedWindow* vt_create_report_window(int kind, const vt::db::Connection& data,
                                                                     const vt::CurrentLogin& login);
