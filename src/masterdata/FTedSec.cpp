/*
 * Shows the suppliers in a picker and returns the ID and title of the chosen one. PickSupplier
 * runs the steps in order: create, read the list, place it, fit the width, centre and show. "Seç",
 * a double click and Enter in the list all end in accept(), after which current() reads the row
 * the query stands on.
 */
#include "masterdata/FTedSec.h"

#include "masterdata/PickerBar.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"

#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace vt::masterdata {

TTedSec::TTedSec(const db::Connection& data, QWidget* parent)
    : PickerDialog(data, QStringLiteral("Tedarikçi Seçimi"), 428, 242, QStringLiteral("SELECT * FROM TEDARIKCI"),
                   {
                       gridColumn(QStringLiteral("UNVAN"), QStringLiteral("Ünvan"), 200),
                       gridColumn(QStringLiteral("MAIL"), QStringLiteral("Mail"), 153),
                       gridColumn(QStringLiteral("GSM"), QStringLiteral("Gsm")),
                   },
                   parent)
{
    TedSecQuery = rows();
    TedSecQuery->setObjectName(QStringLiteral("TedSecQuery"));
    // The filter sits on the inner table view, since that is what receives the keys while the list
    // has the focus.
    listGrid()->view()->installEventFilter(this);
    // A double click chooses the row.
    connect(listGrid(), &DataGrid::rowDoubleClicked, this, [this] { accept(); });
}

void TTedSec::readList()
{
    TedSecQuery->close();
    TedSecQuery->open();
}

bool TTedSec::placeOn(const QString& title)
{
    if (TedSecQuery->locate(QStringLiteral("UNVAN"), title))
        return true;
    TedSecQuery->first();
    return false;
}

PickedSupplier TTedSec::current() const
{
    // Needs a current row; "Seç" and Enter therefore test for an empty list before accepting.
    return {TedSecQuery->integer(QStringLiteral("ID")), TedSecQuery->text(QStringLiteral("UNVAN"))};
}

void TTedSec::fitWidth()
{
    setFixedWidth(qMax(width(), listGrid()->fullWidth()));
}

bool TTedSec::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listGrid()->view() && event->type() == QEvent::KeyPress)
        return chooseOnEnter(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TTedSec::onSelectClicked()
{
    if (TedSecQuery->isEmpty())
        reject();
    else
        accept();
}

bool TTedSec::chooseOnEnter(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (!TedSecQuery->isEmpty())
        accept();
    // Enter is consumed for an empty list as well, so it goes no further and the picker stays
    // open.
    return true;
}

std::optional<PickedSupplier> PickSupplier(QWidget* parent, const db::Connection& data, const QString& currentTitle)
{
    auto picker = std::make_unique<TTedSec>(data, parent);
    picker->readList();
    if (!currentTitle.isEmpty())
        picker->placeOn(currentTitle);
    // Comes before centring, which has to work with the final width.
    picker->fitWidth();
    CentreOnScreen(picker.get());
    if (Prompts::instance().execDialog(*picker) != QDialog::Accepted)
        return std::nullopt;
    // The values are taken out before the picker is destroyed on return.
    return picker->current();
}

} // namespace vt::masterdata
