#pragma once

#include "db/Connection.h"

#include <QDialog>

namespace vt {
class DataGrid;
namespace db {
class Query;
}
} // namespace vt

namespace vt::orders {

// The lines of one order, read-only. Its opener reads them (ShowOrder) and
// shows the window.
class TSipDetay : public QDialog {
    Q_OBJECT
public:
    explicit TSipDetay(const db::Connection& data, QWidget* parent = nullptr);

    // The opener's part: read the lines of order `orderId` and fit the columns.
    void ShowOrder(int orderId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls and queries carry these names as object names.
    db::Query* linesQuery = nullptr;
    DataGrid* linesGrid = nullptr;

    void fillWidth();
};

} // namespace vt::orders
