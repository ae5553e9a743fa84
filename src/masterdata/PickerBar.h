#pragma once

#include "db/Connection.h"
#include "ui/DataGrid.h"

#include <QDialog>
#include <QString>

class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace vt::db {
class Query;
}

namespace vt::masterdata {

// The tool bar both pickers share: "Seç", an 8 pixel gap, "Vazgeç"; buttons 85
// wide (or more) with the caption beside a small picture. Object names
// "pickerBar", "selectButton", "barGap" and "cancelButton".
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

// What the two pickers share: a fixed dialog with the picker bar over a grid of
// the rows of `sql`, read-only. Enter, Return and Escape do not close it; only
// the bar's buttons (and what the picker adds) do.
class PickerDialog : public QDialog {
    Q_OBJECT
protected:
    PickerDialog(const db::Connection& data, const QString& caption, int clientWidth, int clientHeight,
                 const QString& sql, const QList<DataGrid::Column>& columns, QWidget* parent);

    db::Query* rows() const { return m_rows; }
    DataGrid* listGrid() const { return m_listGrid; }
    QVBoxLayout* pickerLayout() const { return m_layout; }

    void keyPressEvent(QKeyEvent* event) override;
    // "Seç" accepts, "Vazgeç" rejects.
    virtual void onSelectClicked();
    virtual void onCancelClicked();

private:
    db::Query* m_rows = nullptr;
    DataGrid* m_listGrid = nullptr; // "listGrid"
    QVBoxLayout* m_layout = nullptr;
};

} // namespace vt::masterdata
