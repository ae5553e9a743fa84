/*
 * Holds the behaviour shared by windows with a list above and a movements panel below. A derived
 * constructor must call setRows before anything else uses the list, since that creates both
 * queries and ties them to the grids. FormCreate then loads the list, while the movements query
 * stays unopened until its button is pressed. Button clicks reach the derived class through the
 * virtual handlers.
 */
#include "masterdata/ListWindow.h"

#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

namespace vt::masterdata {

ListWindow::ListWindow(const db::Connection& data, const QString& name, const QString& newCaption,
                       const QString& movementsCaption, QWidget* parent)
    : EmbeddedWindow(parent), m_data(data)
{
    setObjectName(name);
    setWindowTitle(name);
    m_layout = ListWindowLayout::build(this, newCaption, movementsCaption);
    m_lookupQuery = new db::Query(m_data, this);
    m_lookupQuery->setObjectName(QStringLiteral("lookupQuery"));

    connect(m_layout.closeButton, &QPushButton::clicked, this, [this] { Kapat(); });
    connect(m_layout.newButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { onNewClicked(); }); });
    connect(m_layout.editButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { onEditClicked(); }); });
    connect(m_layout.deleteButton, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { onDeleteClicked(); }); });
    connect(m_layout.movementsButton, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { onMovementsClicked(); }); });
}

db::Query* ListWindow::setRows(Rows rows)
{
    m_list = new db::Query(m_data, rows.listSql, this);
    m_list->setObjectName(rows.listName);
    m_list->setUpdateTable(rows.updateTable);
    m_movements = new db::Query(m_data, this);
    m_movements->setObjectName(rows.movementsName);
    m_movementsSql = rows.movementsSql;
    m_delete = std::move(rows.deleteFlow);
    // Assigned after the move, which would otherwise overwrite it. It makes the list reload once a
    // row has been deleted.
    m_delete.afterDelete = [this] { refresh(); };
    m_fitList = rows.fitList;
    listGrid()->setRowSet(m_list);
    movementsGrid()->setRowSet(m_movements);
    return m_list;
}

void ListWindow::postRow(RowChange change, const std::function<void()>& assign)
{
    // A row can be inserted or edited only in an open list, so a closed one is opened first.
    if (!m_list->isActive())
        m_list->open();
    if (change == RowChange::Insert)
        m_list->insert();
    else
        m_list->edit();
    // The callback must run between insert() or edit() and post(), as it sets the fields of the
    // row being changed. For an edit, the caller has already made the right row current.
    assign();
    m_list->post();
}

void ListWindow::FormCreate()
{
    m_layout.collapseMovements();
    m_list->close();
    m_list->open();
    if (m_fitList)
        listGrid()->fitToContent();
}

void ListWindow::refresh()
{
    // Open movements follow the list's new current row by themselves.
    m_list->close();
    m_list->open();
}

void ListWindow::onDeleteClicked()
{
    DeleteCurrentRow(this, *m_list, m_delete);
}

void ListWindow::onMovementsClicked()
{
    // Pressing the button again changes nothing while the panel is open.
    if (movementsOpen())
        return;
    m_layout.openMovements();
    m_movements->close();
    // The master and the SQL are set before open(), because the statement takes its :ID from the
    // current list row. From then on the panel follows that row.
    m_movements->setMaster(m_list);
    m_movements->setSql(m_movementsSql);
    m_movements->open();
    movementsGrid()->fitToContent();
}

} // namespace vt::masterdata
