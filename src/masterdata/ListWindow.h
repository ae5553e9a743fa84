#pragma once

#include "db/Connection.h"
#include "masterdata/DeleteFlow.h"
#include "masterdata/ListWindowLayout.h"
#include "ui/EmbeddedWindow.h"

#include <functional>

namespace vt::db {
class Query;
}

namespace vt::masterdata {

// The products and suppliers windows' common part: the shared layout, the list
// read afresh on opening, "Sil" through the delete flow, "Kapat", and the
// movements panel under the list following its current row. The window adds
// what its new-row and "Düzenle" buttons do.
class ListWindow : public EmbeddedWindow {
    Q_OBJECT
public:
    void FormCreate() override;

    bool movementsOpen() const { return m_layout.movementsOpen(); }

protected:
    ListWindow(const db::Connection& data, const QString& name, const QString& newCaption,
               const QString& movementsCaption, QWidget* parent);

    // The list, its movements and how a row is deleted.
    struct Rows {
        QString listName; // the list query's object name
        QString listSql;
        QString updateTable; // the table the list writes through to
        QString movementsName; // the movements query's object name
        QString movementsSql; // parameter :ID is the list's ID
        DeleteFlow deleteFlow;
        bool fitList = false; // fits the list's columns to their content on opening
    };
    // Set once by the window's constructor; the list query, owned by the window.
    db::Query* setRows(Rows rows);
    enum class RowChange { Insert, Edit };
    // Inserts a row or edits the current one, `assign` writing its values, and
    // posts it; a closed list is opened first.
    void postRow(RowChange change, const std::function<void()>& assign);
    // Reads the list again, and the movements while they are shown.
    void refresh();

    DataGrid* listGrid() const { return m_layout.listGrid; }
    DataGrid* movementsGrid() const { return m_layout.movementsGrid; }
    // A query for the window's own look-ups ("lookupQuery").
    db::Query* lookupQuery() const { return m_lookupQuery; }

    // The new-row button and "Düzenle".
    virtual void onNewClicked() = 0;
    virtual void onEditClicked() = 0;

    db::Connection m_data;

private:
    void onDeleteClicked();
    void onMovementsClicked();

    ListWindowLayout m_layout;
    db::Query* m_lookupQuery = nullptr;
    db::Query* m_list = nullptr;
    db::Query* m_movements = nullptr;
    QString m_movementsSql;
    DeleteFlow m_delete;
    bool m_fitList = false;
};

} // namespace vt::masterdata
