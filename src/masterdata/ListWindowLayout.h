#pragma once

#include "ui/DataGrid.h"

#include <QString>

class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;

namespace vt::masterdata {

// The layout the products and suppliers windows share: a button panel on top
// ("new", "Düzenle", "Sil" on the left; the movements button and "Kapat" on the
// right), the list, and below it a movements tab behind a splitter. The parts
// carry their member names as object names.
struct ListWindowLayout {
    QWidget* buttonPanel = nullptr;
    QPushButton* newButton = nullptr; // "Yeni ..."
    QPushButton* editButton = nullptr; // "Düzenle"
    QPushButton* deleteButton = nullptr; // "Sil"
    QPushButton* movementsButton = nullptr; // "... Hareketleri"
    QPushButton* closeButton = nullptr; // "Kapat"
    QSplitter* splitter = nullptr;
    DataGrid* listGrid = nullptr;
    QTabWidget* movementsTabs = nullptr;
    QWidget* movementsPage = nullptr;
    DataGrid* movementsGrid = nullptr;

    static ListWindowLayout build(QWidget* window, const QString& newCaption, const QString& movementsCaption);

    void collapseMovements();
    // Shows the movements panel at 250 pixels.
    void openMovements();
    bool movementsOpen() const;

    bool opened = false; // before the splitter is laid out
};

// A grid column of the list windows.
DataGrid::Column listColumn(const QString& field, const QString& caption, int width = -1, bool check = false,
                            db::RowSetModel::Formatter format = {});
// Order dates as the grids show dates, whichever way the database hands them over.
QString orderDateText(const QVariant& value);
// Empty texts are stored as empty, not as null.
QString storedText(const QString& text);
// Empty once every space is removed.
bool isBlank(const QString& text);

} // namespace vt::masterdata
