// What a branch usually orders on a weekday (the order window's suggestions),
// the branch's other orders of the day, and the cut-off countdown's texts.
#include "TempDatabase.h"

#include "orders/CutOffCountdown.h"
#include "orders/OrderSuggestions.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::orders;
using namespace vt::test;

namespace {

// Tuesday.
const QDate today(2026, 12, 15);

// `weeksAgo` Tuesdays before today (0: today), at 10:00; `dayShift` moves it off Tuesday.
QDateTime tuesday(int weeksAgo, int dayShift = 0)
{
    // tuesday(1, 1) is 15 December minus 7 plus 1, so Wednesday 9 December at 10:00.
    return QDateTime(today.addDays(-7 * weeksAgo + dayShift), QTime(10, 0));
}

// One history and the full set of suggestions it has to give. A product that is suggested but not
// listed in the expected table fails the case too.
struct Case {
    const char* name;
    QVector<HistoryLine> lines;
    // product -> "median | reason"; products missing get no suggestion
    QHash<int, QString> expected;
};

// Sets the four fields the cases depend on and leaves the rest of HistoryLine at its defaults.
HistoryLine line(int order, const QDateTime& date, int product, double quantity)
{
    HistoryLine l;
    l.orderId = order;
    l.date = date;
    l.productId = product;
    l.quantity = quantity;
    return l;
}

// One order per given Tuesday (weeks ago, quantity) of product 1.
QVector<HistoryLine> weeks(const QList<QPair<int, double>>& quantities, int product = 1)
{
    QVector<HistoryLine> out;
    // Orders made here count from 100, clear of the small numbers used for lines that the cases
    // add by hand.
    int order = 100;
    for (const auto& [weeksAgo, quantity] : quantities)
        out << line(order++, tuesday(weeksAgo), product, quantity);
    return out;
}

} // namespace

TEST(OrderSuggestions, MedianOfTheLastSixWeekdaysWithAnOrder)
{
    // The six latest weeks with an order are 1, 3, 4, 7, 8 and 9. The 40 of week 10 is the seventh
    // back; it would not move the median of 5, but it would show up in the reason text.
    QVector<HistoryLine> gaps = weeks({{1, 5}, {3, 6}, {4, 5}, {7, 4}, {8, 5}, {9, 5}, {10, 40}});
    // Product 2 gets 0, 3, 0, 0, 3, 0 over the six weeks. Sorted that is 0, 0, 0, 0, 3, 3, so its
    // median is 0 and it gets no suggestion, while product 1 keeps its 5. The weeks counted are
    // those in which the branch ordered at all, not those of the single product.
    QVector<HistoryLine> sometimes = weeks({{1, 4}, {2, 5}, {3, 5}, {4, 6}, {5, 5}, {6, 5}});
    sometimes << line(1, tuesday(2), 2, 3) << line(2, tuesday(5), 2, 3); // in two weeks of six: 0 four times
    // The days come to 2 + 3 = 5, 2 + 1.5 = 3.5 and 2, with the median 3.5. Taking the lines one
    // by one would give 2.
    QVector<HistoryLine> summed = weeks({{1, 2}, {2, 2}, {3, 2}});
    summed << line(7, tuesday(1).addSecs(3600), 1, 3) // a second order of the same day
           << line(8, tuesday(2), 1, 1.5); // the same product twice in one order
    // The lines added below carry 50. One such line would leave the median at 4, but it would
    // lengthen the reason or change a number in it, so the text comparison catches it.
    QVector<HistoryLine> noise = weeks({{1, 4}, {2, 4}, {3, 4}});
    noise << line(9, tuesday(0), 1, 50) // today: being ordered now
          << line(10, tuesday(1, 1), 1, 50) // a Wednesday
          << line(11, tuesday(13), 1, 50) // older than twelve weeks
          << line(12, tuesday(14), 1, 50);
    QVector<HistoryLine> supplierChanged = weeks({{1, 4}, {2, 4}, {3, 6}});

    // The reason lists the day totals from oldest to newest, while the median is taken from the
    // sorted values. Three weeks of 8, 3, 7 sort to 3, 7, 8 and give 7; four weeks of 8, 5, 3, 2
    // give the mean of 3 and 5, which is 4. Below three weeks there is no suggestion, and today's
    // order does not help to reach three.
    const Case cases[] = {
        {"every week",
         weeks({{1, 5}, {2, 5}, {3, 6}, {4, 5}, {5, 4}, {6, 5}}),
         {{1, QStringLiteral("5 | Son 6 Salı: 5, 4, 5, 6, 5, 5")}}},
        {"weeks without an order are skipped, the seventh back is not used",
         gaps,
         {{1, QStringLiteral("5 | Son 6 Salı: 5, 5, 4, 5, 6, 5")}}},
        {"a product missing in a week counts 0 there",
         sometimes,
         {{1, QStringLiteral("5 | Son 6 Salı: 5, 5, 6, 5, 5, 4")}}},
        {"fewer than three weeks", weeks({{1, 5}, {2, 5}}), {}},
        {"a branch's first week", weeks({{0, 5}, {1, 5}}), {}},
        {"three weeks", weeks({{2, 7}, {4, 3}, {6, 8}}), {{1, QStringLiteral("7 | Son 3 Salı: 8, 3, 7")}}},
        {"an even number of weeks: the middle two's mean",
         weeks({{1, 2}, {2, 3}, {3, 5}, {4, 8}}),
         {{1, QStringLiteral("4 | Son 4 Salı: 8, 5, 3, 2")}}},
        {"orders and lines of one day are summed", summed, {{1, QStringLiteral("3,5 | Son 3 Salı: 2, 3,5, 5")}}},
        {"today, other weekdays and older weeks do not count", noise, {{1, QStringLiteral("4 | Son 3 Salı: 4, 4, 4")}}},
        {"the product's supplier plays no part", supplierChanged, {{1, QStringLiteral("4 | Son 3 Salı: 6, 4, 4")}}},
        {"nothing ordered", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QHash<int, Suggestion> got = ComputeSuggestions(c.lines, today);
        QHash<int, QString> shown;
        // Collected by the suggestion's own productId and compared as a whole table, so a missing
        // suggestion, an extra one and a wrong text all fail in one check.
        for (const Suggestion& s : got)
            shown.insert(s.productId, s.quantityText() + QStringLiteral(" | ") + s.reason());
        EXPECT_EQ(shown, c.expected);
    }
}

TEST(OrderSuggestions, WeekdayNamesInTurkish)
{
    QStringList names;
    // Days run from 1 for Monday to 7 for Sunday, the numbering of QDate::dayOfWeek().
    for (int d = 1; d <= 7; ++d)
        names << TurkishWeekdayName(d);
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Pazartesi"), QStringLiteral("Salı"), QStringLiteral("Çarşamba"),
                           QStringLiteral("Perşembe"), QStringLiteral("Cuma"), QStringLiteral("Cumartesi"),
                           QStringLiteral("Pazar")}));
}

// The one statement on a real database: the branch's own orders only, the
// product as it is now (its supplier changed since), today's other orders.
TEST(OrderSuggestions, ReadFromTheBranchsOrders)
{
    TempDatabase db;
    const int kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
    const int cankaya = db.addBranch(QStringLiteral("ÇANKAYA"));
    const int oldSupplier = db.addSupplier(QStringLiteral("Eski Manav"));
    const int newSupplier = db.addSupplier(QStringLiteral("Yeni Manav"));
    const int tomato =
        db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), oldSupplier, QStringLiteral("KG"));
    const int bread = db.addProduct(QStringLiteral("Ekmek"), QStringLiteral("FIRIN"), newSupplier);
    const int gone = db.addProduct(QStringLiteral("Silinen"), QStringLiteral("FIRIN"), newSupplier);
    // Writes the date as the text that addOrder is given, with the seconds included.
    const auto at = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    int n = 0;
    for (int w = 1; w <= 4; ++w) {
        const int order = db.addOrder(kadikoy, QStringLiteral("K-%1").arg(++n), at(tuesday(w)));
        // Weeks 1 to 4 back get 5, 6, 7 and 8. Oldest first the reason reads 8, 7, 6, 5, and the
        // median is (6 + 7) / 2 = 6.5.
        db.addLine(order, tomato, 4 + w, oldSupplier);
        db.addLine(order, bread, 10, newSupplier);
        db.addLine(order, gone, 1, newSupplier);
        // Another branch's big orders never count.
        const int other = db.addOrder(cankaya, QStringLiteral("Ç-%1").arg(n), at(tuesday(w)));
        // Counted in by mistake, these would turn the totals into 105 to 108, so a missing branch
        // filter cannot go unnoticed.
        db.addLine(other, tomato, 100, oldSupplier);
    }
    // Changed after the lines were stored with the old supplier; the product's data must name the
    // new one.
    db.exec(QStringLiteral("UPDATE URUNLER SET TED_ID=%1 WHERE ID=%2").arg(newSupplier).arg(tomato));
    // Deleted after four weeks of orders, enough for a suggestion if the product still existed.
    db.exec(QStringLiteral("DELETE FROM URUNLER WHERE ID=%1").arg(gone));
    // Today's orders of the branch: two hold bread.
    const int first = db.addOrder(kadikoy, QStringLiteral("K-BUGÜN-1"), at(tuesday(0).addSecs(-3600)));
    db.addLine(first, bread, 3, newSupplier);
    const int second = db.addOrder(kadikoy, QStringLiteral("K-BUGÜN-2"), at(tuesday(0)));
    db.addLine(second, bread, 2, newSupplier);
    db.addLine(second, bread, 1, newSupplier);
    const int elsewhere = db.addOrder(cankaya, QStringLiteral("Ç-BUGÜN"), at(tuesday(0)));
    db.addLine(elsewhere, bread, 9, newSupplier);

    // Read after all the changes above; the checks that follow ask this one result.
    const BranchHistory h = BranchHistory::read(db.connection(), kadikoy, today);
    ASSERT_TRUE(h.suggestion(tomato));
    EXPECT_EQ(h.suggestion(tomato)->reason(), QStringLiteral("Son 4 Salı: 8, 7, 6, 5"));
    EXPECT_DOUBLE_EQ(h.suggestion(tomato)->quantity, 6.5);
    ASSERT_TRUE(h.product(tomato));
    EXPECT_EQ(h.product(tomato)->supplierId.toInt(), newSupplier);
    EXPECT_EQ(h.product(tomato)->supplierTitle.toString(), QStringLiteral("Yeni Manav"));
    EXPECT_EQ(h.product(tomato)->unit.toString(), QStringLiteral("KG"));
    ASSERT_TRUE(h.suggestion(bread));
    EXPECT_EQ(h.suggestion(bread)->quantityText(), QStringLiteral("10"));
    EXPECT_FALSE(h.suggestion(gone)) << "a deleted product is suggested";
    QStringList order;
    for (const Suggestion& s : h.suggestions())
        order << h.product(s.productId)->name.toString();
    EXPECT_EQ(order, QStringList({QStringLiteral("Domates"), QStringLiteral("Ekmek")}));

    // The second argument is the order being edited, which is left out. Without that, its own
    // bread would be reported as ordered elsewhere.
    const QVector<SameDayOrder> others = h.sameDay(bread, second);
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others.first().number, QStringLiteral("K-BUGÜN-1"));
    EXPECT_DOUBLE_EQ(others.first().quantity, 3);
    // With -1 no stored order is left out, as for an order that has no ID yet, so both of today's
    // orders are found. ÇANKAYA's order of the day does not appear.
    const QVector<SameDayOrder> forNew = h.sameDay(bread, -1);
    // ASSERT, because at(1) below needs two entries.
    ASSERT_EQ(forNew.size(), 2);
    EXPECT_DOUBLE_EQ(forNew.at(1).quantity, 3); // 2 + 1 in one order
    EXPECT_TRUE(h.sameDay(tomato, -1).isEmpty());

    // The line table's fields: a stored line's, as the line statement of the window gives them.
    const QStringList fields = h.lineFields();
    for (const char* f : {"ID", "SIPARISID", "URUNID", "MIKTAR", "TED_ID", "DURUM", "URUNADI", "BIRIM", "UNVAN"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) << f;
    // A column of the history reading must not slip into the fields of the line table.
    EXPECT_FALSE(fields.contains(QStringLiteral("GECMIS_TARIH"), Qt::CaseInsensitive));
}

TEST(CutOffCountdown, WhatTheStandardUserIsToldThroughTheDay)
{
    const QTime cut(17, 0);
    const QString passed = QStringLiteral("Sipariş kapanışı (17:00) geçti: bugün sipariş artık yalnızca şube "
                                          "yetkilisi ya da satınalma yöneticisi tarafından kaydedilebilir. "
                                          "Siparişiniz için onlara başvurun.");
    // Time left is rounded up to whole minutes: at 16:18:30 there are 41 minutes 30 seconds left,
    // shown as 0:42. The urgent text starts at exactly 15 minutes: 16:44:59 still reads 0:16 and
    // is Ahead, 16:45 reads 0:15 and is Urgent. The last second reads 0:01, and 17:00 itself
    // counts as passed. Other roles get no notice, and neither does anyone when the cut-off is an
    // invalid QTime.
    const struct {
        QTime now;
        codes::Role role;
        QTime cutOff;
        CutOffNotice::State state;
        QString text;
    } cases[] = {
        {QTime(14, 55), codes::RoleStandard, cut, CutOffNotice::State::Ahead,
         QStringLiteral("Sipariş kapanışına 2:05")},
        {QTime(16, 18, 30), codes::RoleStandard, cut, CutOffNotice::State::Ahead,
         QStringLiteral("Sipariş kapanışına 0:42")},
        {QTime(16, 44, 59), codes::RoleStandard, cut, CutOffNotice::State::Ahead,
         QStringLiteral("Sipariş kapanışına 0:16")},
        {QTime(16, 45), codes::RoleStandard, cut, CutOffNotice::State::Urgent,
         QStringLiteral("Sipariş kapanışına 0:15. Siparişinizi şimdi kaydedin.")},
        {QTime(16, 59, 59), codes::RoleStandard, cut, CutOffNotice::State::Urgent,
         QStringLiteral("Sipariş kapanışına 0:01. Siparişinizi şimdi kaydedin.")},
        {QTime(17, 0), codes::RoleStandard, cut, CutOffNotice::State::Passed, passed},
        {QTime(22, 30), codes::RoleStandard, cut, CutOffNotice::State::Passed, passed},
        {QTime(16, 50), codes::RoleBranchManager, cut, CutOffNotice::State::None, QString()},
        {QTime(18, 0), codes::RoleAdministrator, cut, CutOffNotice::State::None, QString()},
        {QTime(16, 50), codes::RoleStandard, QTime(), CutOffNotice::State::None, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString() + " role " + std::to_string(c.role));
        // The time is passed in, so the texts are checked without a clock or a window.
        const CutOffNotice n = CutOffNoticeAt(c.role, c.cutOff, QDateTime(today, c.now));
        EXPECT_EQ(n.state, c.state);
        EXPECT_EQ(n.text, c.text);
    }
}
