#include "masterdata/ListWindowLayout.h"

#include "db/DateText.h"
#include "ui/DataGrid.h"
#include "ui/Icons.h"
#include "schema/SqlDialect.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {
constexpr int kMovementsHeight = 250;

QPushButton* button(QWidget* panel, const QString& caption, const QString& picture, int width)
{
    auto* b = new QPushButton(vt::icon(picture), caption, panel);
    b->setFixedSize(width, 33);
    return b;
}
} // namespace

ListWindowLayout ListWindowLayout::build(QWidget* window, const QString& newCaption,
                                         const QString& movementsCaption)
{
    ListWindowLayout l;
    l.Panel1 = new QWidget(window);
    l.Panel1->setFixedHeight(41);
    l.cxButton2 = button(l.Panel1, newCaption, QStringLiteral("add"), 109);
    l.cxButton3 = button(l.Panel1, QStringLiteral("Düzenle"), QStringLiteral("edit"), 75);
    l.cxButton4 = button(l.Panel1, QStringLiteral("Sil"), QStringLiteral("delete"), 75);
    l.cxButton5 = button(l.Panel1, movementsCaption, QStringLiteral("history"), 175);
    l.cxButton1 = button(l.Panel1, QStringLiteral("Kapat"), QStringLiteral("close"), 75);
    auto* buttons = new QHBoxLayout(l.Panel1);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(l.cxButton2);
    buttons->addWidget(l.cxButton3);
    buttons->addWidget(l.cxButton4);
    buttons->addStretch(1);
    buttons->addWidget(l.cxButton5);
    buttons->addWidget(l.cxButton1);

    l.cxSplitter1 = new QSplitter(Qt::Vertical, window);
    l.cxSplitter1->setHandleWidth(14);
    l.cxSplitter1->setChildrenCollapsible(true);
    l.cxGrid1 = new DataGrid(l.cxSplitter1);
    l.cxPageControl2 = new QTabWidget(l.cxSplitter1);
    l.cxTabSheet1 = new QWidget(l.cxPageControl2);
    l.cxPageControl2->addTab(l.cxTabSheet1, movementsCaption);
    l.cxGrid2 = new DataGrid(l.cxTabSheet1);
    auto* tab = new QVBoxLayout(l.cxTabSheet1);
    tab->setContentsMargins(0, 0, 0, 0);
    tab->addWidget(l.cxGrid2);
    l.cxSplitter1->addWidget(l.cxGrid1);
    l.cxSplitter1->addWidget(l.cxPageControl2);
    l.cxSplitter1->setStretchFactor(0, 1);
    l.cxSplitter1->setStretchFactor(1, 0);
    l.cxSplitter1->setCollapsible(0, false);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(l.Panel1);
    layout->addWidget(l.cxSplitter1, 1);
    return l;
}

void ListWindowLayout::collapseMovements()
{
    opened = false;
    cxSplitter1->setSizes({1, 0});
}

void ListWindowLayout::openMovements()
{
    const QList<int> sizes = cxSplitter1->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    opened = true;
    cxSplitter1->setSizes({qMax(1, total - kMovementsHeight), kMovementsHeight});
}

bool ListWindowLayout::movementsOpen() const
{
    if (!cxSplitter1->isVisible())
        return opened;
    const QList<int> sizes = cxSplitter1->sizes();
    return sizes.size() > 1 && sizes.at(1) > 0;
}

DataGrid::Column listColumn(const QString& field, const QString& caption, int width, bool check,
                            db::RowSetModel::Formatter format)
{
    DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.check = check;
    c.format = std::move(format);
    return c;
}

QString orderDateText(const QVariant& value)
{
    return dateTimeTextOf(value);
}

QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool isBlank(const QString& text)
{
    return QString(text).remove(QLatin1Char(' ')).isEmpty();
}

} // namespace vt::masterdata
