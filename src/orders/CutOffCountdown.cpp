#include "orders/CutOffCountdown.h"

#include "orders/OrderSaving.h"

namespace vt::orders {

CutOffNotice CutOffNoticeAt(codes::Role role, const QTime& cutOff, const QDateTime& now)
{
    CutOffNotice notice;
    if (!CutOffApplies(role, cutOff))
        return notice;
    const QTime cut(cutOff.hour(), cutOff.minute(), cutOff.second());
    const int left = now.time().secsTo(cut);
    if (left <= 0) {
        notice.state = CutOffNotice::State::Passed;
        notice.text = QStringLiteral("Sipariş kapanışı (%1) geçti: bugün sipariş artık yalnızca şube yetkilisi ya da "
                                     "satınalma yöneticisi tarafından kaydedilebilir. Siparişiniz için onlara "
                                     "başvurun.")
                          .arg(cut.toString(QStringLiteral("HH:mm")));
        return notice;
    }
    const int minutes = (left + 59) / 60;
    const QString remaining = QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    if (minutes <= urgentMinutes) {
        notice.state = CutOffNotice::State::Urgent;
        notice.text = QStringLiteral("Sipariş kapanışına %1. Siparişinizi şimdi kaydedin.").arg(remaining);
    } else {
        notice.state = CutOffNotice::State::Ahead;
        notice.text = QStringLiteral("Sipariş kapanışına %1").arg(remaining);
    }
    return notice;
}

} // namespace vt::orders
