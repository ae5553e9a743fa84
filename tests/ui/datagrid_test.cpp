/*
 * Checks the data grid as a live widget: a table in memory or a query feeds it, and the tests read
 * back cell texts, footers, column widths, the selection and the current row. Changes are followed
 * both ways: rows posted, removed or read again must show in the grid, and a row chosen in the
 * view must become the row set's current one. The table of translated grid texts is checked by
 * itself first. Expected numbers are in Turkish notation, so the tests depend on the default
 * locale set at program start.
 */
#include "GridChecks.h"
#include "TempDatabase.h"

#include "db/MemTable.h"
#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/GridTexts.h"

#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {
// The row set is declared before the grid, so the grid is destroyed first, while the rows it was
// given still exist.
struct GridFixture : ::testing::Test {
    db::MemTable rows;
    DataGrid grid;

    void SetUp() override
    {
        installGridTexts();
        // ID is a field but not a listed column. The view still has a section for it, so URUN is
        // section 1 and MIKTAR section 2 in the tests below.
        rows.setFieldNames(
            {QStringLiteral("ID"), QStringLiteral("URUN"), QStringLiteral("MIKTAR"), QStringLiteral("DURUM")});
        rows.open();
        grid.setRowSet(&rows);
        grid.setColumns({{QStringLiteral("URUN"), QStringLiteral("Ürün"), 150},
                         {QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 80},
                         {QStringLiteral("DURUM"), QStringLiteral("Bildirildi"), 60, true}});
        grid.setFooter(QStringLiteral("URUN"), DataGrid::Summary::Count);
        // The formatter applies to the footer alone: a sum of 1002.5 reads "1.002,50" there, while
        // a cell with 2.5 reads "2,5".
        grid.setFooter(QStringLiteral("MIKTAR"), DataGrid::Summary::Sum,
                       [](const QVariant& v) { return QLocale().toString(v.toDouble(), 'f', 2); });
        grid.resize(400, 300);
        grid.show();
    }

    // The tests look at the grid straight after post(), with no refresh call between, so the grid
    // has to follow the row set by itself.
    void add(int id, const QString& product, double quantity, bool sent)
    {
        rows.append();
        rows.setValue(QStringLiteral("ID"), id);
        rows.setValue(QStringLiteral("URUN"), product);
        rows.setValue(QStringLiteral("MIKTAR"), quantity);
        rows.setValue(QStringLiteral("DURUM"), sent);
        rows.post();
    }

    // Counts dark text pixels in the top band of the viewport.
    int inkAtTop()
    {
        // The viewport excludes the header, so the captions do not count as ink.
        const QImage image = grid.view()->viewport()->grab().toImage();
        int ink = 0;
        // A pixel counts as ink when its gray value is below 160, which leaves out a light
        // background. The limit of 40 pixel rows is lowered for an image that is not that high.
        for (int y = 0; y < std::min(40, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 160;
        return ink;
    }
};
} // namespace

TEST(GridTexts, TableHoldsTheNinetyOneTexts)
{
    const auto& table = gridTextTable();
    // Stops the test on a wrong size, because first() and last() below need a table that is not
    // empty.
    ASSERT_EQ(table.size(), 91);
    EXPECT_EQ(table.first().turkish, QStringLiteral("Yinelemeli seviyeler oluşturamazsınız"));
    EXPECT_EQ(table.last().turkish, QStringLiteral("Filtreler (*.flt)|*.flt"));
    EXPECT_EQ(table.last().english, QStringLiteral("Filters (*.flt)|*.flt"));
    int twoLine = 0;
    QMap<QString, int> pairs;
    for (const GridText& t : table) {
        twoLine += t.turkish.contains(QStringLiteral("\r\n"));
        ++pairs[t.english + QLatin1Char('|') + t.turkish];
    }
    EXPECT_EQ(twoLine, 1);
    EXPECT_EQ(pairs.value(QStringLiteral("AND|VE")), 2);
    EXPECT_EQ(pairs.value(QStringLiteral("OR|VEYA")), 2);
    // 91 entries give 89 different pairs: "AND" and "OR" take two entries each, and the remaining
    // 87 pairs share the remaining 87 entries, so no other pair occurs twice.
    EXPECT_EQ(pairs.size(), 89);
    installGridTexts();
    EXPECT_EQ(gridText(QStringLiteral("Delete record?")), QStringLiteral("Kayıt silinsin mi ?"));
    EXPECT_EQ(gridText(QStringLiteral("Show rows where:")), QStringLiteral("Satırları goster"));
}

TEST_F(GridFixture, EmptyGridShowsItsEmptyText)
{
    EXPECT_EQ(DataGrid::emptyText(), QStringLiteral("<Gösterilecek kayıt yok>"));
    // No row has been added yet, so the ink found here cannot come from cell texts.
    EXPECT_GT(inkAtTop(), 0);
    add(1, QStringLiteral("UN"), 1, false);
    // With one record the count is 1: the empty text does not count as a row.
    const int withRow = grid.visibleRowCount();
    EXPECT_EQ(withRow, 1);
}

TEST_F(GridFixture, ColumnsFooterAndCheckBoxes)
{
    add(1, QStringLiteral("UN"), 2.5, false);
    add(2, QStringLiteral("ŞEKER"), 1000, true);
    QHeaderView* header = grid.view()->horizontalHeader();
    EXPECT_TRUE(header->isSectionHidden(0)); // ID not listed
    EXPECT_FALSE(header->isSectionHidden(1));
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ürün"));
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(grid.cellText(0, QStringLiteral("MIKTAR")), QStringLiteral("2,5"));
    EXPECT_EQ(grid.cellText(1, QStringLiteral("DURUM")), QStringLiteral("1"));
    EXPECT_EQ(grid.footerText(QStringLiteral("URUN")), QStringLiteral("2"));
    EXPECT_EQ(grid.footerText(QStringLiteral("MIKTAR")), QStringLiteral("1.002,50"));
    // Removes "UN" through the row set, not the grid; the count in the footer must go from 2 to 1
    // without further calls.
    rows.first();
    rows.remove();
    EXPECT_EQ(grid.footerText(QStringLiteral("URUN")), QStringLiteral("1"));
}

TEST_F(GridFixture, HeaderClickSortsAndCurrentRowFollows)
{
    add(1, QStringLiteral("B"), 3, false);
    add(2, QStringLiteral("A"), 20, false);
    add(3, QStringLiteral("C"), 100, false);
    QHeaderView* header = grid.view()->horizontalHeader();
    // Statement order until a header is clicked.
    EXPECT_EQ(grid.cellText(0, QStringLiteral("URUN")), QStringLiteral("B"));
    // Clicks 5 pixels inside the left edge of the MIKTAR section. The position is relative to the
    // header's viewport, so the click is sent there. The quantities 3, 20 and 100 tell the kinds
    // of sorting apart: as numbers they give B, A, C, as text they would give C, A, B.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    QStringList byQuantity;
    for (int r = 0; r < grid.visibleRowCount(); ++r)
        byQuantity << grid.cellText(r, QStringLiteral("URUN"));
    EXPECT_EQ(byQuantity,
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")})); // numeric, not text

    // From the row set to the view: the record with ID 3 is row 2 of the row set, and viewRow()
    // translates that into the row the sorted view shows it in.
    rows.locate(QStringLiteral("ID"), 3);
    EXPECT_EQ(grid.view()->currentIndex().row(), grid.viewRow(2));
    // From the view to the row set: making view row 1 current must move the row set to "A".
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, 1)); // "A"
    EXPECT_EQ(rows.text(QStringLiteral("URUN")), QStringLiteral("A"));
}

TEST_F(GridFixture, MultiRowSelectionAndPopupOnDataCellsOnly)
{
    for (int i = 1; i <= 4; ++i)
        add(i, QStringLiteral("P%1").arg(i), i, false);
    grid.setMultiSelect(true);
    auto* sel = grid.view()->selectionModel();
    // The Rows flag extends the selection from the one cell to its whole row; row numbers start at
    // 0, so these are P2 and P4.
    sel->select(grid.view()->model()->index(1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.view()->model()->index(3, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{1, 3}));

    QMenu menu;
    menu.addAction(QStringLiteral("Sil"));
    grid.setContextMenu(&menu);
    QSignalSpy shown(&grid, &DataGrid::menuAboutToShow);
    auto* viewport = grid.view()->viewport();
    // The event goes to the viewport, with the cell's center in viewport and in screen
    // coordinates. sendEvent() delivers it before returning, so the signal can be counted at once.
    const QRect cell = grid.view()->visualRect(grid.view()->model()->index(2, 1));
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, cell.center(), viewport->mapToGlobal(cell.center()));
    QApplication::sendEvent(viewport, &onCell);
    ASSERT_EQ(shown.count(), 1);
    // The signal carries the row under the pointer, 2, although rows 1 and 3 are the selected
    // ones.
    EXPECT_EQ(shown.at(0).at(0).toInt(), 2);
    menu.hide();
    // Five pixels above the viewport's lower edge, below the last of the four rows. The count must
    // stay at 1, so no menu is announced there.
    const QPoint below(10, viewport->height() - 5);
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &onEmpty);
    EXPECT_EQ(shown.count(), 1);
}

namespace {
// A grid over a table with one long text, as the windows set them up.
struct WidthFixture : ::testing::Test {
    db::MemTable rows;
    DataGrid grid;

    // Columns, size and show() are left to each test, since the widths under test depend on them.
    void SetUp() override
    {
        installGridTexts();
        rows.setFieldNames(
            {QStringLiteral("ID"), QStringLiteral("UNVAN"), QStringLiteral("YONTEM"), QStringLiteral("IZIN")});
        rows.open();
        grid.setRowSet(&rows);
    }

    // Empties the table first, so that a repeated call does not add the rows twice. One title is
    // long and one short; ID stays unset.
    void fill()
    {
        rows.emptyTable();
        for (const char* title : {"ANADOLU UN SANAYİ VE TİCARET ANONİM ŞİRKETİ", "EGE SÜT"}) {
            rows.append();
            rows.setValue(QStringLiteral("UNVAN"), QString::fromUtf8(title));
            rows.setValue(QStringLiteral("YONTEM"), QStringLiteral("Mail"));
            rows.setValue(QStringLiteral("IZIN"), true);
            rows.post();
        }
    }

    // A field's index serves as its section number, which works because fields without a column
    // keep a hidden section.
    int section(const char* field) const
    {
        return grid.view()->horizontalHeader()->sectionSize(rows.fieldIndex(QString::fromLatin1(field)));
    }
    int textWidth(const QString& text) const { return grid.view()->fontMetrics().horizontalAdvance(text); }
};
} // namespace

// Design widths were made for a narrower font: a caption wider than its column
// widens the column; a column wide enough keeps its design width.
TEST_F(WidthFixture, DesignWidthsGrowToTheirCaptions)
{
    grid.setColumns({{QStringLiteral("UNVAN"), QStringLiteral("Ünvan"), 150},
                     {QStringLiteral("IZIN"), QStringLiteral("Başka Şubenin Siparişlerini Kopyalayabilir"), 60, true},
                     {QStringLiteral("YONTEM"), QStringLiteral("Haberleşime Yöntemi"), 30}});
    grid.resize(900, 300);
    grid.show();
    fill();
    EXPECT_EQ(test::clippedCaptions(grid, true), QStringList());
    // Stays at 150 although fill() put in a long title: here a column grows for its caption, not
    // for its contents.
    EXPECT_EQ(section("UNVAN"), 150);
    EXPECT_GT(section("IZIN"), 60);
}

// A grid that shares its width: every column gets a part in proportion to its
// own width, none stretches alone over the rest, the columns fill the grid
// exactly, and re-reading the query (as a dispatch run does) keeps the fit.
TEST(FittedGrid, SharesTheWidthAndKeepsTheFitAfterAReread)
{
    installGridTexts();
    test::TempDatabase db;
    db.addSupplier(QStringLiteral("EGE SÜT"));
    db::Query suppliers(db.connection(), QStringLiteral("SELECT ID, UNVAN, YONTEM FROM TEDARIKCI ORDER BY ID"));
    DataGrid grid;
    grid.setRowSet(&suppliers);
    grid.setColumns({{QStringLiteral("UNVAN"), QStringLiteral("Tedarikçi Ünvanı"), 100},
                     {QStringLiteral("YONTEM"), QStringLiteral("Yöntem")}});
    grid.setFitToWidth(true);
    // Proportional parts of such a width are seldom whole pixels, yet check() wants the columns to
    // add up to the viewport exactly.
    grid.resize(417, 300);
    grid.show();
    // Widths are measured once the window is really on screen, when the viewport has its final
    // size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    suppliers.open();
    grid.fitToContent();
    QHeaderView* header = grid.view()->horizontalHeader();
    // Reads the fields' positions and the widths anew at each call, so it serves before and after
    // the query is read again. The title column must be the wider one and hold the longest title
    // uncut.
    const auto check = [&](const QString& longest) {
        EXPECT_EQ(test::columnsWidth(grid), grid.view()->viewport()->width());
        EXPECT_EQ(test::clippedCaptions(grid, true), QStringList());
        const int title = header->sectionSize(suppliers.fieldIndex(QStringLiteral("UNVAN")));
        EXPECT_GT(title, header->sectionSize(suppliers.fieldIndex(QStringLiteral("YONTEM"))));
        EXPECT_GE(title, grid.view()->fontMetrics().horizontalAdvance(longest));
    };
    check(QStringLiteral("EGE SÜT"));
    const QString longTitle = QStringLiteral("ANADOLU UN SANAYİ VE TİCARET ANONİM ŞİRKETİ");
    db.addSupplier(longTitle);
    // Unlike the first time, fitToContent() is not called after the reopening: the grid has to fit
    // the new, much longer title by itself.
    suppliers.close();
    suppliers.open();
    check(longTitle);
}

// Narrower than its captions: each column keeps its caption's width and the grid scrolls.
TEST_F(WidthFixture, FitToWidthNeverCutsACaption)
{
    grid.setColumns({{QStringLiteral("UNVAN"), QStringLiteral("Tedarikçiye İletildiği Tarih"), 100},
                     {QStringLiteral("YONTEM"), QStringLiteral("Tekrarlanma Sayısı")}});
    grid.setFitToWidth(true);
    // 120 pixels are too few for both captions, so the columns together must come out wider than
    // the viewport.
    grid.resize(120, 200);
    grid.show();
    fill();
    EXPECT_EQ(test::clippedCaptions(grid), QStringList());
    EXPECT_GT(test::columnsWidth(grid), grid.view()->viewport()->width());
}
