#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <type_traits>

namespace vt::test {

// A window's control or query by the object name the window's documents give
// it; fails the test when there is none of that type. The window may be given
// as itself, a pointer or a smart pointer.
template <class T, class Owner> T* child(const Owner& owner, const char* name)
{
    const QObject* parent = nullptr;
    if constexpr (std::is_base_of_v<QObject, Owner>)
        parent = &owner;
    else
        parent = &*owner;
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << name << " in " << parent->objectName().toStdString();
    return found;
}

} // namespace vt::test
