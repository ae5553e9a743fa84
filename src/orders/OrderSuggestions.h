#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace vt::orders {

// What a branch usually orders of a product on a weekday, read from its own
// recent orders: the median of the quantities of the last `suggestionWeeks`
// same weekdays on which the branch ordered (looking back at most
// `lookBackWeeks` weeks before today; a weekday without an order of the branch
// is skipped, not counted as 0), none with fewer than `minimumWeeks` such
// weekdays. Within those weeks a product the branch did not order that day
// counts as 0, so a product ordered once in six weeks gets no suggestion; the
// median of an even number of weeks is the mean of the two middle ones; a
// median of 0 suggests nothing. Today's orders never count: they are what is
// being ordered now.
inline constexpr int suggestionWeeks = 6;
inline constexpr int minimumWeeks = 3;
inline constexpr int lookBackWeeks = 12;

// One line of the branch's orders as the history statement gives it.
struct HistoryLine {
    int orderId = 0;
    QString orderNumber;
    QDateTime date;
    int productId = 0;
    double quantity = 0;
};

// The product as a line takes it (name, unit, its own supplier and title).
struct ProductFacts {
    QVariant name, unit, supplierId, supplierTitle;
};

struct Suggestion {
    int productId = 0;
    double quantity = 0; // the median
    int weekday = 0; // 1 Monday ... 7 Sunday
    QVector<double> weeks; // the quantity of each week used, oldest first
    // "Son 6 Salı: 4, 5, 5, 6, 5, 5"
    QString reason() const;
    // The quantity as the button and the keypad show it ("5", "2,5").
    QString quantityText() const;
};

// Another order of the same branch and day holding a product.
struct SameDayOrder {
    int orderId = 0;
    QString number;
    double quantity = 0;
};

// The Turkish name of a weekday (1 Monday ... 7 Sunday).
QString TurkishWeekdayName(int dayOfWeek);

// The suggestions the lines of a branch give for `today`, by product.
QHash<int, Suggestion> ComputeSuggestions(const QVector<HistoryLine>& lines, const QDate& today);

// The recent orders of one branch, read once when the order window opens (one
// statement over the branch's orders of the last `lookBackWeeks` weeks and
// today, by the branch order index), and what the window asks of them: the
// suggestion of each product and the branch's other orders of today.
class BranchHistory {
public:
    BranchHistory() = default;
    BranchHistory(const QDate& today, QVector<HistoryLine> lines, QHash<int, ProductFacts> products);

    // The statement (parameters :SUBEID, :BASLA, :BITIS). Its columns are
    // those of a stored line as the order window's line table has them
    // (SIPHAR's own, URUNADI, BIRIM, UNVAN), then the order's number and date
    // and the product's own supplier: the window takes its line table's fields
    // from it rather than asking for them in another round trip.
    static QString statement();
    // Reads the history of `branchId` for `today`. Raises db::DbError.
    static BranchHistory read(const db::Connection& connection, int branchId, const QDate& today);

    QDate today() const { return m_today; }
    // The fields of a stored line among the statement's columns (empty before a read).
    QStringList lineFields() const { return m_lineFields; }
    bool isEmpty() const { return m_suggestions.isEmpty(); }
    std::optional<Suggestion> suggestion(int productId) const;
    // Every suggestion of a product that still exists, by product name.
    QList<Suggestion> suggestions() const;
    std::optional<ProductFacts> product(int productId) const;
    // The branch's orders of today other than `exceptOrderId` that hold `productId`.
    QVector<SameDayOrder> sameDay(int productId, int exceptOrderId) const;

private:
    QDate m_today;
    QVector<HistoryLine> m_todayLines;
    QHash<int, Suggestion> m_suggestions;
    QHash<int, ProductFacts> m_products;
    QStringList m_lineFields;
};

} // namespace vt::orders
