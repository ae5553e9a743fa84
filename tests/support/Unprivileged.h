#pragma once

#include <QString>

#include <optional>

namespace vt::test {

// What a test run again in a child process gave.
struct ChildRun {
    bool skipped = false; // no setpriv, or the test program is out of that user's reach
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Root reads and writes every file whatever its mode, so a test of a file the
// user may not read or write shows nothing when run as root. As root, this runs
// the current test again in a child process of this test program as the user
// "nobody" (setpriv) and returns what it gave; the caller checks it and stops.
// Otherwise (not root, or already that child) returns nothing and the caller
// runs the test itself.
std::optional<ChildRun> rerunUnprivilegedIfRoot();

} // namespace vt::test
