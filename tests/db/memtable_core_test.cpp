/*
 * Drives an in-memory table through its cursor: a row is begun with insert, append or edit, filled
 * with setValue and completed with post. The tests check where rows land, which row is current
 * afterwards and which signals are sent. The last test puts a Qt item model on top of the table
 * and checks that it follows single changes at once and bulk changes in one reset.
 */
#include "db/MemTable.h"
#include "db/RowSetModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vt;

namespace {
// Reads by row index and leaves the current row alone, so it can be called between inserts whose
// position depends on that row.
QStringList column(const db::RowSet& t, const QString& field)
{
    QStringList out;
    const int c = t.fieldIndex(field);
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, c).toString();
    return out;
}
} // namespace

TEST(MemTable, InsertGoesBeforeTheCurrentRowSoRepeatedInsertsReverse)
{
    db::MemTable t;
    t.setFieldNames({QStringLiteral("SUBE"), QStringLiteral("URUN")});
    t.open();
    // Each posted row stays current, so the next one goes in front of it: x, then y x, then z y x.
    for (const QString& u : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}) {
        t.insert();
        t.setValue(QStringLiteral("URUN"), u);
        t.post();
    }
    EXPECT_EQ(column(t, QStringLiteral("URUN")),
              (QStringList{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x")}));
    // Makes x current, so w lands between y and x rather than at the front.
    t.last();
    t.insert();
    t.setValue(QStringLiteral("URUN"), QStringLiteral("w"));
    t.post();
    EXPECT_EQ(column(t, QStringLiteral("URUN")),
              (QStringList{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("x")}));
    t.close();
    EXPECT_FALSE(t.isActive());
    // Closing also drops the rows.
    EXPECT_EQ(t.recordCount(), 0);
}

// insert() and append() share one routine: a pending edit is posted first,
// then the new row goes before the current row or at the end, becomes current
// and is announced to views at its place.
TEST(MemTable, NewRowGoesBeforeTheCurrentRowOrAtTheEnd)
{
    struct Case {
        const char* name;
        int current; // row made current before; -1: an empty table
        bool pendingEdit; // the current row is being edited
        bool atEnd; // append() rather than insert()
        QStringList after; // URUN of every row, the new one "n"
        int at; // where the new row is
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"), n = QStringLiteral("n");
    const Case cases[] = {
        {"insert on an empty table", -1, false, false, {n}, 0},
        {"append on an empty table", -1, false, true, {n}, 0},
        {"insert before the second row", 1, false, false, {a, n, b, c}, 1},
        {"append from the first row", 0, false, true, {a, b, c, n}, 3},
        {"insert posts an edit first", 2, true, false, {a, b, n, QStringLiteral("c2")}, 2},
        {"append posts an edit first", 0, true, true, {QStringLiteral("a2"), b, c, n}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db::MemTable t;
        t.setFieldNames({QStringLiteral("URUN")});
        t.open();
        // With -1 the table stays empty, so the new row is added with no current row to go by.
        if (k.current >= 0) {
            for (const QString& u : {a, b, c}) {
                t.append();
                t.setValue(QStringLiteral("URUN"), u);
                t.post();
            }
            // After the appends the current row is c, so the cursor goes back to the start and
            // then moves k.current steps.
            t.first();
            for (int i = 0; i < k.current; ++i)
                t.next();
            // The edit is left unposted on purpose. With c current it becomes c2, and the
            // following insert has to store it before placing n, giving a, b, n, c2 with n at
            // index 2.
            if (k.pendingEdit) {
                t.edit();
                t.setValue(QStringLiteral("URUN"), QString(t.text(QStringLiteral("URUN")) + QStringLiteral("2")));
            }
        }
        // Created after the setup rows, so it records only the new row's signal.
        QSignalSpy inserted(&t, &db::RowSet::rowInserted);
        if (k.atEnd)
            t.append();
        else
            t.insert();
        t.setValue(QStringLiteral("URUN"), n);
        t.post();
        EXPECT_EQ(column(t, QStringLiteral("URUN")), k.after);
        EXPECT_EQ(t.currentRow(), k.at);
        // Stops here on a wrong count, because reading the first entry of an empty spy would be
        // out of range.
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted.at(0).at(0).toInt(), k.at);
    }
}

TEST(MemTable, LocatesByOneOrSeveralFieldsAndNotifies)
{
    db::MemTable t;
    t.setFieldNames({QStringLiteral("URUNID"), QStringLiteral("TED_ID"), QStringLiteral("MIKTAR")});
    t.open();
    QSignalSpy edits(&t, &db::RowSet::afterEdit);
    QSignalSpy posts(&t, &db::RowSet::afterPost);
    QSignalSpy deletes(&t, &db::RowSet::afterDelete);
    // URUNID 1 and TED_ID 5 each occur twice, so a lookup has to compare both fields to find the
    // right row.
    const int rows[][3] = {{1, 5, 2}, {1, 6, 3}, {2, 5, 4}};
    for (const auto& r : rows) {
        t.append();
        t.setValue(QStringLiteral("URUNID"), r[0]);
        t.setValue(QStringLiteral("TED_ID"), r[1]);
        t.setValue(QStringLiteral("MIKTAR"), double(r[2]));
        t.post();
    }
    EXPECT_EQ(posts.count(), 3);
    // Field names are separated by semicolons and the values follow in the same order. A match
    // becomes the current row, which is why MIKTAR then reads 3.
    EXPECT_TRUE(t.locate(QStringLiteral("URUNID;TED_ID"), {1, 6}));
    EXPECT_EQ(t.number(QStringLiteral("MIKTAR")), 3.0);
    // Both 2 and 6 are present, but in different rows, so nothing matches.
    EXPECT_FALSE(t.locate(QStringLiteral("URUNID;TED_ID"), {2, 6}));
    // The stored integers match a double and a 64-bit value, so keys compare by number and not by
    // type. This moves to the third row, which is then edited and removed.
    EXPECT_TRUE(t.locate(QStringLiteral("URUNID;TED_ID"), {QVariant(2.0), QVariant(qlonglong(5))}));

    t.edit();
    t.setValue(QStringLiteral("MIKTAR"), 9.5);
    t.post();
    // The three appended rows sent no afterEdit, whereas afterPost counts them as well as this
    // edit: 3 + 1 = 4.
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(posts.count(), 4);
    t.remove();
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(t.recordCount(), 2);
}

TEST(RowSetModel, FollowsInsertsRemovalsAndSuspendedBulkWork)
{
    db::MemTable t;
    t.setFieldNames({QStringLiteral("URUN"), QStringLiteral("MIKTAR")});
    t.open();
    // Declared after the table it points to, so it is destroyed first.
    db::RowSetModel model(&t);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    t.append();
    t.setValue(QStringLiteral("URUN"), QStringLiteral("UN"));
    t.setValue(QStringLiteral("MIKTAR"), 1234.5);
    t.post();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    // Column 1 is MIKTAR, following the order of the field names. The display text uses a
    // Turkish-style point for thousands and a comma for decimals, while EditRole gives the plain
    // number.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1.234,5"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDouble(), 1234.5);

    // From here the table grows to 51 rows while the model keeps reporting 1 and sends no insert
    // signals. Enabling the controls again makes it catch up with a single reset.
    t.disableControls();
    for (int i = 0; i < 50; ++i) {
        t.append();
        t.setValue(QStringLiteral("URUN"), QString::number(i));
        t.post();
    }
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    t.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 51);

    t.first();
    t.remove();
    EXPECT_EQ(model.rowCount(), 50);
    // The removed first row was "UN", so the first row of the bulk loop, "0", moves up to index 0.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("0"));
}
