#pragma once

#include "schema/Codes.h"

#include <QString>

namespace vt {

// Who is working: set once by a successful login, held by the main window.
struct CurrentLogin {
    QString UserName;
    int BranchId = 0;
    codes::Role Role = codes::RoleStandard; // KULLANICILAR.YETKI
    bool CanSeeOtherBranches = false;
    bool CanRepeatOtherBranches = false;
};

} // namespace vt
