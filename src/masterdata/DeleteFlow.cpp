/*
 * Decides whether the current row of a list may go and carries the delete out. ReferencedRowFlow
 * fills a DeleteFlow with the reference test and texts for one kind of row. DeleteCurrentRow runs
 * a flow in a fixed order: result text, in-use test, question, removal, refresh, message. A flow
 * can also be filled by hand, and leaving inUse or afterDelete empty skips that step.
 */
#include "masterdata/DeleteFlow.h"

#include "db/Query.h"

namespace vt::masterdata {

DeleteFlow ReferencedRowFlow(const db::Connection& connection, Referrer referrer)
{
    DeleteFlow flow;
    // Both values are captured by copy, so the flow stays usable after this function's arguments
    // are gone.
    flow.inUse = [connection, referrer](int id) { return IsReferenced(connection, referrer, id); };
    switch (referrer) {
    case Referrer::OrderLinesOfSupplier:
        flow.inUseText = QStringLiteral("Bu tedarikçiye ait hareketler mevcut. Silinemez.");
        flow.confirmText = QStringLiteral("Tedarikçi siliniyor. Onaylıyor musunuz?");
        flow.doneText = [](const db::Query& list) -> QString {
            return list.text(QStringLiteral("UNVAN")) + QStringLiteral(" ünvanlı tedarikçi silindi.");
        };
        break;
    case Referrer::OrderLinesOfProduct:
        flow.inUseText = QStringLiteral("Bu ürüne ait hareketler mevcut. Silinemez.");
        flow.confirmText = QStringLiteral("Ürün siliniyor. Onaylıyor musunuz?");
        flow.doneText = [](const db::Query& list) -> QString {
            return list.text(QStringLiteral("ADI")) + QStringLiteral(" adlı ürün silindi.");
        };
        break;
    case Referrer::OrdersOfBranch:
        // Its users are left in place; only orders stop a delete.
        flow.inUseText = QStringLiteral("Şubeye ait hareketler mevcut. Silinemez.");
        flow.inUseIcon = PromptIcon::Warning;
        flow.confirmText = QStringLiteral("Şube siliniyor. Onaylıyor musunuz?");
        flow.doneText = [](const db::Query&) { return QStringLiteral("Şube silindi."); };
        break;
    }
    return flow;
}

bool DeleteCurrentRow(QWidget* parent, db::Query& list, const DeleteFlow& flow)
{
    if (!list.isActive() || list.isEmpty())
        return false;
    // Built while the row is still current: after remove() the list no longer stands on it, and
    // its name could not be read.
    const QString done = flow.doneText(list);
    if (flow.inUse && flow.inUse(list.integer(QStringLiteral("ID")))) {
        Prompts::instance().message(parent, flow.inUseText, titles::failure, flow.inUseIcon, PromptButton::Ok);
        return false;
    }
    if (!Prompts::instance().confirm(parent, flow.confirmText))
        return false;
    // The removal and the re-read are one change for the list's details.
    list.disableControls();
    try {
        list.remove();
        if (flow.afterDelete)
            flow.afterDelete();
    } catch (...) {
        // A failing removal or refresh must still switch the controls back on before the exception
        // goes on to the caller.
        list.enableControls();
        throw;
    }
    list.enableControls();
    Prompts::instance().information(parent, done, titles::success);
    return true;
}

} // namespace vt::masterdata
