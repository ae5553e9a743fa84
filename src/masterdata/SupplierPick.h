#pragma once

#include "db/Connection.h"

#include <QString>

#include <optional>

class QWidget;

namespace vt::masterdata {

struct PickedSupplier {
    int id = 0;
    QString unvan;
};

// Shows the supplier picker owned by `owner`, on the first supplier titled
// `current` when there is one; the chosen supplier, nothing on Cancel.
std::optional<PickedSupplier> PickSupplier(QWidget* owner, const db::Connection& data, const QString& current);

} // namespace vt::masterdata
