// The three analysis report windows, opened from the ribbon with real clicks,
// driven by keys on their choices, and their outputs read back.
#include "app/MainForm.h"
#include "app/Windows.h"
#include "reports/FAnalizRaporu.h"
#include "ui/DataGrid.h"
#include "ui/ReportLibrary.h"
#include "ui/Ribbon.h"

#include "../output/OutputReaders.h"
#include "Find.h"
#include "OnScreen.h"
#include "ReportFixture.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <cmath>

#include <gtest/gtest.h>

using namespace vt;
using vt::reports::TAnalizRaporu;

namespace {

// The save prompts below are expected with exactly these filters.
const QString pdfFilter = QStringLiteral("Adobe Pdf Dosyaları|*.pdf");
const QString xlsFilter = QStringLiteral("Excel Dosyaları|*.xls");
// The sum of the eight March lines, one figure per unit since ADET, KG and KOLİ cannot be added
// together: 10 + 5, then 5 + 25 + 1.5 + 2.5, then 2 + 3.
const QString allMarch = QStringLiteral("15,00 ADET; 34,00 KG; 5,00 KOLİ");

// Reads one bar set of a chart. A missing chart series, one that is not a bar series or a set
// number too high gives an empty list, so the comparison in the test fails instead of the program
// crashing.
QVector<double> barValues(QChartView* view, int set)
{
    QVector<double> values;
    const auto series = view->chart()->series();
    if (series.isEmpty())
        return values;
    auto* bars = qobject_cast<QAbstractBarSeries*>(series.first());
    if (!bars || set >= bars->count())
        return values;
    // Lying bars are kept from the bottom up: read them from the top.
    for (int i = bars->barSets()[set]->count() - 1; i >= 0; --i)
        values << bars->barSets()[set]->at(i);
    return values;
}

// Takes the texts as the grid shows them, in its current order and after its filters, total rows
// included.
QStringList gridColumn(DataGrid* grid, const QString& field)
{
    QStringList values;
    for (int r = 0; r < grid->visibleRowCount(); ++r)
        values << grid->cellText(r, field);
    return values;
}

// Picks an entry of a combo box the way a keyboard user does: focus, then Up or Down.
void chooseByKeys(QComboBox* box, const QString& text)
{
    // Matched by text, so the tests do not depend on an entry's position. A text that is not in
    // the list ends this helper, but not the test that called it.
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    box->setFocus();
    // The guard ends the loop after 200 keys if the selection never arrives, for instance because
    // a key is ignored; the check below then fails instead of the test hanging. If the entry is
    // already current, no key is pressed and nothing changes.
    for (int guard = 0; box->currentIndex() != target && guard < 200; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentText(), text);
}

// The members depend on their order: the data is written through the database declared above it,
// and the main window, declared last, is destroyed first, while the database it uses is still
// there.
struct ReportWindows : ::testing::Test {
    test::TempDatabase db;
    test::ReportFixture data{db.connection()};
    TMain main;

    void SetUp() override
    {
        main.setData(db.connection());
        main.setBusiness(db.business());
        // The day the quick choices count from.
        db.business().clock().setFixed(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
        // The reports open only for an administrator, as the last test of this file shows, so the
        // other tests log in as one.
        vt::CurrentLogin login;
        login.UserName = QStringLiteral("YÖNETİCİ");
        login.Role = vt::codes::RoleAdministrator;
        login.CanSeeOtherBranches = login.CanRepeatOtherBranches = true;
        main.setCurrentLogin(login);
        RegisterWindows(main);
        // The program loads the reports' library at the first report; this test
        // program has the library's code linked in and gives its entry directly.
        for (const auto& [kind, number] :
             {std::pair{TMain::WindowKind::UrunAnaliz, 0}, std::pair{TMain::WindowKind::SubeAnaliz, 1},
              std::pair{TMain::WindowKind::TedarikciAnaliz, 2}}) {
            // The factories are set after RegisterWindows(), so these are the last ones given.
            // Each lambda copies its number, because it runs when a ribbon button is clicked, long
            // after the loop has ended.
            main.setWindowFactory(kind, [number](TMain& m) {
                return vt_create_report_window(number, m.data(), m.business(), m.CurrentLogin());
            });
        }
        main.resize(1366, 800);
        main.show();
        // Clicks at screen positions need a window that is really shown, so no test goes on
        // without one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // Opens a report from its ribbon button and shows March 2025 ("Bu Ay" on 12 March).
    TAnalizRaporu* open(QToolButton* button)
    {
        // An empty text means that the button can be reached; otherwise the text gives the reason
        // and shows up in the failure.
        EXPECT_EQ(test::whyNotReachable(button), QString());
        test::clickWhereShown(button);
        // Another kind of window, or none, gives null, so callers check the result before using
        // it.
        auto* w = qobject_cast<TAnalizRaporu*>(main.embeddedWindow());
        if (!w)
            return nullptr;
        // The detour over "Geçen Ay" makes sure the choice changes. If "Bu Ay" were current from
        // the start, choosing it alone would press no key, and nothing would show that the quick
        // choice sets the dates.
        chooseByKeys(test::child<QComboBox>(w, "quickRangeList"), QStringLiteral("Geçen Ay"));
        chooseByKeys(test::child<QComboBox>(w, "quickRangeList"), QStringLiteral("Bu Ay"));
        return w;
    }
};

TEST_F(ReportWindows, ProductsGridFooterChartsAndCrossTab)
{
    TAnalizRaporu* w = open(test::child<QToolButton>(&main, "productReportButton"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("UrunAnaliz"));
    EXPECT_EQ(test::child<QDateEdit>(w, "firstDayEdit")->date(), QDate(2025, 3, 1));
    EXPECT_EQ(test::child<QDateEdit>(w, "lastDayEdit")->date(), QDate(2025, 3, 31));
    // The charts are tested through their viewports, the widgets that receive the mouse inside a
    // scroll area.
    for (QWidget* control :
         QList<QWidget*>{test::child<QDateEdit>(w, "firstDayEdit"), test::child<QDateEdit>(w, "lastDayEdit"),
                         test::child<QComboBox>(w, "quickRangeList"), test::child<QComboBox>(w, "branchFilter"),
                         test::child<QComboBox>(w, "departmentFilter"), test::child<QComboBox>(w, "supplierFilter"),
                         test::child<QComboBox>(w, "productFilter"), test::child<QComboBox>(w, "periodList"),
                         test::child<QPushButton>(w, "pdfButton"), test::child<QPushButton>(w, "excelButton"),
                         test::child<QPushButton>(w, "printButton"), test::child<QPushButton>(w, "closeButton"),
                         test::child<QChartView>(w, "mainChart")->viewport(),
                         test::child<QChartView>(w, "detailChart")->viewport()})
        EXPECT_EQ(test::whyNotReachable(control), QString()) << control->objectName().toStdString();

    // ÇAY stands before ŞEKER and ŞEKER before UN; an order by character code would put both
    // behind UN. AYRAN takes two rows, one per unit.
    EXPECT_EQ(gridColumn(test::child<DataGrid>(w, "reportGrid"), QStringLiteral("ADI")),
              (QStringList{QStringLiteral("AYRAN"), QStringLiteral("AYRAN"), QStringLiteral("ÇAY"),
                           QStringLiteral("ŞEKER"), QStringLiteral("UN")}));
    // UN shows 25 and not 125, as the 100 KG ordered on 1 April lie outside the range.
    EXPECT_EQ(gridColumn(test::child<DataGrid>(w, "reportGrid"), QStringLiteral("MIKTAR")),
              (QStringList{QStringLiteral("15,00"), QStringLiteral("5,00"), QStringLiteral("1,50"),
                           QStringLiteral("7,50"), QStringLiteral("25,00")}));
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->footerText(QStringLiteral("MIKTAR")), allMarch);
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->footerText(QStringLiteral("ADI")), QStringLiteral("5 ürün"));
    // The bars agree with the number of March lines: two each for AYRAN in ADET, AYRAN in KOLİ and
    // ŞEKER, one each for ÇAY and UN. The longest come first, unlike the grid's order by name.
    EXPECT_EQ(barValues(test::child<QChartView>(w, "mainChart"), 0), (QVector<double>{2, 2, 2, 1, 1}));

    // The week cross-tab, and the trend of the product chosen in the grid.
    chooseByKeys(test::child<QComboBox>(w, "periodList"), QStringLiteral("Haftalık"));
    // A week's column is named after its Monday. Row 1 is AYRAN in KOLİ, of which İZMİR ordered 3
    // on 17 March.
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->cellText(1, QStringLiteral("P_2025-03-17")),
              QStringLiteral("3,00"));
    // Under the products, one total row per unit.
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->cellText(6, QStringLiteral("BIRIM")), QStringLiteral("KG"));
    // The KG of that week are 5 ŞEKER, 25 UN and 1.5 ÇAY. The orders of 23:59 and 00:00 fall on
    // different days but in the same week.
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->cellText(6, QStringLiteral("P_2025-03-10")),
              QStringLiteral("31,50"));
    test::child<DataGrid>(w, "reportGrid")->view()->setFocus();
    // One step down reaches the second row, AYRAN in KOLİ, and the trend has to follow the
    // selection.
    QTest::keyClick(test::child<DataGrid>(w, "reportGrid")->view(), Qt::Key_Down);
    // value(0) gives null for a chart without series, which the check below catches.
    auto* trend = qobject_cast<QLineSeries*>(test::child<QChartView>(w, "detailChart")->chart()->series().value(0));
    ASSERT_NE(trend, nullptr);
    QVector<double> points;
    for (const QPointF& p : trend->points())
        points << p.y();
    // March 2025 touches six weeks, the first beginning on 24 February and the last on 31 March.
    // The 2 and the 3 belong to the weeks of 10 and 17 March; weeks without an order stay in the
    // line as 0.
    EXPECT_EQ(points, (QVector<double>{0, 0, 2, 3, 0, 0}));

    // A filter narrows the grid; "(Tümü)" brings every row back.
    chooseByKeys(test::child<QComboBox>(w, "periodList"), QStringLiteral("Dönem Yok"));
    chooseByKeys(test::child<QComboBox>(w, "departmentFilter"), QStringLiteral("KURU GIDA"));
    EXPECT_EQ(gridColumn(test::child<DataGrid>(w, "reportGrid"), QStringLiteral("ADI")),
              (QStringList{QStringLiteral("ŞEKER"), QStringLiteral("UN")}));
    // ŞEKER 7.5 and UN 25. The footer follows the filter and drops the units that no longer occur.
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->footerText(QStringLiteral("MIKTAR")), QStringLiteral("32,50 KG"));
    chooseByKeys(test::child<QComboBox>(w, "departmentFilter"), QStringLiteral("(Tümü)"));
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->visibleRowCount(), 5);

    // "Kapat" gives the ribbon back.
    test::clickWhereShown(test::child<QPushButton>(w, "closeButton"));
    // The branch report's button must be reachable again too, not merely present.
    EXPECT_TRUE(test::child<Ribbon>(&main, "ribbon")->showTabGroups());
    EXPECT_EQ(test::whyNotReachable(test::child<QToolButton>(&main, "branchReportButton")), QString());
}

TEST_F(ReportWindows, BranchesAndSuppliersFromTheirButtons)
{
    TAnalizRaporu* branches = open(test::child<QToolButton>(&main, "branchReportButton"));
    ASSERT_NE(branches, nullptr);
    // The choices follow the Turkish alphabet like the grid.
    QStringList choices;
    for (int i = 0; i < test::child<QComboBox>(branches, "branchFilter")->count(); ++i)
        choices << test::child<QComboBox>(branches, "branchFilter")->itemText(i);
    EXPECT_EQ(choices,
              (QStringList{QStringLiteral("(Tümü)"), QStringLiteral("ÇANKAYA"), QStringLiteral("İZMİR"),
                           QStringLiteral("KADIKÖY")}));
    choices.clear();
    for (int i = 0; i < test::child<QComboBox>(branches, "supplierFilter")->count(); ++i)
        choices << test::child<QComboBox>(branches, "supplierFilter")->itemText(i);
    // The suppliers' list has an entry of its own for lines without a supplier. The deleted
    // supplier, having no TEDARIKCI row, is not offered by name.
    EXPECT_EQ(choices,
              (QStringList{QStringLiteral("(Tümü)"), QStringLiteral("(Tedarikçisiz)"), QStringLiteral("ÇİFTLİK SÜT"),
                           QStringLiteral("ŞEKERCİ A.Ş."), QStringLiteral("UNCU LTD")}));
    EXPECT_EQ(gridColumn(test::child<DataGrid>(branches, "reportGrid"), QStringLiteral("SUBE")),
              (QStringList{QStringLiteral("ÇANKAYA"), QStringLiteral("İZMİR"), QStringLiteral("KADIKÖY")}));
    // All eight March lines; the April one is not counted.
    EXPECT_EQ(test::child<DataGrid>(branches, "reportGrid")->footerText(QStringLiteral("SATIR")), QStringLiteral("8"));
    // This is less than the 34 KG of the whole month: ŞEKER and UN make 32.5, and the 1.5 KG of
    // ÇAY belong to another department.
    EXPECT_EQ(test::child<DataGrid>(branches, "reportGrid")->footerText(QStringLiteral("Q_3")),
              QStringLiteral("32,50 KG"));
    // The values agree with the lines per department, İÇECEK before KURU GIDA. ÇANKAYA has two
    // AYRAN lines and one of ŞEKER; KADIKÖY, in set 2, has AYRAN and ÇAY against UN.
    EXPECT_EQ(barValues(test::child<QChartView>(branches, "mainChart"), 0), (QVector<double>{2, 1}));
    EXPECT_EQ(barValues(test::child<QChartView>(branches, "mainChart"), 2), (QVector<double>{2, 1}));
    // Closing brings the ribbon back, which the next click needs.
    test::clickWhereShown(test::child<QPushButton>(branches, "closeButton"));

    TAnalizRaporu* suppliers = open(test::child<QToolButton>(&main, "supplierReportButton"));
    ASSERT_NE(suppliers, nullptr);
    EXPECT_EQ(main.embeddedRoleName(), QStringLiteral("TedarikciAnaliz"));
    // Two of the eight lines were sent on the day of their order: UN on 11 March and ŞEKER on 17
    // March. The share is taken of all lines; of the five sent ones it would be 40 percent.
    EXPECT_EQ(test::child<DataGrid>(suppliers, "reportGrid")->footerText(QStringLiteral("AYNIGUN")),
              QStringLiteral("%25,0"));
    // AYRAN in ADET for KADIKÖY, AYRAN in KOLİ for İZMİR, and ÇAY.
    EXPECT_EQ(test::child<DataGrid>(suppliers, "reportGrid")->footerText(QStringLiteral("ILETILMEYEN")),
              QStringLiteral("3"));
    // The three sets hold lines sent the same day, sent later and not sent, for ÇİFTLİK SÜT,
    // ŞEKERCİ, UNCU and the deleted supplier in turn. ÇİFTLİK SÜT has four lines, two sent the
    // next day and two open, hence 0, 2 and 2 in first place.
    EXPECT_EQ(barValues(test::child<QChartView>(suppliers, "mainChart"), 0), (QVector<double>{0, 1, 1, 0}));
    EXPECT_EQ(barValues(test::child<QChartView>(suppliers, "mainChart"), 1), (QVector<double>{2, 1, 0, 0}));
    EXPECT_EQ(barValues(test::child<QChartView>(suppliers, "mainChart"), 2), (QVector<double>{2, 0, 0, 1}));
    chooseByKeys(test::child<QComboBox>(suppliers, "supplierFilter"), QStringLiteral("UNCU LTD"));
    EXPECT_EQ(gridColumn(test::child<DataGrid>(suppliers, "reportGrid"), QStringLiteral("ADI")),
              QStringList{QStringLiteral("UN")});
}

TEST_F(ReportWindows, ExportsReadBack)
{
    TAnalizRaporu* w = open(test::child<QToolButton>(&main, "productReportButton"));
    ASSERT_NE(w, nullptr);
    const QDir dir(db.dir());
    test::ScriptedPrompts prompts;
    // The answers are used up in the order of the clicks below. The first name has no extension,
    // yet the file is read back as urunler.pdf, so the window has to add it. The empty name stands
    // for a cancelled dialog.
    prompts.expectSaveFile(pdfFilter, dir.filePath(QStringLiteral("urunler")))
        .expectSaveFile(xlsFilter, dir.filePath(QStringLiteral("urunler.xls")))
        .expectSaveFile(pdfFilter, QString());
    test::clickWhereShown(test::child<QPushButton>(w, "pdfButton"));
    test::clickWhereShown(test::child<QPushButton>(w, "excelButton"));
    test::clickWhereShown(test::child<QPushButton>(w, "pdfButton")); // cancelled: nothing written
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();

    const QString pdf = test::pdfText(dir.filePath(QStringLiteral("urunler.pdf")));
    for (const QString& expected :
         {QStringLiteral("Ürün Tedarik Analiz Raporu"), QStringLiteral("Tarih Aralığı: 01.03.2025 - 31.03.2025"),
          QStringLiteral("Toplam Miktar"), QStringLiteral("ÇİFTLİK SÜT"), QStringLiteral("(Silinmiş tedarikçi, no 9)"),
          allMarch, QStringLiteral("10.03.2025 23:59")})
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();
    EXPECT_LT(pdf.indexOf(QStringLiteral("ÇAY")), pdf.indexOf(QStringLiteral("ŞEKER")));
    // The space after UN keeps the search from stopping at UNCU, the supplier's name.
    EXPECT_LT(pdf.indexOf(QStringLiteral("ŞEKER")), pdf.indexOf(QStringLiteral("UN ")));

    const QJsonObject book = test::readXls(dir.filePath(QStringLiteral("urunler.xls")));
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    // Four rows stand above the data, products fill rows 4 to 8, and the footer is row 9.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[4].toArray()[0].toObject()[QStringLiteral("value")].toString(), QStringLiteral("AYRAN"));
    // The quantity must be a real number that Excel can add up, while the footer in the same
    // column is text, since it names several units.
    EXPECT_DOUBLE_EQ(rows[4].toArray()[4].toObject()[QStringLiteral("value")].toDouble(), 15.0);
    EXPECT_EQ(rows[9].toArray()[4].toObject()[QStringLiteral("value")].toString(), allMarch);

    // The printer: the same pages through the print dialog.
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the print path runs without a printer installed, and the result can be read
    // back like an export.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("yazici.pdf")));
    // The answer has to be queued before print(), which opens the dialog.
    prompts.expectPrintDialog(true);
    w->print(printer);
    EXPECT_TRUE(test::pdfText(dir.filePath(QStringLiteral("yazici.pdf"))).contains(allMarch));
}

TEST_F(ReportWindows, SupplierFailedAttemptsInGridChartAndExports)
{
    using dispatch::FailureKind;
    // Written before the window opens, so that its first query already finds the attempts.
    data.writeDispatchRecord();
    TAnalizRaporu* w = open(test::child<QToolButton>(&main, "supplierReportButton"));
    ASSERT_NE(w, nullptr);
    auto* grid = test::child<DataGrid>(w, "reportGrid");
    const QString refused = QStringLiteral("NEDEN_") + dispatch::failureKindCode(FailureKind::GatewayRefused);
    // Attempts belong to a supplier and not to a product, so ÇİFTLİK SÜT, with two rows for its
    // two units of AYRAN, shows its 2 on the first and leaves the second blank. Repeating the
    // figure would count it twice. UNCU shows 0, because its only failed attempt is dated in
    // April.
    EXPECT_EQ(gridColumn(grid, QStringLiteral("BASARISIZ")),
              (QStringList{QStringLiteral("2"), QString(), QStringLiteral("2"), QStringLiteral("0"),
                           QStringLiteral("1"), QStringLiteral("1")}));
    // 2 + 2 + 0 + 1 + 1, the March failures of all suppliers.
    EXPECT_EQ(grid->footerText(QStringLiteral("BASARISIZ")), QStringLiteral("6"));
    EXPECT_EQ(grid->footerText(refused), QStringLiteral("2"));
    // ŞEKERCİ's times come from the record where it has them (see the core test).
    EXPECT_EQ(gridColumn(grid, QStringLiteral("ORTALAMA")).value(2), QStringLiteral("1,5"));
    // The failed attempts' chart stands beside the dispatch chart, one bar set per reason.
    auto* failures = test::child<QChartView>(w, "detailChart");
    EXPECT_EQ(test::whyNotReachable(failures->viewport()), QString());
    EXPECT_EQ(failures->chart()->title(), QStringLiteral("Başarısız Denemeler"));
    // Four bars for the suppliers with a failure in March; UNCU, with none, is left out.
    EXPECT_EQ(barValues(failures, 4), (QVector<double>{2, 0, 0, 0})); // gateway refused: ÇİFTLİK SÜT

    const QDir dir(db.dir());
    test::ScriptedPrompts prompts;
    prompts.expectSaveFile(pdfFilter, dir.filePath(QStringLiteral("tedarikci.pdf")))
        .expectSaveFile(xlsFilter, dir.filePath(QStringLiteral("tedarikci.xls")));
    test::clickWhereShown(test::child<QPushButton>(w, "pdfButton"));
    test::clickWhereShown(test::child<QPushButton>(w, "excelButton"));
    EXPECT_TRUE(prompts.done()) << prompts.log().join(QLatin1Char('\n')).toStdString();
    // On paper the reasons per supplier stand under the table, so that the
    // columns keep room for the names.
    const QString pdf = test::pdfText(dir.filePath(QStringLiteral("tedarikci.pdf")));
    const QString refusedCaption = dispatch::failureKindCaption(FailureKind::GatewayRefused);
    for (const QString& expected :
         {QStringLiteral("Başarısız Deneme"), QStringLiteral("AYRAN"), QStringLiteral("ZEYTİNCİ"),
          QStringLiteral("Başarısız denemelerin nedenleri:"), QStringLiteral("ÇİFTLİK SÜT: %1 2").arg(refusedCaption),
          QStringLiteral("ZEYTİNCİ: %1 1").arg(dispatch::failureKindCaption(FailureKind::Unreachable))})
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();
    // An ellipsis would mean that a name or caption was cut to fit its column.
    EXPECT_FALSE(pdf.contains(QStringLiteral("…"))) << pdf.toStdString();
    const QJsonArray rows =
        test::readXls(dir.filePath(QStringLiteral("tedarikci.xls"))).value(QStringLiteral("rows")).toArray();
    // Captions are in row 3, the six supplier rows run from 4 to 9, and the footer is row 10.
    ASSERT_EQ(rows.size(), 11);
    // The column is looked up in the window's own table, whose order the sheet follows, so the
    // test holds when columns are moved.
    const int failed = w->table().columnIndex(QStringLiteral("BASARISIZ"));
    EXPECT_EQ(rows[3].toArray()[failed].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("Başarısız Deneme"));
    EXPECT_EQ(rows[10].toArray()[failed].toObject()[QStringLiteral("value")].toString(), QStringLiteral("6"));
    const int byGateway = w->table().columnIndex(refused);
    EXPECT_EQ(rows[3].toArray()[byGateway].toObject()[QStringLiteral("value")].toString(), refusedCaption);
    // Row 4 is the first row of ÇİFTLİK SÜT, and its count is stored as a number, unlike the
    // footer's text.
    EXPECT_DOUBLE_EQ(rows[4].toArray()[byGateway].toObject()[QStringLiteral("value")].toDouble(), 2.0);

    // Counts step by whole numbers along the axis, also when the largest is 1.
    chooseByKeys(test::child<QComboBox>(w, "supplierFilter"), QStringLiteral("ŞEKERCİ A.Ş."));
    // The same chart view is filled anew after the filter, so the pointer taken earlier still
    // serves. One supplier is left, and so is one bar per set.
    EXPECT_EQ(barValues(failures, 0), QVector<double>{1}); // login refused
    for (QChartView* view : {test::child<QChartView>(w, "mainChart"), failures}) {
        auto* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(axis, nullptr);
        // The ticks include both ends, so there is one interval fewer than ticks. An axis from 0
        // to 2 with 3 ticks steps by 1; one from 0 to 1 with 5 ticks would step by 0.25 and fail
        // here.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        EXPECT_EQ(step, std::round(step)) << axis->max() << " / " << axis->tickCount();
    }
}

TEST_F(ReportWindows, AnUnwritableFileIsReportedInTurkish)
{
    TAnalizRaporu* w = open(test::child<QToolButton>(&main, "supplierReportButton"));
    ASSERT_NE(w, nullptr);
    // The folder "yok" is never created, so the file cannot be opened for writing. The message has
    // to carry the full path as chosen.
    const QString target = QDir(db.dir()).filePath(QStringLiteral("yok/rapor.xls"));
    test::ScriptedPrompts prompts;
    prompts.expectSaveFile(xlsFilter, target)
        .expectError(QStringLiteral("Dosya kaydedilemedi: %1\nKlasörün var olduğunu, dosyanın başka bir programda açık "
                                    "olmadığını ve yazma izninizin bulunduğunu kontrol ediniz.")
                         .arg(target));
    test::clickWhereShown(test::child<QPushButton>(w, "excelButton"));
}

TEST_F(ReportWindows, ARangeThatEndsBeforeItStartsIsRefused)
{
    TAnalizRaporu* w = open(test::child<QToolButton>(&main, "branchReportButton"));
    ASSERT_NE(w, nullptr);
    test::ScriptedPrompts prompts;
    // Queued before the date is changed, because the report is refreshed by the change itself and
    // the error appears inside setDate().
    prompts.expectError(
        QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz. Tarih aralığını düzeltip tekrar "
                       "deneyiniz."));
    // The first day is still 1 March, so the range now ends a month before it starts.
    test::child<QDateEdit>(w, "lastDayEdit")->setDate(QDate(2025, 2, 1));
    // A date set by hand no longer fits a quick choice, so none is shown as selected.
    EXPECT_EQ(test::child<QComboBox>(w, "quickRangeList")->currentIndex(), -1);
    // The three branches of March.
    EXPECT_EQ(test::child<DataGrid>(w, "reportGrid")->visibleRowCount(), 3); // the last good report stays
}

TEST(ReportRights, OnlyTheAdministratorSeesTheFigures)
{
    test::TempDatabase db;
    test::ReportFixture data{db.connection()};
    vt::CurrentLogin login;
    login.Role = vt::codes::RoleBranchManager;
    // Built directly, without the main window and its ribbon, so the refusal has to come from the
    // report window itself.
    TAnalizRaporu w(TAnalizRaporu::Kind::Tedarikci, db.connection(), db.business(), login);
    w.resize(1200, 700);
    w.show();
    test::ScriptedPrompts prompts;
    // The prompt must be expected before FormCreate(), where the role is checked.
    prompts.expectMessage(QStringLiteral("Bu raporu yalnızca yönetici yetkisi olan kullanıcılar açabilir."),
                          QStringLiteral("Yetki Yok"), PromptIcon::Error, PromptButton::Ok);
    w.FormCreate();
    // Nothing is loaded for a refused user and nothing can be exported, but the window can still
    // be closed.
    EXPECT_EQ(test::child<DataGrid>(&w, "reportGrid")->visibleRowCount(), 0);
    EXPECT_FALSE(test::child<QPushButton>(&w, "excelButton")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(&w, "closeButton")->isEnabled());
}

} // namespace
