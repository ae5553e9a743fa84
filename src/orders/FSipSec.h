#pragma once

#include "db/Connection.h"
#include "session/CurrentLogin.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

class QPushButton;

namespace vt {
class DataGrid;
namespace db {
class Query;
}
} // namespace vt

namespace vt::orders {

class OrderRows;

// The order picker: the orders the user may see, newest first. "Seç" chooses the
// current order for editing, "Tekrarla" for repeating (repeatChosen()); both refuse
// what the user's rights do not allow. "Detaylar" shows the order's lines.
class TSipSec : public QDialog {
    Q_OBJECT
public:
    TSipSec(const db::Connection& data, const vt::CurrentLogin& login, QWidget* parent = nullptr);

    void FormCreate();

    // True when the picker closed through "Tekrarla"; read after an OK.
    bool repeatChosen() const { return m_repeat; }

    // The order on the current row (read after an OK).
    const db::Query& chosenOrder() const;

    // Opens the read-only pop-up of the "Notlar" cell (object name NotesPopup).
    void ShowNotes(int sourceRow);

    void chooseClick();
    void cancelClick();
    void detailsClick();
    void repeatClick();

    // Reads the orders not read yet: a header click sorts the whole list.
    void readAllOrders();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The controls and queries carry these names as object names.
    // Reads the orders a batch at a time as the grid scrolls (see OrderRows).
    OrderRows* SipQ = nullptr;
    db::Query* SSorgu = nullptr;

    QWidget* buttonBar = nullptr;
    QPushButton* detailsButton = nullptr; // "Detaylar"
    QPushButton* repeatButton = nullptr; // "Tekrarla"
    QPushButton* chooseButton = nullptr; // "Seç"
    QPushButton* cancelButton = nullptr; // "Vazgeç"
    DataGrid* ordersGrid = nullptr;

    // The read-only pop-up of the "Notlar" cell, while it is open.
    QPointer<QFrame> NotesPopup;

    db::Connection m_data;
    vt::CurrentLogin m_login;
    bool m_repeat = false;
    qint64 m_orderCount = -1; // orders in the list, counted once the first rows are painted
    bool m_countAsked = false;
    bool m_listsAll = false;
    void CountOrders();
    void setFooter();
};

} // namespace vt::orders
