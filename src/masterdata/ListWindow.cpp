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
    Panel1 = m_layout.Panel1;
    cxButton1 = m_layout.cxButton1;
    cxButton2 = m_layout.cxButton2;
    cxButton3 = m_layout.cxButton3;
    cxButton4 = m_layout.cxButton4;
    cxButton5 = m_layout.cxButton5;
    cxGrid1 = m_layout.cxGrid1;
    cxSplitter1 = m_layout.cxSplitter1;
    cxPageControl2 = m_layout.cxPageControl2;
    cxTabSheet1 = m_layout.cxTabSheet1;
    cxGrid2 = m_layout.cxGrid2;
    Sorgu = new db::Query(m_data, this);
    const QList<QPair<QObject*, const char*>> names{
        {Panel1, "Panel1"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}, {cxButton3, "cxButton3"},
        {cxButton4, "cxButton4"}, {cxButton5, "cxButton5"}, {cxGrid1, "cxGrid1"}, {cxSplitter1, "cxSplitter1"},
        {cxPageControl2, "cxPageControl2"}, {cxTabSheet1, "cxTabSheet1"}, {cxGrid2, "cxGrid2"}, {Sorgu, "Sorgu"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButton2Click(); }); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButton3Click(); }); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButton4Click(); }); });
    connect(cxButton5, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButton5Click(); }); });
}

void ListWindow::setRows(db::Query* list, db::Query* movements, const QString& movementsSql, DeleteFlow deleteFlow,
                         bool fitList)
{
    m_list = list;
    m_movements = movements;
    // The window's documents name its list and movements queries.
    Q_ASSERT(!list->objectName().isEmpty() && !movements->objectName().isEmpty());
    m_movementsSql = movementsSql;
    m_delete = std::move(deleteFlow);
    m_delete.afterDelete = [this] { refresh(); };
    m_fitList = fitList;
    cxGrid1->setRowSet(m_list);
    cxGrid2->setRowSet(m_movements);
}

void ListWindow::FormCreate()
{
    m_layout.collapseMovements();
    m_list->close();
    m_list->open();
    if (m_fitList)
        cxGrid1->fitToContent();
}

void ListWindow::refresh()
{
    // Open movements follow the list's new current row by themselves.
    m_list->close();
    m_list->open();
}

void ListWindow::cxButton1Click()
{
    Kapat();
}

void ListWindow::cxButton4Click()
{
    DeleteCurrentRow(this, *m_list, m_delete);
}

void ListWindow::cxButton5Click()
{
    if (m_layout.movementsOpen())
        return;
    m_layout.openMovements();
    m_movements->close();
    m_movements->setMaster(m_list);
    m_movements->setSql(m_movementsSql);
    m_movements->open();
    cxGrid2->fitToContent();
}

} // namespace vt::masterdata
