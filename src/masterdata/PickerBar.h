#pragma once

#include "ui/DataGrid.h"

#include <QString>

class QDialog;
class QToolBar;
class QToolButton;

namespace vt::masterdata {

// The tool bar both pickers share: "Seç", an 8 pixel gap, "Vazgeç"; buttons 85
// wide (or more) with the caption beside a small picture.
struct PickerBar {
    QToolBar* bar = nullptr;
    QToolButton* select = nullptr;
    QToolButton* cancel = nullptr;
};
PickerBar MakePickerBar(QDialog* dialog);

// A read-only grid column.
DataGrid::Column gridColumn(const QString& field, const QString& caption, int width = -1);

// A fixed single border without any title-bar button.
void MakeFixedDialog(QDialog* dialog, const QString& caption, int clientWidth, int clientHeight);

// Places a dialog in the middle of its screen.
void CentreOnScreen(QDialog* dialog);

} // namespace vt::masterdata
