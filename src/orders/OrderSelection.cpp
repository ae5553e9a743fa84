/*
 * Lets the user pick a stored order and, only when the dialog is accepted, passes it with the
 * repeat choice to the order window.
 */
#include "orders/OrderSelection.h"

#include "orders/FSipSec.h"
#include "orders/FYeniSiparis.h"
#include "ui/Prompts.h"

#include <memory>

namespace vt::orders {

void SelectStoredOrder(TYeniSiparis& w, const vt::CurrentLogin& login)
{
    auto picker = std::make_unique<TSipSec>(w.connection(), login, &w);
    picker->FormCreate();
    if (Prompts::instance().execDialog(*picker) != QDialog::Accepted)
        return;
    w.ShowStoredOrder(picker->chosenOrder(), picker->repeatChosen());
}

} // namespace vt::orders
