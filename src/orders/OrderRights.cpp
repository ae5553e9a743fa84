/*
 * Decides from the login and an order's branch what a user may do, and builds the SQL text for
 * listing and counting orders. Nothing here reads the database: the caller passes in the rights,
 * runs the statements and binds their parameters.
 */
#include "orders/OrderRights.h"

#include "schema/Codes.h"

namespace vt::orders {

bool CanEditOrder(const vt::CurrentLogin& login, int orderBranchId)
{
    // Roles compare by value, so one ranked above administrator passes too.
    return login.Role >= codes::RoleAdministrator || orderBranchId == login.BranchId;
}

bool CanRepeatOrder(const vt::CurrentLogin& login, int orderBranchId)
{
    return login.CanRepeatOtherBranches || orderBranchId == login.BranchId;
}

bool CanSeeOrderDetails(const vt::CurrentLogin& login, int orderBranchId)
{
    return login.CanSeeOtherBranches || orderBranchId == login.BranchId;
}

bool ListsAllBranches(const vt::CurrentLogin& login, bool branchSeesOthers)
{
    return login.Role == codes::RoleAdministrator || branchSeesOthers;
}

QString OrderListStatement(bool allBranches)
{
    const QString head =
        QStringLiteral("SELECT *,(SELECT SUBE FROM SUBELER WHERE ID=SIPARIS.SUBEID) AS SUBE FROM SIPARIS");
    if (allBranches)
        return head + QStringLiteral(" ORDER BY TARIH DESC");
    return head + QStringLiteral(" WHERE SUBEID=:SUBEID ORDER BY TARIH DESC");
}

QString OrderRowsByIdStatement(int count)
{
    QStringList ids;
    // A count of 2 gives IN (:I0,:I1). The count must be at least 1, and the rows come back in no
    // set order.
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral(":I%1").arg(i);
    return QStringLiteral(
               "SELECT *,(SELECT SUBE FROM SUBELER WHERE ID=SIPARIS.SUBEID) AS SUBE FROM SIPARIS WHERE ID IN (%1)")
        .arg(ids.join(QLatin1Char(',')));
}

QString OrderCountStatement(bool allBranches)
{
    const QString head = QStringLiteral("SELECT COUNT(*) AS ADET FROM SIPARIS");
    // This filter must match OrderListStatement's, or count and list disagree.
    return allBranches ? head : head + QStringLiteral(" WHERE SUBEID=:SUBEID");
}

} // namespace vt::orders
