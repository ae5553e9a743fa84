#pragma once

#include <QString>

namespace vt {

// The loose form under which branch names must differ: the vowels A, E, I, İ,
// O, Ö, U, Ü in both cases, the dotless ı and the space are dropped. Other
// characters keep their letter case.
QString NormalizeBranchName(const QString& name);

} // namespace vt
