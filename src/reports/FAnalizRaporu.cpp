/*
 * Shows one of three purchase reports, chosen by m_kind, as a grid with charts. FormCreate checks
 * the user's role, fills the filter lists and applies the first preset; from then on a change of
 * date or filter leads to Raporla, which loads the data, builds m_table and redraws grid and
 * charts. The PDF, Excel and print outputs reuse m_table as it stands, so they give what was last
 * loaded. m_loading holds back the signals of controls set by code, and m_allowed stops loading
 * and output for a user without the right.
 */
#include "reports/FAnalizRaporu.h"

#include "db/DateText.h"
#include "db/MemTable.h"
#include "db/Query.h"
#include "reports/ReportOutput.h"
#include "schema/Codes.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"
#include "ui/SaveOutputFile.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace vt::reports {

namespace {

QComboBox* combo(QWidget* parent, const QString& name, int minimumWidth)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(minimumWidth);
    // The box asks for room for 8 characters and an icon, not for its longest entry, so a long
    // supplier or product name cannot stretch the filter row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(std::max(100, b->fontMetrics().horizontalAdvance(caption) + 24));
    return b;
}

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// Builds a new chart and puts it in place of the view's present one. Data without series gives an
// empty chart that still shows its title, which showTrend uses for its hints.
void fillChart(QChartView* view, const ChartData& data, bool line)
{
    auto* chart = new QChart;
    chart->setTitle(data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(data.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* categories = new QBarCategoryAxis(chart);
    QFont small = categories->labelsFont();
    small.setPointSizeF(7.5);
    categories->setLabelsFont(small);
    auto* values = new QValueAxis(chart);
    values->setTitleText(data.valueTitle);
    values->setLabelFormat(QStringLiteral("%.0f"));
    double top = 0;
    for (const ChartSeries& s : data.series)
        for (double v : s.values)
            top = std::max(top, v);
    // A tenth of headroom above the largest value; with nothing above zero the axis runs to 5,
    // since a range of 0 to 0 would have no length.
    values->setRange(0, top > 0 ? top * 1.1 : 5);
    values->applyNiceNumbers();
    // Whole steps on a short axis: counts of 0 to 2 would otherwise read "0 1 1 2".
    const double axisTop = std::ceil(values->max());
    values->setRange(0, axisTop);
    // An axis up to 3 gets 4 ticks, at 0, 1, 2 and 3; longer axes keep the tick count chosen by
    // applyNiceNumbers.
    if (axisTop <= 10)
        values->setTickCount(int(axisTop) + 1);
    if (line) {
        categories->append(data.categories);
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        for (const ChartSeries& s : data.series) {
            auto* series = new QLineSeries(chart);
            series->setName(s.name);
            series->setPointsVisible(true);
            // A category axis places its categories at 0, 1, 2 and so on, so the index serves as
            // the x value.
            for (int i = 0; i < s.values.size(); ++i)
                series->append(i, s.values[i]);
            // The series must belong to the chart before axes can be attached to it.
            chart->addSeries(series);
            series->attachAxis(categories);
            series->attachAxis(values);
        }
    } else {
        // Bars lie down so that names stay readable; they are drawn from the
        // bottom up, so the categories go in last first to read from the top.
        QStringList names = data.categories;
        std::reverse(names.begin(), names.end());
        categories->append(names);
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(values, Qt::AlignBottom);
        auto* series = new QHorizontalBarSeries(chart);
        for (const ChartSeries& s : data.series) {
            auto* set = new QBarSet(s.name);
            // Turned round like the names: with A, B, C the first bar is C and takes the last
            // value. This needs one value for each category.
            for (qsizetype i = s.values.size() - 1; i >= 0; --i)
                set->append(s.values[i]);
            series->append(set);
        }
        chart->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(values);
    }
    // setChart leaves the previous chart to the caller; it is deleted only after the new one is in
    // place, and takes its axes and series along.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace

QString TAnalizRaporu::title(Kind kind)
{
    switch (kind) {
    case Kind::Urun:
        return QStringLiteral("Ürün Tedarik Analiz Raporu");
    case Kind::Sube:
        return QStringLiteral("Şube Tedarik Analiz Raporu");
    case Kind::Tedarikci:
        return QStringLiteral("Tedarikçi Analiz Raporu");
    }
    return {};
}

TAnalizRaporu::TAnalizRaporu(Kind kind, const db::Connection& data, business::BusinessContext& business,
                             const vt::CurrentLogin& login, QWidget* parent)
    : EmbeddedWindow(parent), m_kind(kind), m_data(data), m_business(business), m_login(login)
{
    setObjectName(QStringLiteral("AnalizRaporu"));
    setWindowTitle(title(kind));
    // Made before buildControls, which hands it to the grid. No data is loaded here; that waits
    // for FormCreate.
    m_rows = new db::MemTable(this);
    buildControls();
}

TAnalizRaporu::~TAnalizRaporu() = default;

// Creates the controls and then connects them. periodList exists only for Kind::Urun, and
// Kind::Sube has no detailChart, so code shared by the kinds must test them first.
void TAnalizRaporu::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    // First row: the range with its quick choices, the outputs and "Kapat".
    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(title(m_kind), this);
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    caption->setFont(bold);
    top->addWidget(caption);
    top->addSpacing(16);
    top->addWidget(label(this, QStringLiteral("Tarih:")));
    firstDayEdit = new QDateEdit(this);
    firstDayEdit->setObjectName(QStringLiteral("firstDayEdit"));
    lastDayEdit = new QDateEdit(this);
    lastDayEdit->setObjectName(QStringLiteral("lastDayEdit"));
    for (QDateEdit* e : {firstDayEdit, lastDayEdit}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(dateFormat());
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
    }
    top->addWidget(firstDayEdit);
    top->addWidget(label(this, QStringLiteral("-")));
    top->addWidget(lastDayEdit);
    quickRangeList = combo(this, QStringLiteral("quickRangeList"), 120);
    // Shown while no entry is selected, which is the state after a date is changed by hand.
    quickRangeList->setPlaceholderText(QStringLiteral("Özel Aralık"));
    for (RangePreset p : allPresets())
        quickRangeList->addItem(presetCaption(p), int(p));
    top->addWidget(quickRangeList);
    top->addStretch(1);
    pdfButton = button(this, QStringLiteral("pdfButton"), QStringLiteral("Pdf Yazdır"));
    excelButton = button(this, QStringLiteral("excelButton"), QStringLiteral("Excel Yazdır"));
    printButton = button(this, QStringLiteral("printButton"), QStringLiteral("Yazıcı"));
    closeButton = button(this, QStringLiteral("closeButton"), QStringLiteral("Kapat"));
    top->addWidget(pdfButton);
    top->addWidget(excelButton);
    top->addWidget(printButton);
    top->addSpacing(12);
    top->addWidget(closeButton);
    outer->addLayout(top);

    // Second row: the filters.
    auto* filters = new QHBoxLayout;
    branchFilter = combo(this, QStringLiteral("branchFilter"), 140);
    departmentFilter = combo(this, QStringLiteral("departmentFilter"), 140);
    supplierFilter = combo(this, QStringLiteral("supplierFilter"), 180);
    productFilter = combo(this, QStringLiteral("productFilter"), 180);
    filters->addWidget(label(this, QStringLiteral("Şube:")));
    filters->addWidget(branchFilter, 1);
    filters->addWidget(label(this, QStringLiteral("Departman:")));
    filters->addWidget(departmentFilter, 1);
    filters->addWidget(label(this, QStringLiteral("Tedarikçi:")));
    filters->addWidget(supplierFilter, 1);
    filters->addWidget(label(this, QStringLiteral("Ürün:")));
    filters->addWidget(productFilter, 1);
    if (m_kind == Kind::Urun) {
        periodList = combo(this, QStringLiteral("periodList"), 110);
        for (Period p : allPeriods())
            periodList->addItem(periodCaption(p), int(p));
        filters->addWidget(label(this, QStringLiteral("Dönem:")));
        filters->addWidget(periodList);
    }
    outer->addLayout(filters);

    m_splitter = new QSplitter(Qt::Vertical, this);
    reportGrid = new DataGrid(m_splitter);
    reportGrid->setObjectName(QStringLiteral("reportGrid"));
    reportGrid->setRowSet(m_rows);
    auto* charts = new QWidget(m_splitter);
    auto* chartRow = new QHBoxLayout(charts);
    chartRow->setContentsMargins(0, 0, 0, 0);
    mainChart = new QChartView(charts);
    mainChart->setObjectName(QStringLiteral("mainChart"));
    mainChart->setRenderHint(QPainter::Antialiasing);
    mainChart->setMinimumHeight(200);
    chartRow->addWidget(mainChart, 1);
    if (m_kind == Kind::Urun || m_kind == Kind::Tedarikci) {
        detailChart = new QChartView(charts);
        detailChart->setObjectName(QStringLiteral("detailChart"));
        detailChart->setRenderHint(QPainter::Antialiasing);
        chartRow->addWidget(detailChart, 1);
    }
    m_splitter->addWidget(reportGrid);
    m_splitter->addWidget(charts);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    outer->addWidget(m_splitter, 1);

    // Runs the report at once when a control changes, but not while m_loading marks changes made
    // by code.
    auto reload = [this] {
        if (!m_loading)
            guarded(this, [this] { Raporla(); });
    };
    // A date set by hand no longer stands for a preset, so the selection is cleared before the
    // report runs. setCurrentIndex does not emit activated, so this applies no preset.
    connect(firstDayEdit, &QDateEdit::dateChanged, this, [this, reload] {
        if (!m_loading)
            quickRangeList->setCurrentIndex(-1);
        reload();
    });
    connect(lastDayEdit, &QDateEdit::dateChanged, this, [this, reload] {
        if (!m_loading)
            quickRangeList->setCurrentIndex(-1);
        reload();
    });
    // activated comes only from the user's choice, so applyPreset can set the index without
    // calling itself, and choosing the same entry again applies it again.
    connect(quickRangeList, &QComboBox::activated, this, [this](int index) {
        guarded(this, [this, index] { applyPreset(RangePreset(quickRangeList->itemData(index).toInt())); });
    });
    for (QComboBox* box : {branchFilter, departmentFilter, supplierFilter, productFilter, periodList})
        if (box)
            connect(box, &QComboBox::currentIndexChanged, this, reload);
    connect(m_rows, &db::RowSet::currentChanged, this, [this] { showTrend(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { savePdf(); }); });
    connect(excelButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { saveExcel(); }); });
    connect(printButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { print(); }); });
    connect(closeButton, &QPushButton::clicked, this, [this] { Kapat(); });
}

// Has to run after construction and before any use: it decides m_allowed, on which loading and the
// outputs depend, and runs the first report.
void TAnalizRaporu::FormCreate()
{
    // The reports show every branch's purchases: the administrator's alone.
    m_allowed = m_login.Role == codes::RoleAdministrator;
    if (!m_allowed) {
        // findChildren also returns nested widgets, so the grid and charts are covered.
        // closeButton is a direct child of the window, so no disabled parent takes it along.
        for (QWidget* w : findChildren<QWidget*>())
            if (w != closeButton)
                w->setEnabled(false);
        closeButton->setEnabled(true);
        Prompts::instance().message(this,
                                    QStringLiteral("Bu raporu yalnızca yönetici yetkisi olan kullanıcılar açabilir."),
                                    titles::noRight, PromptIcon::Error, PromptButton::Ok);
        return;
    }
    // Adding the first entry to an empty list already changes its current index, which would run
    // the report while the other lists are still unfilled.
    m_loading = true;
    fillFilterLists();
    const int thisMonth = quickRangeList->findData(int(RangePreset::ThisMonth));
    quickRangeList->setCurrentIndex(thisMonth);
    m_loading = false;
    applyPreset(RangePreset::ThisMonth);
}

// Each list starts with "(Tümü)", an entry without data, which filter() turns into 0, an empty
// department or an unset supplier.
void TAnalizRaporu::fillFilterLists()
{
    const SqlDialect& d = m_data.dialect();
    const QString all = QStringLiteral("(Tümü)");
    auto fill = [&](QComboBox* box, const QString& sql, const std::function<void(db::Query&)>& add) {
        box->clear();
        box->addItem(all);
        db::Query q(m_data, sql);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            q.setCurrentRow(r);
            add(q);
        }
    };
    fill(branchFilter,
         QStringLiteral("SELECT ID, SUBE FROM SUBELER ORDER BY %1").arg(d.textOrder(QStringLiteral("SUBE"))),
         [this](db::Query& q) {
             branchFilter->addItem(q.text(QStringLiteral("SUBE")), q.integer(QStringLiteral("ID")));
         });
    fill(departmentFilter,
         QStringLiteral("SELECT DEPARTMAN FROM URUNLER GROUP BY DEPARTMAN ORDER BY %1")
             .arg(d.textOrder(QStringLiteral("DEPARTMAN"))),
         [this](db::Query& q) {
             const QString name = q.text(QStringLiteral("DEPARTMAN"));
             // Products without a department form a group with an empty name; as a choice it would
             // look to filter() just like "(Tümü)".
             if (!name.isEmpty())
                 departmentFilter->addItem(name, name);
         });
    fill(supplierFilter,
         QStringLiteral("SELECT ID, UNVAN FROM TEDARIKCI ORDER BY %1").arg(d.textOrder(QStringLiteral("UNVAN"))),
         [this](db::Query& q) {
             supplierFilter->addItem(q.text(QStringLiteral("UNVAN")), q.integer(QStringLiteral("ID")));
         });
    // Has to follow fill, which clears the list. This entry carries data, so filter() can tell it
    // from "(Tümü)" at index 0.
    supplierFilter->insertItem(1, supplierCaption(codes::noSupplier, {}), codes::noSupplier);
    fill(productFilter,
         QStringLiteral("SELECT ID, ADI, BIRIM FROM URUNLER ORDER BY %1, %2")
             .arg(d.textOrder(QStringLiteral("ADI")), d.textOrder(QStringLiteral("BIRIM"))),
         [this](db::Query& q) {
             const QString unit = q.text(QStringLiteral("BIRIM"));
             const QString name = q.text(QStringLiteral("ADI"));
             productFilter->addItem(unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit),
                                    q.integer(QStringLiteral("ID")));
         });
}

ReportFilter TAnalizRaporu::filter() const
{
    ReportFilter f;
    f.range = {firstDayEdit->date(), lastDayEdit->date()};
    f.branchId = branchFilter->currentData().toInt();
    f.department = departmentFilter->currentData().toString();
    // Set only for an entry with data: toInt() would turn the missing data of "(Tümü)" into 0, and
    // a supplier would count as chosen.
    if (supplierFilter->currentData().isValid())
        f.supplierId = supplierFilter->currentData().toInt();
    f.productId = productFilter->currentData().toInt();
    return f;
}

// Sets the list and both dates with m_loading on, then runs the report once. Without the flag the
// first setDate would run it with the new first day and the old last day, and clear the chosen
// preset.
void TAnalizRaporu::applyPreset(RangePreset preset)
{
    const DateRange range = presetRange(preset, m_business.today());
    m_loading = true;
    quickRangeList->setCurrentIndex(quickRangeList->findData(int(preset)));
    firstDayEdit->setDate(range.first);
    lastDayEdit->setDate(range.last);
    m_loading = false;
    Raporla();
}

// Loads and shows the report for the current filters. Results stay in a member for each kind
// because the charts are drawn from them, not from m_table. A range the wrong way round ends with
// a message, and the previous report stays on screen.
void TAnalizRaporu::Raporla()
{
    if (!m_allowed)
        return;
    const ReportFilter f = filter();
    if (!f.range.isValid()) {
        Prompts::instance().error(this,
                                  QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz. Tarih aralığını "
                                                 "düzeltip tekrar deneyiniz."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, also when loading throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    switch (m_kind) {
    case Kind::Urun:
        m_products = LoadProductReport(m_data, f, Period(periodList->currentData().toInt()));
        m_table = ProductTable(m_products);
        break;
    case Kind::Sube:
        m_branches = LoadBranchReport(m_data, f, m_business.refresh().cutOff);
        m_table = BranchTable(m_branches);
        break;
    case Kind::Tedarikci:
        m_suppliers = LoadSupplierReport(m_data, f);
        m_table = SupplierTable(m_suppliers);
        break;
    }
    // Has to come after the switch, where each case replaces the whole of m_table.
    m_table.criteria = CriteriaLines(m_data, f);
    // The grid comes first: the trend chart is drawn for the current row of m_rows, which
    // showTable fills.
    showTable();
    showCharts();
}

// Replaces the rows, columns and footers of the grid with those of m_table. Field names link the
// three, so each column needs a name of its own.
void TAnalizRaporu::showTable()
{
    QStringList fields;
    for (const ReportColumn& c : m_table.columns)
        fields << c.field;
    m_rows->close();
    m_rows->setFieldNames(fields);
    m_rows->open();
    m_rows->disableControls();
    for (const auto& values : m_table.rows) {
        m_rows->append();
        for (int c = 0; c < fields.size(); ++c)
            m_rows->setValue(fields[c], values.value(c));
        m_rows->post();
    }
    m_rows->first();
    m_rows->enableControls();

    QList<DataGrid::Column> columns;
    const QFontMetrics cells(reportGrid->view()->font());
    QFont headerFont = reportGrid->view()->font();
    headerFont.setBold(true);
    const QFontMetrics captions(headerFont);
    for (int i = 0; i < m_table.columns.size(); ++i) {
        const ReportColumn& c = m_table.columns[i];
        DataGrid::Column column;
        // Wide enough for the caption, the cells and the totals of every unit.
        int width =
            std::max(captions.horizontalAdvance(c.caption), cells.horizontalAdvance(m_table.footer.value(c.field)));
        // Measures at most 1000 rows to bound the work on a long report; wider text further down
        // does not widen the column.
        for (int r = 0; r < m_table.rows.size() && r < 1000; ++r)
            width = std::max(width, cells.horizontalAdvance(m_table.cellText(r, i)));
        column.width = width + 24;
        column.field = c.field;
        column.caption = c.caption;
        const ColumnType type = c.type;
        // The type is captured by value, because the formatter stays with the grid while c refers
        // into m_table, which the next run replaces.
        column.format = [type](const QVariant& v) { return valueText(v, type); };
        if (type != ColumnType::Text && type != ColumnType::Date)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns << column;
    }
    reportGrid->setColumns(columns);
    // The totals are worked out per unit by the report; the footer shows them as they are.
    for (const ReportColumn& c : m_table.columns) {
        const QString total = m_table.footer.value(c.field);
        // The formatter ignores the value it receives and returns the ready text, so the choice of
        // Count has no effect on what is shown.
        reportGrid->setFooter(c.field, DataGrid::Summary::Count, [total](const QVariant&) { return total; });
    }
    // Spread over the grid where everything fits; otherwise keep the widths
    // that show the totals whole and let the grid scroll sideways.
    int total = 0;
    for (const DataGrid::Column& c : columns)
        total += c.width;
    // Columns wanting 900 pixels in a view of 1000 are fitted to it; at 1200 they keep their
    // widths. The viewport is measured here, at each run.
    reportGrid->setFitToWidth(total <= reportGrid->view()->viewport()->width());
}

void TAnalizRaporu::showCharts()
{
    switch (m_kind) {
    case Kind::Urun:
        fillChart(mainChart, TopProductsChart(m_products, 8), false);
        showTrend();
        break;
    case Kind::Sube:
        fillChart(mainChart, BranchChart(m_branches), false);
        break;
    case Kind::Tedarikci:
        fillChart(mainChart, SupplierChart(m_suppliers), false);
        fillChart(detailChart, SupplierFailureChart(m_suppliers), false);
        break;
    }
}

void TAnalizRaporu::showTrend()
{
    if (m_kind != Kind::Urun || !detailChart || m_loading)
        return;
    // The row number serves as index into m_products.rows, so ProductTable must keep the products
    // in that order. The range check covers an empty report, and a change of row while m_products
    // is already new but m_rows still holds the old rows.
    const int row = m_rows->currentRow();
    ChartData trend;
    if (row >= 0 && row < m_products.rows.size())
        trend = ProductTrendChart(m_products, m_products.rows[row].productId);
    if (trend.series.isEmpty())
        trend.title = m_products.period == Period::None ? QStringLiteral("Eğilim için bir dönem seçiniz")
                                                        : QStringLiteral("Eğilim için bir ürün seçiniz");
    fillChart(detailChart, trend, true);
}

QImage TAnalizRaporu::chartImage() const
{
    // Without a chart or an area to draw there is nothing to render, and the callers pass on a
    // null image.
    if (!mainChart || !mainChart->chart() || mainChart->width() <= 0 || mainChart->height() <= 0)
        return {};
    // The suppliers' failed attempts go with their dispatch chart: both side by
    // side, as on screen.
    const bool both = m_kind == Kind::Tedarikci && detailChart && detailChart->chart();
    const QWidget* shown = both ? mainChart->parentWidget() : mainChart;
    // Twice the size on screen, for print; the shape stays the one the user sees.
    QImage image(shown->size() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (QChartView* view : {mainChart, both ? detailChart : nullptr}) {
        if (!view)
            continue;
        // geometry() gives the view's place within the parent, while rect() starts at 0, 0. A view
        // at x 400, 390 wide, is painted from 800 with a width of 780.
        const QRect place = both ? view->geometry() : view->rect();
        view->render(&p, QRectF(QPointF(place.topLeft()) * 2, QSizeF(place.size()) * 2));
    }
    return image;
}

void TAnalizRaporu::savePdf()
{
    if (!m_allowed)
        return;
    SaveOutputFile(this, OutputFileKind::Pdf, [this] { return ReportPdf(m_table, chartImage()); });
}

void TAnalizRaporu::saveExcel()
{
    if (!m_allowed)
        return;
    // The workbook gets the table alone; the charts go to the PDF and the printer only.
    SaveOutputFile(this, OutputFileKind::Excel, [this] { return ReportXls(m_table); });
}

void TAnalizRaporu::print()
{
    QPrinter printer(QPrinter::HighResolution);
    print(printer);
}

void TAnalizRaporu::print(QPrinter& printer)
{
    if (!m_allowed)
        return;
    // The page is set up before the dialog, so that choices made there are not overwritten.
    // Cancelling ends without a message.
    SetUpReportPage(printer, m_table);
    printer.setDocName(m_table.title);
    if (!Prompts::instance().printDialog(this, printer))
        return;
    // Printing can fail in two ways: RenderReport returns false, or the printer is left in its
    // error state; both give the same message.
    if (!RenderReport(printer, m_table, chartImage()) || printer.printerState() == QPrinter::Error)
        Prompts::instance().error(this,
                                  QStringLiteral("Rapor yazıcıya gönderilemedi. Yazıcının açık ve bağlı olduğunu "
                                                 "kontrol edip tekrar deneyiniz."));
}

} // namespace vt::reports
