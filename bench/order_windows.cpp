// The order windows on one, five and ten years of a 30-branch chain (the
// databases of bench_make_history, made here when missing): a click on
// "Sipariş Yönetimi" and on "Sipariş Oluştur" in the real main window, clean-up
// included, to the window's grids painted; against, as the floor, a bare Qt
// window that shows the same rows in the same kind of grids (QTableView over
// QSqlQueryModel, the day's statements run bare) after a click on its button.
// Then the order picker's first rows painted, for the administrator (every
// branch) and for a branch user. Each figure is the median of its rounds; the
// goals are printed beside them (dispatch and order windows within 2x of the
// floor, ten years within 1.2x of one year; picker under 50 ms on ten years).
//
//   build/bench/bench_order_windows [FOLDER]   (FOLDER: where the databases are)
#include "history/History.h"

#include "app/MainForm.h"
#include "app/Windows.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchViews.h"
#include "orders/FSipSec.h"
#include "ui/AppSetup.h"
#include "ui/EmbeddedWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace vt;

namespace {

// Odd, so the median is a real middle value: index 7 of 15 sorted times.
constexpr int rounds = 15;

// Notes the paints of every table view's viewport under a widget.
class PaintWatch : public QObject {
public:
    // The widget whose grids count; while it is null, paints are ignored.
    QWidget* under = nullptr;
    bool painted = false;
    // Installed on the application, so it sees the events of all its widgets. A table view paints
    // on its viewport, which is a child of the view, hence the test on the parent's type. Returns
    // false so that the event still reaches its widget.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && under) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && w->parentWidget() && qobject_cast<QTableView*>(w->parentWidget())
                && (w == under || under->isAncestorOf(w)))
                painted = true;
        }
        return false;
    }
};

// One shared object: main installs it as the filter and untilPainted reads its flag.
PaintWatch& watch()
{
    static PaintWatch w;
    return w;
}

// Milliseconds from `act` (a click) to the first paint of a grid under `root()`.
double untilPainted(const std::function<void()>& act, const std::function<QWidget*()>& root)
{
    // Works off what is still queued from the step before, so that it isn't charged to this click.
    QApplication::processEvents();
    watch().painted = false;
    // Cleared for the length of the click, so a last paint of the window being replaced can't end
    // the measurement.
    watch().under = nullptr;
    QElapsedTimer t;
    t.start();
    act();
    watch().under = root();
    // The cap ends the wait when no grid is ever painted; the time spent until then is what the
    // caller gets.
    for (int spins = 0; !watch().painted && spins < 100000; ++spins) {
        // The window may come up only while events are processed, so the root is asked for again
        // until there is one.
        if (!watch().under)
            watch().under = root();
        QApplication::processEvents();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes a copy because it sorts. With an even count it gives the upper of the two middle values,
// and 0 for an empty list.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The floor: a bare window whose button shows the given statements' rows in table views.
struct Bare {
    QMainWindow window;
    QPushButton* button = nullptr;
    // What the last click built; null before the first click.
    QWidget* shown = nullptr;
    // Must be set before the button is clicked. The rounds swap it to use one window for both
    // floors.
    std::function<QWidget*()> build;

    Bare()
    {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("Göster"), central);
        layout->addWidget(button);
        window.setCentralWidget(central);
        // The old content is deleted within the click, so the floor pays for clean-up just as the
        // real windows do. The layout is captured by value because the variable ends with the
        // constructor, while the layout itself lives on with its widget.
        QObject::connect(button, &QPushButton::clicked, &window, [this, layout] {
            delete shown;
            shown = build();
            layout->addWidget(shown, 1);
            shown->show();
        });
        // The same size as the main window in measure, so both have a like area to lay out and
        // paint.
        window.resize(1366, 768);
        window.show();
    }
};

// Sets one table view per statement side by side. Parameter names come without their colon, which
// is added on binding. Models and views are children of the box, so deleting the box frees them
// all.
QWidget* gridsOf(const QSqlDatabase& db, const QList<std::pair<QString, QVariantMap>>& statements)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    for (const auto& [sql, params] : statements) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        q.exec();
        auto* model = new QSqlQueryModel(box);
        model->setQuery(std::move(q));
        while (model->canFetchMore())
            model->fetchMore();
        auto* view = new QTableView(box);
        view->setModel(model);
        layout->addWidget(view);
    }
    return box;
}

// Medians in milliseconds.
struct Figures {
    double dispatch = 0, dispatchFloor = 0, order = 0, orderFloor = 0, pickerAdmin = 0, pickerBranch = 0;
};

// Looks up the day's first order and supplier, builds the real main window and the bare one, times
// the two in turn, and then times the picker on its own.
Figures measure(const QString& file)
{
    Figures f;
    db::Connection c = db::Connection::openSqlite(file, QStringLiteral("bench-windows-%1").arg(file.size()));
    const SqlDialect& d = c.dialect();
    const QDate today = QDate::currentDate();
    // The day's bounds: the start of today and the start of tomorrow.
    const QVariantMap day{{QStringLiteral("GUN"), d.dayStart(today)},
                          {QStringLiteral("ERTESI"), d.dayStart(today.addDays(1))}};
    // The floor's detail grids need an order and a supplier to show. Both are looked up here,
    // before any timing; on a day without orders the variants stay invalid.
    QSqlQuery first(c.database());
    first.prepare(dispatch::SipListSql(d));
    first.bindValue(QStringLiteral(":GUN"), day.value(QStringLiteral("GUN")));
    first.bindValue(QStringLiteral(":ERTESI"), day.value(QStringLiteral("ERTESI")));
    first.exec();
    const QVariant firstOrder = first.next() ? first.value(QStringLiteral("ID")) : QVariant();
    // Ends the statement, so no open cursor on the database is carried into the timed part.
    first.finish();
    QSqlQuery ted(c.database());
    ted.prepare(dispatch::TedListSql(d));
    ted.bindValue(QStringLiteral(":GUN"), day.value(QStringLiteral("GUN")));
    ted.bindValue(QStringLiteral(":ERTESI"), day.value(QStringLiteral("ERTESI")));
    ted.exec();
    const QVariant firstSupplier = ted.next() ? ted.value(QStringLiteral("TED_ID")) : QVariant();
    ted.finish();

    // The supplier's lines take the day's two bounds and the supplier, so the day map is copied
    // and extended.
    QVariantMap supplierDay = day;
    supplierDay.insert(QStringLiteral("TED_ID"), firstSupplier);

    TMain main;
    main.setData(c);
    business::BusinessContext business(c);
    main.setBusiness(business);
    CurrentLogin admin;
    admin.UserName = QStringLiteral("KULLANICI 1");
    admin.BranchId = 1;
    admin.Role = vt::codes::RoleAdministrator;
    admin.CanSeeOtherBranches = admin.CanRepeatOtherBranches = true;
    main.setCurrentLogin(admin);
    RegisterWindows(main);
    main.resize(1366, 768);
    main.show();
    QApplication::processEvents();
    // Asks the main window afresh at each call, since the embedded window exists only after the
    // click.
    const auto embedded = [&main]() -> QWidget* { return main.embeddedWindow(); };
    // Buttons are found by object name, and findChild gives null for an unknown one, so a button
    // renamed in the main window has to be renamed here too.
    auto* dispatchButton = main.findChild<QToolButton*>(QStringLiteral("dispatchButton"));
    auto* orderButton = main.findChild<QToolButton*>(QStringLiteral("newOrderButton"));
    std::vector<double> dispatchMs, orderMs, dispatchFloor, orderFloor, pickerAdmin, pickerBranch;
    Bare bare;
    // Reads the pointer at the time of the call, because each click replaces the widget.
    const auto bareRoot = [&bare]() -> QWidget* { return bare.shown; };
    // Four grids: the day's orders, the first order's lines, the day's suppliers and the first
    // supplier's lines.
    const auto bareDispatch = [&] {
        return gridsOf(c.database(),
                       {{dispatch::SipListSql(d), day},
                        {dispatch::SipHarSql(), {{QStringLiteral("ID"), firstOrder}}},
                        {dispatch::TedListSql(d), day},
                        {dispatch::TedHarSql(d), supplierDay}});
    };
    // The order window's face: a tab per department, the first one's products
    // as buttons, the branch list, and the (empty) grid of the order's lines.
    const auto bareOrder = [&]() -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        auto* lines = new QTableView(box);
        auto* model = new QSqlQueryModel(box);
        // The condition is false for any row, so the grid gets its columns and no lines, as in a
        // new order.
        model->setQuery(QStringLiteral("SELECT ID,URUNID,MIKTAR,TED_ID FROM SIPHAR WHERE 0=1"), c.database());
        lines->setModel(model);
        layout->addWidget(lines);
        auto* branches = new QComboBox(box);
        QSqlQuery b(c.database());
        b.exec(QStringLiteral("SELECT SUBE FROM SUBELER ORDER BY SUBE"));
        while (b.next())
            branches->addItem(b.value(0).toString());
        layout->addWidget(branches);
        auto* tabs = new QTabWidget(box);
        QSqlQuery departments(c.database());
        departments.exec(QStringLiteral("SELECT DISTINCT DEPARTMAN FROM URUNLER ORDER BY DEPARTMAN"));
        while (departments.next())
            tabs->addTab(new QWidget, departments.value(0).toString());
        // Only the first tab is filled; the others stay empty pages, as they are hidden when the
        // window comes up.
        if (tabs->count() > 0) {
            auto* scroll = new QScrollArea;
            auto* flow = new QWidget;
            auto* grid = new QGridLayout(flow);
            QSqlQuery products(c.database());
            products.prepare(QStringLiteral("SELECT ID,ADI FROM URUNLER WHERE DEPARTMAN=:D ORDER BY ADI"));
            products.bindValue(QStringLiteral(":D"), tabs->tabText(0));
            products.exec();
            // Six buttons to a row: product 13, counted from 0, lands in row 2, column 1.
            for (int i = 0; products.next(); ++i)
                grid->addWidget(new QPushButton(products.value(1).toString()), i / 6, i % 6);
            scroll->setWidget(flow);
            scroll->setWidgetResizable(true);
            auto* first = tabs->widget(0);
            auto* firstLayout = new QVBoxLayout(first);
            firstLayout->addWidget(scroll);
        }
        layout->addWidget(tabs, 1);
        return box;
    };
    // Window and floor take turns within a round, so a slow spell of the machine hits both. Each
    // click on a main window button also replaces the window that the click before it opened,
    // which brings the clean-up into the time.
    for (int r = 0; r < rounds; ++r) {
        dispatchMs.push_back(untilPainted([&] { QTest::mouseClick(dispatchButton, Qt::LeftButton); }, embedded));
        bare.build = bareDispatch;
        dispatchFloor.push_back(untilPainted([&] { QTest::mouseClick(bare.button, Qt::LeftButton); }, bareRoot));
        orderMs.push_back(untilPainted([&] { QTest::mouseClick(orderButton, Qt::LeftButton); }, embedded));
        bare.build = bareOrder;
        orderFloor.push_back(untilPainted([&] { QTest::mouseClick(bare.button, Qt::LeftButton); }, bareRoot));
    }
    // Takes the main window off the screen, so its events don't mix with the picker's times.
    main.CloseEmbeddedWindow();
    main.hide();

    for (int r = 0; r < rounds; ++r) {
        // Both users are timed in each round, again so that a slow spell is shared.
        for (bool branchUser : {false, true}) {
            // Starts from the administrator's login and narrows it: a standard role on branch 7,
            // without the two rights over other branches.
            CurrentLogin login = admin;
            if (branchUser) {
                login.Role = vt::codes::RoleStandard;
                login.BranchId = 7;
                login.CanSeeOtherBranches = login.CanRepeatOtherBranches = false;
            }
            // Declared outside the lambda so that the picker lives until its grid is painted; it
            // is destroyed at the end of the pass, after the clock was read.
            std::unique_ptr<orders::TSipSec> picker;
            const double ms = untilPainted(
                [&] {
                    picker = std::make_unique<orders::TSipSec>(c, login);
                    picker->FormCreate();
                    picker->show();
                },
                [&picker]() -> QWidget* { return picker.get(); });
            (branchUser ? pickerBranch : pickerAdmin).push_back(ms);
        }
    }
    f.dispatch = median(dispatchMs);
    f.order = median(orderMs);
    f.dispatchFloor = median(dispatchFloor);
    f.orderFloor = median(orderFloor);
    f.pickerAdmin = median(pickerAdmin);
    f.pickerBranch = median(pickerBranch);
    c.remove();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationDefaults(app);
    // Must be in place before the first measurement; without it no paint is noted and each wait
    // runs to its cap.
    app.installEventFilter(&watch());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    std::map<int, Figures> byYears;
    for (int years : {1, 5, 10}) {
        const QString file = QDir(folder).filePath(bench::historyFileName(years));
        if (!bench::makeHistory(file, years)) {
            std::fprintf(stderr, "%s could not be made\n", qUtf8Printable(file));
            return 1;
        }
        // A database that can't be made ends the program above, so after the loop the entries for
        // 1 and 10 years are both filled.
        byYears[years] = measure(file);
        const Figures& f = byYears[years];
        std::printf("%2d years (%.0f MB): dispatch %.1f ms (floor %.1f, %.2fx), order window %.1f ms (floor %.1f, "
                    "%.2fx), picker administrator %.1f ms, branch user %.1f ms\n",
                    years, double(QFileInfo(file).size()) / (1024.0 * 1024.0), f.dispatch, f.dispatchFloor,
                    f.dispatch / f.dispatchFloor, f.order, f.orderFloor, f.order / f.orderFloor, f.pickerAdmin,
                    f.pickerBranch);
        // Shows each database's line as soon as it is ready, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    const Figures& one = byYears[1];
    const Figures& ten = byYears[10];
    std::printf("ten years / one year: dispatch %.2fx, order window %.2fx, picker %.2fx / %.2fx "
                "(goals: within 2x of the floor, 10y/1y within 1.2x, picker under 50 ms)\n",
                ten.dispatch / one.dispatch, ten.order / one.order, ten.pickerAdmin / one.pickerAdmin,
                ten.pickerBranch / one.pickerBranch);
    return 0;
}
