// What the dispatch window tells the manager about a day besides its lines:
// the branches without an order (with their last order's day) and the lines a
// branch ordered in two orders of the day.
#include "TempDatabase.h"

#include "dispatch/DayDuplicates.h"
#include "dispatch/MissingBranches.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using namespace vt::test;

namespace {

const QDate day(2026, 12, 15);

class DayNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
        cankaya = db.addBranch(QStringLiteral("ÇANKAYA"));
        besiktas = db.addBranch(QStringLiteral("BEŞİKTAŞ"));
        izmir = db.addBranch(QStringLiteral("İZMİR"));
        supplier = db.addSupplier(QStringLiteral("Manav"));
        tomato = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), supplier);
        bread = db.addProduct(QStringLiteral("Ekmek"), QStringLiteral("FIRIN"), supplier);
    }

    TempDatabase db;
    int kadikoy = 0, cankaya = 0, besiktas = 0, izmir = 0, supplier = 0, tomato = 0, bread = 0;
};

} // namespace

TEST_F(DayNotes, BranchesWithoutAnOrderOfTheDayWithTheirLastOrder)
{
    // KADIKÖY ordered on the day (just after midnight and just before the next).
    db.addLine(db.addOrder(kadikoy, QStringLiteral("K-1"), QStringLiteral("2026-12-15 00:00:00")), tomato, 1, supplier);
    // ÇANKAYA last ordered two days before, and once after the day (not "before" it).
    db.addLine(db.addOrder(cankaya, QStringLiteral("Ç-1"), QStringLiteral("2026-12-01 09:00:00")), tomato, 1, supplier);
    db.addLine(db.addOrder(cankaya, QStringLiteral("Ç-2"), QStringLiteral("2026-12-13 23:59:59")), tomato, 1, supplier);
    db.addLine(db.addOrder(cankaya, QStringLiteral("Ç-3"), QStringLiteral("2026-12-16 00:00:00")), tomato, 1, supplier);
    // BEŞİKTAŞ never ordered; İZMİR ordered the day before.
    db.addLine(db.addOrder(izmir, QStringLiteral("İ-1"), QStringLiteral("2026-12-14 18:00:00")), bread, 1, supplier);

    const QVector<MissingBranch> missing = ReadMissingBranches(db.connection(), day);
    QStringList shown;
    for (const MissingBranch& b : missing)
        shown << b.name + QStringLiteral(": ") + b.lastOrderText();
    // In Turkish order: B, Ç, İ.
    EXPECT_EQ(
        shown,
        QStringList({QStringLiteral("BEŞİKTAŞ: hiç siparişi yok"), QStringLiteral("ÇANKAYA: son sipariş 13.12.2026"),
                     QStringLiteral("İZMİR: son sipariş 14.12.2026")}));
    EXPECT_EQ(MissingBranchesText(missing, day),
              QStringLiteral("15.12.2026 günü siparişi olmayan şubeler (3); iletimden önce aranabilir:\n"
                             "  BEŞİKTAŞ: hiç siparişi yok\n"
                             "  ÇANKAYA: son sipariş 13.12.2026\n"
                             "  İZMİR: son sipariş 14.12.2026"));
    EXPECT_EQ(MissingBranchesText({}, day), QStringLiteral("15.12.2026 günü her şubenin siparişi var."));
}

TEST_F(DayNotes, LinesABranchOrderedInTwoOrdersOfTheDay)
{
    const int k1 = db.addOrder(kadikoy, QStringLiteral("K-1"), QStringLiteral("2026-12-15 08:00:00"));
    const int k1Tomato = db.addLine(k1, tomato, 5, supplier);
    const int k1Bread = db.addLine(k1, bread, 2, supplier);
    const int k2 = db.addOrder(kadikoy, QStringLiteral("K-2"), QStringLiteral("2026-12-15 11:00:00"));
    const int k2Tomato = db.addLine(k2, tomato, 3, supplier);
    // The same product in another branch's order, and in KADIKÖY's order of the day before: no mark.
    const int c1 = db.addOrder(cankaya, QStringLiteral("Ç-1"), QStringLiteral("2026-12-15 09:00:00"));
    const int c1Bread = db.addLine(c1, bread, 4, supplier);
    db.addLine(db.addOrder(kadikoy, QStringLiteral("K-0"), QStringLiteral("2026-12-14 09:00:00")), bread, 1, supplier);
    // One order with the product twice is not two orders.
    const int i1 = db.addOrder(izmir, QStringLiteral("İ-1"), QStringLiteral("2026-12-15 10:00:00"));
    const int i1a = db.addLine(i1, bread, 1, supplier);
    db.addLine(i1, bread, 1, supplier);

    const QHash<qlonglong, QString> marks = ReadDayDuplicates(db.connection(), day);
    EXPECT_EQ(marks.value(k1Tomato), QStringLiteral("K-2: 3"));
    EXPECT_EQ(marks.value(k2Tomato), QStringLiteral("K-1: 5"));
    EXPECT_FALSE(marks.contains(k1Bread));
    EXPECT_FALSE(marks.contains(c1Bread));
    EXPECT_FALSE(marks.contains(i1a));
    EXPECT_EQ(marks.size(), 2);
}
