#include "orders/OrderSelection.h"

#include "db/MemTable.h"
#include "orders/OrderLines.h"
#include "db/Query.h"
#include "orders/FSipSec.h"
#include "orders/FYeniSiparis.h"
#include "schema/SqlDialect.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace vt::orders {

void SelectStoredOrder(TYeniSiparis& w, const vt::CurrentLogin& login)
{
    auto picker = std::make_unique<TSipSec>(w.connection(), login, &w);
    picker->FormCreate();
    if (Prompts::instance().execDialog(*picker) != QDialog::Accepted)
        return;

    if (w.DxHar->isActive() && w.DxHar->recordCount() > 0 && !w.OrderSaved) {
        const PromptButton answer = Prompts::instance().message(
            &w, QStringLiteral("Ekrandaki işlem kayıt edilmemiş. Kayıt etmek ister misiniz?"), titles::confirm,
            PromptIcon::None, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel || answer == PromptButton::None)
            return;
        if (answer == PromptButton::Yes)
            w.SaveOrder();
    }

    const db::Query& chosen = picker->chosenOrder();
    const int orderId = chosen.integer(QStringLiteral("ID"));
    const bool repeat = picker->tekrarla;
    // Another order comes on screen: the next save makes its own key.
    w.m_saveKey.clear();
    if (repeat) {
        // A repeat is a new order for the branch on screen; branch and note stay.
        w.OrderSaved = false;
        w.CurrentOrderId = -1;
        w.SingleSupplierId = -1;
        w.setOrderDate(w.now());
        w.cxTextEdit1->setText(w.NextOrderNumber());
    } else {
        w.CurrentOrderId = orderId;
        w.cxTextEdit1->setText(chosen.text(QStringLiteral("SIPARISNO")));
        w.setOrderDate(SqlDialect::readDateTime(chosen.value(QStringLiteral("TARIH"))));
        w.cxComboBox1->setCurrentIndex(w.cxComboBox1->findText(chosen.text(QStringLiteral("SUBE")), Qt::MatchExactly));
        w.cxMemo1->setPlainText(chosen.text(QStringLiteral("NOTLAR")));
    }
    w.lines().loadOrder(orderId, repeat);
    // Loading lines is no change of an opened order; a repeat is unsaved until stored.
    w.OrderSaved = !repeat;
}

} // namespace vt::orders
