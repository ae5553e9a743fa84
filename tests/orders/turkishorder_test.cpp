// Every list and output of the program that sorts a text follows the Turkish
// alphabet on the embedded database, whether the sort key is a column, an
// expression or a sub-select: windows' lists, the order sheet, the dispatch
// grids, the SMS text and the mail PDF.
#include "../output/OutputReaders.h"
#include "Children.h"
#include "ScriptedPrompts.h"
#include "TempDatabase.h"

#include "app/LoginForm.h"
#include "app/MainForm.h"
#include "db/MemTable.h"
#include "db/Query.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FTedarikciler.h"
#include "masterdata/FUrunEkle.h"
#include "masterdata/FUrunListe.h"
#include "masterdata/FUrunSec.h"
#include "orders/FYeniSiparis.h"
#include "orders/OrderSheet.h"
#include "session/CurrentLogin.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Find.h"
#include <algorithm>
#include <memory>

using vt::test::child;
using namespace vt;

namespace {

// The Turkish alphabet: C < Ç < G < Ğ < I (ı) < İ (i) < O < Ö < S < Ş < U < Ü,
// upper- and lower-case forms of one letter together. In code-point order the
// dotted and hooked letters and every lower-case form would come last.
const QStringList turkishOrder = {
    QStringLiteral("CİHANGİR"), QStringLiteral("ÇANKAYA"), QStringLiteral("çorum"),    QStringLiteral("GÖLCÜK"),
    QStringLiteral("ĞARİP"),    QStringLiteral("ğurbet"),  QStringLiteral("ığdır"),    QStringLiteral("ILGAZ"),
    QStringLiteral("İZMİR"),    QStringLiteral("izmit"),   QStringLiteral("OSMANİYE"), QStringLiteral("ödemiş"),
    QStringLiteral("ÖRNEK"),    QStringLiteral("SARIYER"), QStringLiteral("şile"),     QStringLiteral("ŞİŞLİ"),
    QStringLiteral("UŞAK"),     QStringLiteral("ünye"),    QStringLiteral("ÜSKÜDAR"),
};
// Insertion order, so that neither the IDs nor the rows' storage order help.
const int insertion[] = {18, 4, 11, 0, 15, 7, 2, 13, 9, 16, 5, 1, 17, 8, 12, 3, 14, 6, 10};
const QString mixedDepartment = QStringLiteral("ÇEŞİT"); // between ÇANKAYA and çorum

QStringList withMixedDepartment()
{
    QStringList departments = turkishOrder;
    departments.insert(2, mixedDepartment);
    return departments;
}

QStringList withoutRepeats(const QStringList& values)
{
    QStringList out;
    for (const QString& v : values) {
        if (out.isEmpty() || out.last() != v)
            out << v;
    }
    return out;
}

QStringList comboItems(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList gridColumn(const DataGrid* grid, const QString& field)
{
    QStringList out;
    for (int row = 0; row < grid->visibleRowCount(); ++row)
        out << grid->cellText(row, field);
    return out;
}

QStringList rowSetColumn(const db::RowSet& rows, const QString& field)
{
    QStringList out;
    const int column = rows.fieldIndex(field);
    for (int row = 0; row < rows.recordCount(); ++row)
        out << rows.valueAt(row, column).toString();
    return out;
}

const QDate day(2026, 3, 10);

// Each name is a branch, a supplier and a department (holding a product
// "ÜRÜN"), and a product of the department ÇEŞİT. Every branch orders on the
// day: its own ÇEŞİT product (from the first supplier), its department's ÜRÜN
// (from its own supplier) and the first department's ÜRÜN (from the second).
// The first branch also has a large order on the next day with every product.
class TurkishOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int n = int(turkishOrder.size());
        branch.resize(n);
        supplier.resize(n);
        departmentProduct.resize(n);
        mixedProduct.resize(n);
        for (int k : insertion) {
            branch[k] = db.addBranch(turkishOrder[k]);
            supplier[k] = db.addSupplier(turkishOrder[k]);
        }
        for (int k : insertion) {
            departmentProduct[k] = db.addProduct(QStringLiteral("ÜRÜN"), turkishOrder[k], supplier[k]);
            mixedProduct[k] = db.addProduct(turkishOrder[k], mixedDepartment, supplier[0]);
        }
        for (int k : insertion) {
            const int order =
                db.addOrder(branch[k], turkishOrder[k] + QStringLiteral("-1"), QStringLiteral("2026-03-10 10:00:00"));
            db.addLine(order, mixedProduct[k], 1, supplier[0]);
            db.addLine(order, departmentProduct[k], 2, supplier[k]);
            db.addLine(order, departmentProduct[0], 3, supplier[1]);
        }
        bigOrder = db.addOrder(branch[0], QStringLiteral("BÜYÜK-1"), QStringLiteral("2026-03-11 10:00:00"));
        for (int k : insertion) {
            db.addLine(bigOrder, departmentProduct[k], 1, supplier[k]);
            db.addLine(bigOrder, mixedProduct[k], 1, supplier[0]);
        }
    }

    std::unique_ptr<db::Query> open(const QString& sql, const QHash<QString, QVariant>& params = {})
    {
        auto q = std::make_unique<db::Query>(db.connection(), sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q->setParam(it.key(), it.value());
        q->open();
        return q;
    }

    test::ScriptedPrompts prompts;
    test::TempDatabase db;
    QVector<int> branch, supplier, departmentProduct, mixedProduct;
    int bigOrder = 0;
};

} // namespace

TEST_F(TurkishOrder, LoginWindowListsBranches)
{
    TMain main;
    TLoginForm form(main, db.connection());
    EXPECT_EQ(comboItems(vt::test::child<QComboBox>(&form, "branchList")), turkishOrder);
}

TEST_F(TurkishOrder, OrderWindowBranchBoxDepartmentTabsAndProductButtons)
{
    CurrentLogin login;
    login.UserName = QStringLiteral("YÖNETİCİ");
    login.BranchId = branch[0];
    login.Role = vt::codes::RoleAdministrator;
    auto window = std::make_unique<orders::TYeniSiparis>(db.connection(), db.business(), login);
    window->resize(1300, 700);
    window->FormCreate();
    window->show();
    EXPECT_EQ(comboItems(child<QComboBox>(window, "branchCombo")), turkishOrder);
    QStringList tabs;
    int mixedPage = -1;
    for (int page = 0; page < child<QTabWidget>(window, "departmentPages")->count(); ++page) {
        tabs << child<QTabWidget>(window, "departmentPages")->tabText(page);
        if (tabs.last() == mixedDepartment)
            mixedPage = page;
    }
    EXPECT_EQ(tabs, withMixedDepartment());
    ASSERT_GE(mixedPage, 0);
    child<QTabWidget>(window, "departmentPages")->setCurrentIndex(mixedPage); // buttons are made when a tab is chosen
    QStringList buttons;
    for (QAbstractButton* b : window->productButtons(mixedPage))
        buttons << b->text();
    EXPECT_EQ(buttons, turkishOrder);
}

TEST_F(TurkishOrder, OrderSheetSortsByDepartmentThenProduct)
{
    const orders::OrderSheet sheet = orders::LoadOrderSheet(db.connection(), bigOrder);
    QStringList got;
    for (const orders::OrderSheetLine& line : sheet.lines)
        got << line.department + QStringLiteral(" / ") + line.productName;
    QStringList expected;
    for (const QString& department : withMixedDepartment()) {
        if (department != mixedDepartment) {
            expected << department + QStringLiteral(" / ÜRÜN");
            continue;
        }
        for (const QString& product : turkishOrder)
            expected << mixedDepartment + QStringLiteral(" / ") + product;
    }
    EXPECT_EQ(got, expected);
}

TEST_F(TurkishOrder, DispatchGridsSmsTextAndMailPdf)
{
    const SqlDialect& d = db.connection().dialect();
    // Orders of the day, by branch.
    auto sipList =
        open(dispatch::SipListSql(d),
             {{QStringLiteral("GUN"), d.dayStart(day)}, {QStringLiteral("ERTESI"), d.dayStart(day.addDays(1))}});
    EXPECT_EQ(rowSetColumn(*sipList, QStringLiteral("SUBE")), turkishOrder);
    // Suppliers of the day, by title.
    auto tedList =
        open(dispatch::TedListSql(d),
             {{QStringLiteral("GUN"), d.dayStart(day)}, {QStringLiteral("ERTESI"), d.dayStart(day.addDays(1))}});
    EXPECT_EQ(rowSetColumn(*tedList, QStringLiteral("UNVAN")), turkishOrder);
    // The first supplier's lines: by branch, then department, then product.
    auto tedHar = open(dispatch::TedHarSql(d),
                       {{QStringLiteral("GUN"), d.dayStart(day)},
                        {QStringLiteral("ERTESI"), d.dayStart(day.addDays(1))},
                        {QStringLiteral("TED_ID"), supplier[0]}});
    EXPECT_EQ(withoutRepeats(rowSetColumn(*tedHar, QStringLiteral("SUBESI"))), turkishOrder);
    EXPECT_EQ(rowSetColumn(*tedHar, QStringLiteral("DEPARTMAN")).mid(0, 2),
              (QStringList{turkishOrder[0], mixedDepartment}));

    // The SMS text lists the branches in the same order.
    const dispatch::OrderSmsText sms = dispatch::BuildOrderSms(QStringLiteral("10.03.2026"), *tedHar, true);
    QStringList smsBranches;
    for (const QString& line : sms.text.split(QStringLiteral("\r\n"))) {
        if (line.endsWith(QStringLiteral(" SUBESI:")))
            smsBranches << line.chopped(8);
    }
    EXPECT_EQ(smsBranches, turkishOrder);

    // The PDF mailed to the supplier holds the lines in the reverse of that
    // order (its table is filled by inserting each row in front of the last):
    // read back as the supplier reads it, the branches descend alphabetically.
    db::MemTable dxMail;
    dispatch::FillMailTable(*tedHar, true, dxMail);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("siparis.pdf"));
    dispatch::renderMailReport(dispatch::mailReportRows(dxMail), pdf, day);
    const QString text = test::pdfText(pdf);
    qsizetype previous = -1;
    QStringList descending = turkishOrder;
    std::reverse(descending.begin(), descending.end());
    for (const QString& name : std::as_const(descending)) {
        const qsizetype at = text.indexOf(name);
        EXPECT_GT(at, previous) << name.toStdString() << " out of order in:\n" << text.toStdString();
        previous = std::max(previous, at);
    }
}

TEST_F(TurkishOrder, ProductListDepartmentBoxAndMovements)
{
    masterdata::TUrunListe products(db.connection());
    products.resize(1200, 700);
    products.FormCreate();
    products.show();
    // Products by department, then name: the first department's ÜRÜN leads.
    const QStringList departments = gridColumn(child<vt::DataGrid>(products, "listGrid"), QStringLiteral("DEPARTMAN"));
    EXPECT_EQ(withoutRepeats(departments), withMixedDepartment());
    QStringList mixedNames;
    for (int row = 0; row < departments.size(); ++row) {
        if (departments[row] == mixedDepartment)
            mixedNames << child<vt::DataGrid>(products, "listGrid")->cellText(row, QStringLiteral("ADI"));
    }
    EXPECT_EQ(mixedNames, turkishOrder);
    // The movements of the current product (the first department's ÜRÜN,
    // ordered by every branch) come by branch.
    child<QPushButton>(products, "movementsButton")->click();
    EXPECT_EQ(withoutRepeats(gridColumn(child<vt::DataGrid>(products, "movementsGrid"), QStringLiteral("SUBE"))),
              turkishOrder);

    masterdata::TUrunEkle dialog(db.connection());
    dialog.loadDepartments();
    QStringList box = comboItems(child<QComboBox>(dialog, "departmentCombo"));
    box.removeAll(QString());
    EXPECT_EQ(box, withMixedDepartment());
}

TEST_F(TurkishOrder, SupplierMovementsComeByBranch)
{
    masterdata::TTedarikciler suppliers(db.connection());
    suppliers.resize(1200, 700);
    suppliers.FormCreate();
    suppliers.show();
    child<QPushButton>(suppliers, "movementsButton")->click();
    ASSERT_TRUE(child<vt::db::Query>(suppliers, "Tedarikci")->locate(QStringLiteral("ID"), supplier[0]));
    EXPECT_EQ(withoutRepeats(gridColumn(child<vt::DataGrid>(suppliers, "movementsGrid"), QStringLiteral("SUBE"))),
              turkishOrder);
}

// The pickers list rows in the server's order; a click on a column header sorts
// them, by the Turkish alphabet too.
TEST_F(TurkishOrder, PickersSortByAClickedHeader)
{
    const auto sortedByHeader = [](DataGrid* grid, const QString& field) {
        QTableView* view = grid->view();
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (grid->cellText(0, field) == view->model()->index(0, c).data().toString())
                column = c;
        }
        EXPECT_GE(column, 0) << field.toStdString();
        QHeaderView* header = view->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        return gridColumn(grid, field);
    };

    masterdata::TTedSec suppliers(db.connection());
    suppliers.resize(900, 600);
    child<vt::db::Query>(suppliers, "TedSecQuery")->close();
    child<vt::db::Query>(suppliers, "TedSecQuery")->open();
    suppliers.show();
    EXPECT_EQ(sortedByHeader(child<vt::DataGrid>(suppliers, "listGrid"), QStringLiteral("UNVAN")), turkishOrder);

    masterdata::TUrunSec products(db.connection());
    products.resize(900, 600);
    products.readList();
    products.show();
    QStringList names = sortedByHeader(child<vt::DataGrid>(products, "listGrid"), QStringLiteral("ADI"));
    names.removeAll(QStringLiteral("ÜRÜN"));
    EXPECT_EQ(names, turkishOrder);
}

// On the server the database collation sorts: its statements keep their
// ORDER BY clauses exactly as written for it.
TEST(TurkishOrderOnServer, StatementsKeepTheirPlainOrderBy)
{
    const SqlDialect server(SqlDialect::SqlServer);
    const struct {
        QString sql;
        QString orderBy;
    } statements[] = {
        {dispatch::SipListSql(server),
         QStringLiteral(" ORDER BY (SELECT SUBE FROM SUBELER WHERE ID=SUBEID) ASC, TARIH DESC, ISLENDI ASC, ID ASC")},
        {dispatch::TedListSql(server), QStringLiteral(" ORDER BY T.UNVAN, H.TED_ID")},
        {dispatch::TedHarSql(server),
         QStringLiteral(" ORDER BY (SELECT SUBE FROM SUBELER WHERE ID=S.SUBEID) ASC,(SELECT DEPARTMAN FROM URUNLER "
                        "WHERE ID=URUNID) ASC, (SELECT ADI FROM URUNLER WHERE ID=URUNID) ASC, H.ID ASC")},
        {orders::OrderSheetSql(server),
         QStringLiteral(" ORDER BY (SELECT DEPARTMAN FROM URUNLER WHERE URUNLER.ID=H.URUNID) ASC, (SELECT ADI FROM "
                        "URUNLER WHERE URUNLER.ID=H.URUNID) ASC")},
    };
    for (const auto& s : statements) {
        EXPECT_TRUE(s.sql.endsWith(s.orderBy)) << s.sql.toStdString();
        EXPECT_FALSE(s.sql.contains(QStringLiteral("COLLATE"))) << s.sql.toStdString();
    }
}
