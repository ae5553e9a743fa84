#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "masterdata/Picked.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vt {
class DataGrid;
}

namespace vt::masterdata {

// The product picker: every product with its default supplier; the user selects
// one or several rows (Ctrl, Shift) and presses "Seç". Reads, never writes.
class TUrunSec : public QDialog {
    Q_OBJECT
public:
    explicit TUrunSec(const db::Connection& data, QWidget* parent = nullptr);

    // Reads the list afresh; the creator calls it once before showing.
    void FormCreate();

    // The selected rows as the grid shows them: view rows, in view order.
    QList<int> selectedViewRows() const;

    db::Query* Urun = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;   // "Seç"
    QToolButton* ToolButton3 = nullptr;   // "Vazgeç"
    DataGrid* cxGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ToolButton1Click();
    void ToolButton3Click();
};

// The caller's side of the product picker: creates it on `parent`, reads the list,
// shows it. Nothing on "Vazgeç"; on "Seç" the selected products in the order the
// grid shows them (possibly none).
std::optional<QList<PickedProduct>> PickProducts(QWidget* parent, const db::Connection& data);

} // namespace vt::masterdata
