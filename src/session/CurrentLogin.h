#pragma once

#include <QString>

namespace vt {

// Who is working: set once by a successful login, held by the main window.
struct CurrentLogin {
    QString UserName;
    int BranchId = 0;
    int Role = 0;
    bool CanSeeOtherBranches = false;
    bool CanRepeatOtherBranches = false;
};

} // namespace vt
