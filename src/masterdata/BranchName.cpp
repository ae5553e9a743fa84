/*
 * Reduces a name to the characters outside a fixed set, in their order: "Merkez Şube" becomes
 * "MrkzŞb".
 */
#include "masterdata/BranchName.h"

namespace vt {

QString NormalizeBranchName(const QString& name)
{
    static const QString dropped = QStringLiteral("AaEeIıİiOoÖöUuÜü ");
    QString reduced;
    reduced.reserve(name.size());
    for (QChar c : name) {
        if (!dropped.contains(c))
            reduced.append(c);
    }
    return reduced;
}

} // namespace vt
