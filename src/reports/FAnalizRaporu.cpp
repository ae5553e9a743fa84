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
    values->setRange(0, top > 0 ? top * 1.1 : 5);
    values->applyNiceNumbers();
    // Whole steps on a short axis: counts of 0 to 2 would otherwise read "0 1 1 2".
    const double axisTop = std::ceil(values->max());
    values->setRange(0, axisTop);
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
            for (int i = 0; i < s.values.size(); ++i)
                series->append(i, s.values[i]);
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
            for (qsizetype i = s.values.size() - 1; i >= 0; --i)
                set->append(s.values[i]);
            series->append(set);
        }
        chart->addSeries(series);
        series->attachAxis(categories);
        series->attachAxis(values);
    }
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
    m_rows = new db::MemTable(this);
    buildControls();
}

TAnalizRaporu::~TAnalizRaporu() = default;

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
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = new QDateEdit(this);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    for (QDateEdit* e : {cxDateEdit1, cxDateEdit2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(dateFormat());
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
    }
    top->addWidget(cxDateEdit1);
    top->addWidget(label(this, QStringLiteral("-")));
    top->addWidget(cxDateEdit2);
    cxHizliSecim = combo(this, QStringLiteral("cxHizliSecim"), 120);
    cxHizliSecim->setPlaceholderText(QStringLiteral("Özel Aralık"));
    for (RangePreset p : allPresets())
        cxHizliSecim->addItem(presetCaption(p), int(p));
    top->addWidget(cxHizliSecim);
    top->addStretch(1);
    cxButtonPdf = button(this, QStringLiteral("cxButtonPdf"), QStringLiteral("Pdf Yazdır"));
    cxButtonExcel = button(this, QStringLiteral("cxButtonExcel"), QStringLiteral("Excel Yazdır"));
    cxButtonYazici = button(this, QStringLiteral("cxButtonYazici"), QStringLiteral("Yazıcı"));
    cxButton1 = button(this, QStringLiteral("cxButton1"), QStringLiteral("Kapat"));
    top->addWidget(cxButtonPdf);
    top->addWidget(cxButtonExcel);
    top->addWidget(cxButtonYazici);
    top->addSpacing(12);
    top->addWidget(cxButton1);
    outer->addLayout(top);

    // Second row: the filters.
    auto* filters = new QHBoxLayout;
    cxSube = combo(this, QStringLiteral("cxSube"), 140);
    cxDepartman = combo(this, QStringLiteral("cxDepartman"), 140);
    cxTedarikci = combo(this, QStringLiteral("cxTedarikci"), 180);
    cxUrun = combo(this, QStringLiteral("cxUrun"), 180);
    filters->addWidget(label(this, QStringLiteral("Şube:")));
    filters->addWidget(cxSube, 1);
    filters->addWidget(label(this, QStringLiteral("Departman:")));
    filters->addWidget(cxDepartman, 1);
    filters->addWidget(label(this, QStringLiteral("Tedarikçi:")));
    filters->addWidget(cxTedarikci, 1);
    filters->addWidget(label(this, QStringLiteral("Ürün:")));
    filters->addWidget(cxUrun, 1);
    if (m_kind == Kind::Urun) {
        cxDonem = combo(this, QStringLiteral("cxDonem"), 110);
        for (Period p : allPeriods())
            cxDonem->addItem(periodCaption(p), int(p));
        filters->addWidget(label(this, QStringLiteral("Dönem:")));
        filters->addWidget(cxDonem);
    }
    outer->addLayout(filters);

    m_splitter = new QSplitter(Qt::Vertical, this);
    cxGrid1 = new DataGrid(m_splitter);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setRowSet(m_rows);
    auto* charts = new QWidget(m_splitter);
    auto* chartRow = new QHBoxLayout(charts);
    chartRow->setContentsMargins(0, 0, 0, 0);
    Chart1 = new QChartView(charts);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setMinimumHeight(200);
    chartRow->addWidget(Chart1, 1);
    if (m_kind == Kind::Urun || m_kind == Kind::Tedarikci) {
        Chart2 = new QChartView(charts);
        Chart2->setObjectName(QStringLiteral("Chart2"));
        Chart2->setRenderHint(QPainter::Antialiasing);
        chartRow->addWidget(Chart2, 1);
    }
    m_splitter->addWidget(cxGrid1);
    m_splitter->addWidget(charts);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    outer->addWidget(m_splitter, 1);

    auto reload = [this] {
        if (!m_loading)
            guarded(this, [this] { Raporla(); });
    };
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this, reload] {
        if (!m_loading)
            cxHizliSecim->setCurrentIndex(-1);
        reload();
    });
    connect(cxDateEdit2, &QDateEdit::dateChanged, this, [this, reload] {
        if (!m_loading)
            cxHizliSecim->setCurrentIndex(-1);
        reload();
    });
    connect(cxHizliSecim, &QComboBox::activated, this, [this](int index) {
        guarded(this, [this, index] { applyPreset(RangePreset(cxHizliSecim->itemData(index).toInt())); });
    });
    for (QComboBox* box : {cxSube, cxDepartman, cxTedarikci, cxUrun, cxDonem})
        if (box)
            connect(box, &QComboBox::currentIndexChanged, this, reload);
    connect(m_rows, &db::RowSet::currentChanged, this, [this] { showTrend(); });
    connect(cxButtonPdf, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButtonPdfClick(); }); });
    connect(cxButtonExcel, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButtonExcelClick(); }); });
    connect(cxButtonYazici, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButtonYaziciClick(); }); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { Kapat(); });
}

void TAnalizRaporu::FormCreate()
{
    // The reports show every branch's purchases: the administrator's alone.
    m_allowed = m_login.Role == codes::RoleAdministrator;
    if (!m_allowed) {
        for (QWidget* w : findChildren<QWidget*>())
            if (w != cxButton1)
                w->setEnabled(false);
        cxButton1->setEnabled(true);
        Prompts::instance().message(this,
                                    QStringLiteral("Bu raporu yalnızca yönetici yetkisi olan kullanıcılar açabilir."),
                                    titles::noRight, PromptIcon::Error, PromptButton::Ok);
        return;
    }
    m_loading = true;
    fillFilterLists();
    const int thisMonth = cxHizliSecim->findData(int(RangePreset::ThisMonth));
    cxHizliSecim->setCurrentIndex(thisMonth);
    m_loading = false;
    applyPreset(RangePreset::ThisMonth);
}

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
    fill(cxSube, QStringLiteral("SELECT ID, SUBE FROM SUBELER ORDER BY %1").arg(d.textOrder(QStringLiteral("SUBE"))),
         [this](db::Query& q) { cxSube->addItem(q.text(QStringLiteral("SUBE")), q.integer(QStringLiteral("ID"))); });
    fill(cxDepartman,
         QStringLiteral("SELECT DEPARTMAN FROM URUNLER GROUP BY DEPARTMAN ORDER BY %1")
             .arg(d.textOrder(QStringLiteral("DEPARTMAN"))),
         [this](db::Query& q) {
             const QString name = q.text(QStringLiteral("DEPARTMAN"));
             if (!name.isEmpty())
                 cxDepartman->addItem(name, name);
         });
    fill(cxTedarikci,
         QStringLiteral("SELECT ID, UNVAN FROM TEDARIKCI ORDER BY %1").arg(d.textOrder(QStringLiteral("UNVAN"))),
         [this](db::Query& q) {
             cxTedarikci->addItem(q.text(QStringLiteral("UNVAN")), q.integer(QStringLiteral("ID")));
         });
    cxTedarikci->insertItem(1, supplierCaption(codes::noSupplier, {}), codes::noSupplier);
    fill(cxUrun,
         QStringLiteral("SELECT ID, ADI, BIRIM FROM URUNLER ORDER BY %1, %2")
             .arg(d.textOrder(QStringLiteral("ADI")), d.textOrder(QStringLiteral("BIRIM"))),
         [this](db::Query& q) {
             const QString unit = q.text(QStringLiteral("BIRIM"));
             const QString name = q.text(QStringLiteral("ADI"));
             cxUrun->addItem(unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit),
                             q.integer(QStringLiteral("ID")));
         });
}

ReportFilter TAnalizRaporu::filter() const
{
    ReportFilter f;
    f.range = {cxDateEdit1->date(), cxDateEdit2->date()};
    f.branchId = cxSube->currentData().toInt();
    f.department = cxDepartman->currentData().toString();
    if (cxTedarikci->currentData().isValid())
        f.supplierId = cxTedarikci->currentData().toInt();
    f.productId = cxUrun->currentData().toInt();
    return f;
}

void TAnalizRaporu::applyPreset(RangePreset preset)
{
    const DateRange range = presetRange(preset, m_business.today());
    m_loading = true;
    cxHizliSecim->setCurrentIndex(cxHizliSecim->findData(int(preset)));
    cxDateEdit1->setDate(range.first);
    cxDateEdit2->setDate(range.last);
    m_loading = false;
    Raporla();
}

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
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    switch (m_kind) {
    case Kind::Urun:
        m_products = LoadProductReport(m_data, f, Period(cxDonem->currentData().toInt()));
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
    m_table.criteria = CriteriaLines(m_data, f);
    showTable();
    showCharts();
}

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
    const QFontMetrics cells(cxGrid1->view()->font());
    QFont headerFont = cxGrid1->view()->font();
    headerFont.setBold(true);
    const QFontMetrics captions(headerFont);
    for (int i = 0; i < m_table.columns.size(); ++i) {
        const ReportColumn& c = m_table.columns[i];
        DataGrid::Column column;
        // Wide enough for the caption, the cells and the totals of every unit.
        int width =
            std::max(captions.horizontalAdvance(c.caption), cells.horizontalAdvance(m_table.footer.value(c.field)));
        for (int r = 0; r < m_table.rows.size() && r < 1000; ++r)
            width = std::max(width, cells.horizontalAdvance(m_table.cellText(r, i)));
        column.width = width + 24;
        column.field = c.field;
        column.caption = c.caption;
        const ColumnType type = c.type;
        column.format = [type](const QVariant& v) { return valueText(v, type); };
        if (type != ColumnType::Text && type != ColumnType::Date)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns << column;
    }
    cxGrid1->setColumns(columns);
    // The totals are worked out per unit by the report; the footer shows them as they are.
    for (const ReportColumn& c : m_table.columns) {
        const QString total = m_table.footer.value(c.field);
        cxGrid1->setFooter(c.field, DataGrid::Summary::Count, [total](const QVariant&) { return total; });
    }
    // Spread over the grid where everything fits; otherwise keep the widths
    // that show the totals whole and let the grid scroll sideways.
    int total = 0;
    for (const DataGrid::Column& c : columns)
        total += c.width;
    cxGrid1->setFitToWidth(total <= cxGrid1->view()->viewport()->width());
}

void TAnalizRaporu::showCharts()
{
    switch (m_kind) {
    case Kind::Urun:
        fillChart(Chart1, TopProductsChart(m_products, 8), false);
        showTrend();
        break;
    case Kind::Sube:
        fillChart(Chart1, BranchChart(m_branches), false);
        break;
    case Kind::Tedarikci:
        fillChart(Chart1, SupplierChart(m_suppliers), false);
        fillChart(Chart2, SupplierFailureChart(m_suppliers), false);
        break;
    }
}

void TAnalizRaporu::showTrend()
{
    if (m_kind != Kind::Urun || !Chart2 || m_loading)
        return;
    const int row = m_rows->currentRow();
    ChartData trend;
    if (row >= 0 && row < m_products.rows.size())
        trend = ProductTrendChart(m_products, m_products.rows[row].productId);
    if (trend.series.isEmpty())
        trend.title = m_products.period == Period::None ? QStringLiteral("Eğilim için bir dönem seçiniz")
                                                        : QStringLiteral("Eğilim için bir ürün seçiniz");
    fillChart(Chart2, trend, true);
}

QImage TAnalizRaporu::chartImage() const
{
    if (!Chart1 || !Chart1->chart() || Chart1->width() <= 0 || Chart1->height() <= 0)
        return {};
    // The suppliers' failed attempts go with their dispatch chart: both side by
    // side, as on screen.
    const bool both = m_kind == Kind::Tedarikci && Chart2 && Chart2->chart();
    const QWidget* shown = both ? Chart1->parentWidget() : Chart1;
    // Twice the size on screen, for print; the shape stays the one the user sees.
    QImage image(shown->size() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (QChartView* view : {Chart1, both ? Chart2 : nullptr}) {
        if (!view)
            continue;
        const QRect place = both ? view->geometry() : view->rect();
        view->render(&p, QRectF(QPointF(place.topLeft()) * 2, QSizeF(place.size()) * 2));
    }
    return image;
}

void TAnalizRaporu::cxButtonPdfClick()
{
    if (!m_allowed)
        return;
    SaveOutputFile(this, OutputFileKind::Pdf, [this] { return ReportPdf(m_table, chartImage()); });
}

void TAnalizRaporu::cxButtonExcelClick()
{
    if (!m_allowed)
        return;
    SaveOutputFile(this, OutputFileKind::Excel, [this] { return ReportXls(m_table); });
}

void TAnalizRaporu::cxButtonYaziciClick()
{
    QPrinter printer(QPrinter::HighResolution);
    cxButtonYaziciClick(printer);
}

void TAnalizRaporu::cxButtonYaziciClick(QPrinter& printer)
{
    if (!m_allowed)
        return;
    SetUpReportPage(printer, m_table);
    printer.setDocName(m_table.title);
    if (!Prompts::instance().printDialog(this, printer))
        return;
    if (!RenderReport(printer, m_table, chartImage()) || printer.printerState() == QPrinter::Error)
        Prompts::instance().error(this,
                                  QStringLiteral("Rapor yazıcıya gönderilemedi. Yazıcının açık ve bağlı olduğunu "
                                                 "kontrol edip tekrar deneyiniz."));
}

} // namespace vt::reports
