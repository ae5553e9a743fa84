#pragma once

#include "db/Connection.h"
#include "masterdata/DeleteFlow.h"
#include "masterdata/ListWindowLayout.h"
#include "ui/EmbeddedWindow.h"

namespace vt::db {
class Query;
}

namespace vt::masterdata {

// The products and suppliers windows' common part: the shared layout, the list
// read afresh on opening, "Sil" through the delete flow, "Kapat", and the
// movements panel under the list following its current row.
class ListWindow : public EmbeddedWindow {
    Q_OBJECT
public:
    void FormCreate() override;

    bool movementsOpen() const { return m_layout.movementsOpen(); }

    void cxButton1Click();
    virtual void cxButton2Click() = 0;
    virtual void cxButton3Click() = 0;
    void cxButton4Click();
    void cxButton5Click();

protected:
    // The controls carry these names as object names.
    QWidget* Panel1 = nullptr;
    QPushButton* cxButton2 = nullptr;  // new
    QPushButton* cxButton3 = nullptr;  // "Düzenle"
    QPushButton* cxButton4 = nullptr;  // "Sil"
    QPushButton* cxButton5 = nullptr;  // movements
    QPushButton* cxButton1 = nullptr;  // "Kapat"
    DataGrid* cxGrid1 = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QTabWidget* cxPageControl2 = nullptr;
    QWidget* cxTabSheet1 = nullptr;
    DataGrid* cxGrid2 = nullptr;

    db::Query* Sorgu = nullptr;

    ListWindow(const db::Connection& data, const QString& name, const QString& newCaption,
               const QString& movementsCaption, QWidget* parent);

    // The list, its movements (parameter :ID is the list's ID) and how a row is
    // deleted; set once by the window's constructor. `fitList` fits the list's
    // columns to their content on opening.
    void setRows(db::Query* list, db::Query* movements, const QString& movementsSql, DeleteFlow deleteFlow,
                 bool fitList);
    // Reads the list again, and the movements while they are shown.
    void refresh();

    db::Connection m_data;

private:
    ListWindowLayout m_layout;
    db::Query* m_list = nullptr;
    db::Query* m_movements = nullptr;
    QString m_movementsSql;
    DeleteFlow m_delete;
    bool m_fitList = false;
};

} // namespace vt::masterdata
