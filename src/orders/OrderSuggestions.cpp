/*
 * Suggests order quantities for a branch from what it ordered on the same weekday in past weeks.
 * BranchHistory::read fetches the branch's lines up to the end of today and passes them to the
 * constructor, which has ComputeSuggestions work out the quantities and keeps today's lines apart.
 * The finished object answers from memory: suggestions and product facts by product ID, and
 * today's other orders holding a product. Past days feed only the suggestions, today's lines only
 * the same-day lookup.
 */
#include "orders/OrderSuggestions.h"

#include "db/Query.h"
#include "output/QuantityText.h"
#include "schema/SqlDialect.h"

#include <QCollator>
#include <QLocale>
#include <QMap>

#include <algorithm>

namespace vt::orders {

namespace {

// Takes a copy, because sorting the caller's list would destroy the day order that
// Suggestion::reason shows. An odd count gives the middle value (2, 5, 9 gives 5), an even one the
// mean of the middle two (0, 4, 6, 10 gives 5), an empty list 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    if (n == 0)
        return 0;
    return n % 2 == 1 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

// Numbers days as QDate::dayOfWeek does, 1 for Monday to 7 for Sunday. Other values give an empty
// string, such as the 0 of an invalid date.
QString TurkishWeekdayName(int dayOfWeek)
{
    static const char* const names[] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

// Lists the quantities behind the suggestion, oldest day first. With four days counted on a
// Tuesday the text begins "Son 4 Salı:"; a day without the product is listed with quantity 0.
QString Suggestion::reason() const
{
    QStringList quantities;
    for (double q : weeks)
        quantities << output::SupplierQuantityText(q);
    return QStringLiteral("Son %1 %2: %3")
        .arg(QString::number(weeks.size()), TurkishWeekdayName(weekday), quantities.join(QStringLiteral(", ")));
}

QString Suggestion::quantityText() const
{
    return output::SupplierQuantityText(quantity);
}

QHash<int, Suggestion> ComputeSuggestions(const QVector<HistoryLine>& lines, const QDate& today)
{
    // Whole weeks back, so this day has today's weekday and is itself still counted.
    // BranchHistory::read starts its query at the same day; change both together.
    const QDate earliest = today.addDays(-7 * lookBackWeeks);
    // Quantities of each product on each same weekday the branch ordered.
    QMap<QDate, QHash<int, double>> byDay;
    for (const HistoryLine& line : lines) {
        const QDate day = line.date.date();
        // Today is left out because its orders may still be incomplete and would pull the median
        // down.
        if (day >= today || day < earliest || day.dayOfWeek() != today.dayOfWeek())
            continue;
        // Several lines or orders of one day add up: 3 in one order and 2 in another count as 5.
        byDay[day][line.productId] += line.quantity;
    }
    // QMap gives its keys in ascending order, so cutting from the front keeps the latest days.
    // Only days with an order line are present: a week in which the branch ordered nothing is
    // skipped, not counted as 0.
    QList<QDate> days = byDay.keys();
    if (days.size() > suggestionWeeks)
        days = days.mid(days.size() - suggestionWeeks);
    QHash<int, Suggestion> out;
    // With too few days there is no suggestion for any product.
    if (days.size() < minimumWeeks)
        return out;
    QList<int> products;
    for (const QDate& day : std::as_const(days)) {
        for (auto it = byDay[day].cbegin(); it != byDay[day].cend(); ++it) {
            if (!products.contains(it.key()))
                products << it.key();
        }
    }
    for (int product : std::as_const(products)) {
        Suggestion s;
        s.productId = product;
        s.weekday = today.dayOfWeek();
        for (const QDate& day : std::as_const(days))
            s.weeks << byDay[day].value(product, 0);
        s.quantity = median(s.weeks);
        if (s.quantity > 0)
            out.insert(product, s);
    }
    return out;
}

BranchHistory::BranchHistory(const QDate& today, QVector<HistoryLine> lines, QHash<int, ProductFacts> products)
    : m_today(today), m_products(std::move(products))
{
    // Needs the lines of all days, so it comes before they are reduced to today's.
    m_suggestions = ComputeSuggestions(lines, today);
    // A product deleted since can be neither shown nor added.
    for (auto it = m_suggestions.begin(); it != m_suggestions.end();) {
        // Asks the member, since `products` has been moved from by now. erase() returns the next
        // entry, so the iterator is advanced only when an entry stays.
        if (m_products.contains(it.key()))
            ++it;
        else
            it = m_suggestions.erase(it);
    }
    for (const HistoryLine& line : std::as_const(lines)) {
        if (line.date.date() == today)
            m_todayLines << line;
    }
}

namespace {
// These three names must match the aliases in statement(). read() finds the columns by them and
// keeps them out of m_lineFields.
const QString orderNumberField = QStringLiteral("GECMIS_SIPARISNO");
const QString orderDateField = QStringLiteral("GECMIS_TARIH");
// The supplier now set on the product. H.* already brings the line's own TED_ID, which may differ,
// hence the separate name.
const QString productSupplierField = QStringLiteral("GECMIS_TED_ID");
} // namespace

// The branch's orders from the first weekday looked at to the end of today,
// found by the branch order index (SUBEID, TARIH); their lines by the order.
QString BranchHistory::statement()
{
    // The left join keeps lines whose product is gone, with a null URUNADI, by which read()
    // recognises them. UNVAN is likewise the title of the product's supplier, not of the line's.
    return QStringLiteral("SELECT H.*, U.ADI AS URUNADI, U.BIRIM AS BIRIM, (SELECT T.UNVAN FROM TEDARIKCI T WHERE "
                          "T.ID=U.TED_ID) AS UNVAN, S.SIPARISNO AS GECMIS_SIPARISNO, S.TARIH AS GECMIS_TARIH, "
                          "U.TED_ID AS GECMIS_TED_ID FROM SIPARIS S INNER JOIN SIPHAR H ON H.SIPARISID=S.ID "
                          "LEFT JOIN URUNLER U ON U.ID=H.URUNID WHERE S.SUBEID=:SUBEID AND S.TARIH>=:BASLA AND "
                          "S.TARIH<:BITIS");
}

BranchHistory BranchHistory::read(const db::Connection& connection, int branchId, const QDate& today)
{
    const SqlDialect& dialect = connection.dialect();
    db::Query q(connection, statement());
    q.setParam(QStringLiteral("SUBEID"), branchId);
    q.setParam(QStringLiteral("BASLA"), dialect.dayStart(today.addDays(-7 * lookBackWeeks)));
    // The end is exclusive and lies at the start of tomorrow, so orders of today are included
    // whatever their time.
    q.setParam(QStringLiteral("BITIS"), dialect.dayStart(today.addDays(1)));
    q.open();
    // Column positions are looked up once here, not again for each row.
    const int order = q.fieldIndex(QStringLiteral("SIPARISID"));
    const int number = q.fieldIndex(orderNumberField);
    const int date = q.fieldIndex(orderDateField);
    const int product = q.fieldIndex(QStringLiteral("URUNID"));
    const int quantity = q.fieldIndex(QStringLiteral("MIKTAR"));
    const int name = q.fieldIndex(QStringLiteral("URUNADI"));
    const int unit = q.fieldIndex(QStringLiteral("BIRIM"));
    const int supplier = q.fieldIndex(productSupplierField);
    const int title = q.fieldIndex(QStringLiteral("UNVAN"));
    QVector<HistoryLine> lines;
    lines.reserve(q.recordCount());
    QHash<int, ProductFacts> products;
    for (int r = 0; r < q.recordCount(); ++r) {
        HistoryLine line;
        line.orderId = q.valueAt(r, order).toInt();
        line.date = SqlDialect::readDateTime(q.valueAt(r, date));
        line.productId = q.valueAt(r, product).toInt();
        line.quantity = q.valueAt(r, quantity).toDouble();
        // Only sameDay shows order numbers, and it looks at today's lines alone.
        if (line.date.date() == today)
            line.orderNumber = q.valueAt(r, number).toString();
        const QVariant productName = q.valueAt(r, name);
        // The first row of a product supplies its facts. A product without a name is not entered,
        // which makes the constructor drop its suggestion.
        if (!productName.isNull() && !products.contains(line.productId))
            products.insert(line.productId,
                            ProductFacts{productName, q.valueAt(r, unit), q.valueAt(r, supplier), q.valueAt(r, title)});
        // Added even when the product is gone, so the day still counts as one on which the branch
        // ordered.
        lines << line;
    }
    BranchHistory history(today, std::move(lines), std::move(products));
    // Names as the server spells them (PostgreSQL in lower case).
    const QStringList own{orderNumberField, orderDateField, productSupplierField};
    for (const QString& field : q.fieldNames()) {
        if (!own.contains(field, Qt::CaseInsensitive))
            history.m_lineFields << field;
    }
    return history;
}

std::optional<Suggestion> BranchHistory::suggestion(int productId) const
{
    const auto it = m_suggestions.constFind(productId);
    if (it == m_suggestions.cend())
        return std::nullopt;
    return *it;
}

// The hash has no fixed order, so the list is sorted by product name under Turkish rules, where
// "Çay" follows "Cips" and does not land after "Zeytin". Equal names fall back to the product ID,
// which keeps the result stable. Each name is found, as the constructor removed suggestions
// without product facts.
QList<Suggestion> BranchHistory::suggestions() const
{
    QList<Suggestion> out = m_suggestions.values();
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    std::sort(out.begin(), out.end(), [&](const Suggestion& a, const Suggestion& b) {
        const int c = collator.compare(m_products.value(a.productId).name.toString(),
                                       m_products.value(b.productId).name.toString());
        return c != 0 ? c < 0 : a.productId < b.productId;
    });
    return out;
}

std::optional<ProductFacts> BranchHistory::product(int productId) const
{
    const auto it = m_products.constFind(productId);
    if (it == m_products.cend())
        return std::nullopt;
    return *it;
}

// Gives one entry per order of today that holds the product, leaving out `exceptOrderId`; an ID
// that no line carries leaves out nothing.
QVector<SameDayOrder> BranchHistory::sameDay(int productId, int exceptOrderId) const
{
    QVector<SameDayOrder> out;
    for (const HistoryLine& line : m_todayLines) {
        if (line.productId != productId || line.orderId == exceptOrderId)
            continue;
        auto it =
            std::find_if(out.begin(), out.end(), [&](const SameDayOrder& o) { return o.orderId == line.orderId; });
        // An order can hold the product on several lines; their quantities are added into its
        // single entry.
        if (it == out.end())
            out << SameDayOrder{line.orderId, line.orderNumber, line.quantity};
        else
            it->quantity += line.quantity;
    }
    // The query sets no order of rows, so sorting by ID makes the result repeatable.
    std::sort(out.begin(), out.end(),
              [](const SameDayOrder& a, const SameDayOrder& b) { return a.orderId < b.orderId; });
    return out;
}

} // namespace vt::orders
