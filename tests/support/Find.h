#pragma once

// Windows keep their controls and queries private; tests reach them by the
// object names the windows give them (the designer names of the system).

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace vt::test {

// The child of `parent` (at any depth) named `name`; fails the test when
// there is none of that type.
template <typename T> T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        ADD_FAILURE() << "no child named " << name;
    return found;
}

} // namespace vt::test
