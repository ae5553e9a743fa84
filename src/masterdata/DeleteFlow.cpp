#include "masterdata/DeleteFlow.h"

#include "db/Query.h"

namespace vt::masterdata {

bool DeleteCurrentRow(QWidget* parent, db::Query& list, const DeleteFlow& flow)
{
    if (!list.isActive() || list.isEmpty())
        return false;
    const QString done = flow.doneText(list);
    if (flow.inUse && flow.inUse(list.integer(QStringLiteral("ID")))) {
        Prompts::instance().message(parent, flow.inUseText, titles::failure, flow.inUseIcon, PromptButton::Ok);
        return false;
    }
    if (!Prompts::instance().confirm(parent, flow.confirmText))
        return false;
    list.remove();
    if (flow.afterDelete)
        flow.afterDelete();
    Prompts::instance().information(parent, done, titles::success);
    return true;
}

} // namespace vt::masterdata
