#pragma once

#include <QLibrary>
#include <QString>

#include <initializer_list>
#include <utility>

namespace vt {

// Steps shared by the libraries the program loads at their first use instead
// of at its start (libodbc, libcurl).

// Loads the first of the names (with its major version, -1 for none) that
// loads; false when none does (the library's errorString() says why).
inline bool LoadFirstOf(QLibrary& library, std::initializer_list<std::pair<const char*, int>> names)
{
    for (const auto& [name, version] : names) {
        library.setFileNameAndVersion(QString::fromLatin1(name), version);
        if (library.load())
            return true;
    }
    return false;
}

// Sets `function` to the library's symbol `name`; false when it lacks it.
template <class F> bool ResolveInto(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

} // namespace vt
