#include "masterdata/SupplierPick.h"

namespace vt::masterdata {

std::optional<PickedSupplier> PickSupplier(QWidget* owner, const db::Connection& data, const QString& current)
{
    Q_UNUSED(owner) Q_UNUSED(data) Q_UNUSED(current)
    return std::nullopt; // wired to the picker when it lands
}

} // namespace vt::masterdata
