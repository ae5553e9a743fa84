// The order entry window's line table without the window: a real SQLite file,
// the rules the buttons apply, read back row by row.
#include "db/Connection.h"
#include "db/MemTable.h"
#include "orders/OrderLines.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using vt::masterdata::PickedProduct;
using vt::masterdata::PickedSupplier;
using vt::orders::OrderLines;

namespace {

// One row of the table as the grid shows it.
struct Line {
    QString name;
    double quantity;
    QString supplier;
    bool sent;
    // Quantities are compared exactly, which works because the values in these tests (2.5, 0.5,
    // 7.25 and the like) have exact binary forms. A value such as 0.1 that is added up in steps
    // would need a tolerance here.
    bool operator==(const Line& o) const
    {
        return name == o.name && quantity == o.quantity && supplier == o.supplier && sent == o.sent;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Line. Without it a failed rows() comparison would print raw bytes instead of names and
// quantities.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << "{" << l.name.toStdString() << ", " << l.quantity << ", " << l.supplier.toStdString() << ", "
        << (l.sent ? "sent" : "unsent") << "}";
}

// Gives each test its own temporary directory, database file and OrderLines, seeded with two
// suppliers and three products, so no test sees another's lines.
class OrderLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture object for each test, so the counter must be static to
        // keep counting: the first test opens "orderlines-1", the next "orderlines-2".
        static std::atomic<int> counter{0};
        data = vt::db::Connection::openSqlite(dir.filePath(QStringLiteral("lines.sqlite")),
                                              QStringLiteral("orderlines-%1").arg(++counter));
        data.createSchema();
        // Suppliers go in before products because the product rows store the ids returned here.
        grocer = insert(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) "
                                       "VALUES ('Çınar Toptan','','','','','Mail')"));
        meat = insert(QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) "
                                     "VALUES ('Öz Et','','','','','Mail')"));
        tomato = product(QStringLiteral("Domates"), grocer);
        mince = product(QStringLiteral("Kıyma"), meat);
        // The -1 matches neither supplier row, which makes this the product without a supplier:
        // its line shows an empty supplier name.
        orphan = product(QStringLiteral("Tuz"), -1);
        lines = std::make_unique<OrderLines>(data);
        lines->startEmpty();
    }
    void TearDown() override
    {
        // The line table was built on the connection, so it is released before the connection is
        // removed.
        lines.reset();
        data.remove();
    }

    // Runs one INSERT and returns the new row's id for later rows to refer to. A failing statement
    // is reported with its SQL, but the test carries on, so look at the first failure before any
    // later ones.
    int insert(const QString& sql)
    {
        QSqlQuery q(data.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.lastInsertId().toInt();
    }
    int product(const QString& name, int supplierId)
    {
        QSqlQuery q(data.database());
        q.prepare(QStringLiteral("INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES (?,'KG',?,'SEBZE')"));
        q.addBindValue(name);
        q.addBindValue(supplierId);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    // Copies the in-memory table in its own row order, so comparing the result with a list checks
    // the order of lines as well as their content.
    QList<Line> rows() const
    {
        const vt::db::MemTable& t = lines->table();
        QList<Line> out;
        for (int r = 0; r < t.recordCount(); ++r) {
            // Columns are found by name, so the tests do not depend on their position in the
            // table.
            const auto at = [&](const char* field) { return t.valueAt(r, t.fieldIndex(QString::fromLatin1(field))); };
            out << Line{at("URUNADI").toString(), at("MIKTAR").toDouble(), at("UNVAN").toString(),
                        at("DURUM").toBool()};
        }
        return out;
    }

    // Stands in for the quantity prompt: the returned function gives the fixed number, or nullopt
    // for a cancelled prompt.
    static std::function<std::optional<double>()> answer(std::optional<double> quantity)
    {
        return [quantity] { return quantity; };
    }

    // Declared first so that it is destroyed last: the directory holding the database file goes
    // only after the line table and the connection.
    QTemporaryDir dir;
    vt::db::Connection data;
    std::unique_ptr<OrderLines> lines;
    int grocer = 0, meat = 0, tomato = 0, mince = 0, orphan = 0;
};

TEST_F(OrderLinesTest, AddingAProductAsksOnceThenCountsUp)
{
    int asked = 0;
    const auto ask = [&asked] {
        ++asked;
        return std::optional<double>(2.5);
    };
    // The first call takes 2.5 from the prompt. The second finds the product already listed and
    // adds 1 without asking, giving 3.5 with asked still at 1.
    lines->addProduct(tomato, ask);
    lines->addProduct(tomato, ask);
    lines->addProduct(mince, answer(std::nullopt)); // "Vazgeç" adds nothing
    lines->addProduct(orphan, answer(4));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(),
              (QList<Line>{{QStringLiteral("Domates"), 3.5, QStringLiteral("Çınar Toptan"), false},
                           {QStringLiteral("Tuz"), 4, QString(), false}}));
    EXPECT_TRUE(lines->hasLine());
}

TEST_F(OrderLinesTest, PlusMinusAndDeleteWorkOnTheCurrentLine)
{
    struct Step {
        const char* what;
        std::function<void(OrderLines&)> act;
        QList<double> quantities; // Domates, Kıyma after the step
    };
    lines->addProduct(tomato, answer(2));
    lines->addProduct(mince, answer(0.5));
    // The steps share one table, so each starts from the result of the one before and their order
    // matters. Kıyma, added last, is the current line: 0.5 goes to 1.5, back to 0.5, and the next
    // -1 removes it. Domates then becomes current and takes the typed 7.25.
    const QList<Step> steps{
        {"+1 on Kıyma", [](OrderLines& l) { l.increment(); }, {2, 1.5}},
        {"-1 on Kıyma", [](OrderLines& l) { l.decrement(); }, {2, 0.5}},
        {"-1 below one removes Kıyma", [](OrderLines& l) { l.decrement(); }, {2}},
        {"a quantity typed", [](OrderLines& l) { l.setQuantity(7.25); }, {7.25}},
        {"Satır Sil", [](OrderLines& l) { l.removeCurrent(); }, {}},
        {"+1 on an empty table does nothing", [](OrderLines& l) { l.increment(); }, {}},
        {"-1 on an empty table does nothing", [](OrderLines& l) { l.decrement(); }, {}},
    };
    for (const Step& step : steps) {
        step.act(*lines);
        QList<double> quantities;
        for (const Line& l : rows())
            quantities << l.quantity;
        EXPECT_EQ(quantities, step.quantities) << step.what;
    }
    EXPECT_FALSE(lines->hasLine());
}

TEST_F(OrderLinesTest, SingleSupplierThenRevertBringsEachProductsOwnSupplier)
{
    lines->addProduct(tomato, answer(1));
    lines->addProduct(mince, answer(1));
    lines->addProduct(orphan, answer(1));
    lines->applySingleSupplier(PickedSupplier{grocer, QStringLiteral("Çınar Toptan")});
    for (const Line& l : rows())
        EXPECT_EQ(l.supplier, QStringLiteral("Çınar Toptan")) << l.name.toStdString();
    // Picked products follow the single supplier while it is chosen.
    lines->addPicked(
        {PickedProduct{mince, meat, QStringLiteral("Kıyma"), QStringLiteral("KG"), QStringLiteral("Öz Et")}},
        PickedSupplier{grocer, QStringLiteral("Çınar Toptan")});
    // Reverting changes suppliers only. The picked Kıyma stays a second line of 1 beside the
    // first, and both go back to Öz Et without being merged.
    lines->revertSuppliers();
    // The product without a supplier keeps the one it was given.
    EXPECT_EQ(rows(),
              (QList<Line>{{QStringLiteral("Domates"), 1, QStringLiteral("Çınar Toptan"), false},
                           {QStringLiteral("Kıyma"), 1, QStringLiteral("Öz Et"), false},
                           {QStringLiteral("Tuz"), 1, QStringLiteral("Çınar Toptan"), false},
                           {QStringLiteral("Kıyma"), 1, QStringLiteral("Öz Et"), false}}));
}

TEST_F(OrderLinesTest, PickedProductsCountUpPerProductAndSupplier)
{
    const PickedProduct kiyma{mince, meat, QStringLiteral("Kıyma"), QStringLiteral("KG"), QStringLiteral("Öz Et")};
    const PickedProduct tuz{orphan, -1, QStringLiteral("Tuz"), QStringLiteral("KG"), QString()};
    lines->addPicked({kiyma, tuz}, std::nullopt);
    // Picking asks for no quantity: each pick counts 1, so the same pair picked again brings both
    // lines to 2. Tuz shows that a product without a supplier is matched too.
    lines->addPicked({kiyma, tuz}, std::nullopt);
    EXPECT_EQ(rows(),
              (QList<Line>{{QStringLiteral("Kıyma"), 2, QStringLiteral("Öz Et"), false},
                           {QStringLiteral("Tuz"), 2, QString(), false}}));
    // The draft keeps -1 as the supplier id where the grid row shows an empty name.
    EXPECT_EQ(lines->drafts().at(1).supplierId.toInt(), -1);
}

TEST_F(OrderLinesTest, AStoredOrderLoadsForEditingOrAsARepeat)
{
    const int order = insert(QStringLiteral("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,"
                                            "KAYDEDEN) VALUES (1,'2026-12-01 10:00:00',0,'',0,'ESKİ-1','AHMET')"));
    // This line is stored as sent (DURUM 1) and the next as unsent, so the two ways of loading can
    // be told apart.
    insert(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (%1,%2,3,%3,1)")
               .arg(order)
               .arg(mince)
               .arg(meat));
    insert(QStringLiteral("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (%1,%2,1.5,%3,0)")
               .arg(order)
               .arg(tomato)
               .arg(grocer));
    lines->addProduct(orphan, answer(9)); // what was on screen goes
    // Both loads run on the same object, so the second also shows that loading replaces the lines
    // instead of appending. Editing keeps Kıyma's sent mark, while a repeat clears it and keeps
    // products, quantities and suppliers.
    for (const bool repeat : {false, true}) {
        lines->loadOrder(order, repeat);
        EXPECT_EQ(rows(),
                  (QList<Line>{{QStringLiteral("Kıyma"), 3, QStringLiteral("Öz Et"), !repeat},
                               {QStringLiteral("Domates"), 1.5, QStringLiteral("Çınar Toptan"), false}}))
            << (repeat ? "repeat" : "edit");
        const auto drafts = lines->drafts();
        // ASSERT stops the test here on a wrong size, since at() below must not be called with an
        // index outside the list.
        ASSERT_EQ(drafts.size(), 2);
        EXPECT_EQ(drafts.at(0).productId.toInt(), mince);
        EXPECT_EQ(drafts.at(0).supplierId.toInt(), meat);
        EXPECT_EQ(drafts.at(0).sent, !repeat);
    }
}

TEST_F(OrderLinesTest, AnEmptyLineStartedOnTheGridIsDroppedNotStored)
{
    lines->startLineWhenEmpty();
    // The started line has no product yet, so posting returns false and leaves the table without a
    // line.
    EXPECT_FALSE(lines->postPending());
    EXPECT_FALSE(lines->hasLine());
    lines->addProduct(tomato, answer(1));
    lines->startLineWhenEmpty(); // only on an empty table
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(OrderLinesTest, EveryChangeIsSignalled)
{
    int changes = 0;
    QObject::connect(lines.get(), &OrderLines::changed, [&changes] { ++changes; });
    lines->addProduct(tomato, answer(1));
    // Only the fact of a signal is checked, as one change may emit several. The count is reset
    // before the removal so that the signals from adding cannot satisfy the second check.
    EXPECT_GT(changes, 0);
    changes = 0;
    lines->removeCurrent();
    EXPECT_GT(changes, 0);
}

} // namespace
