#include "masterdata/ListWindowLayout.h"

#include "db/DateText.h"
#include "schema/SqlDialect.h"
#include "ui/DataGrid.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {
constexpr int kMovementsHeight = 250;

QPushButton* button(QWidget* panel, const QString& name, const QString& caption, const QString& picture, int width)
{
    auto* b = new QPushButton(vt::icon(picture), caption, panel);
    b->setObjectName(name);
    b->setFixedSize(width, 33);
    return b;
}
} // namespace

ListWindowLayout ListWindowLayout::build(QWidget* window, const QString& newCaption, const QString& movementsCaption)
{
    ListWindowLayout l;
    l.buttonPanel = new QWidget(window);
    l.buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    l.buttonPanel->setFixedHeight(41);
    l.newButton = button(l.buttonPanel, QStringLiteral("newButton"), newCaption, QStringLiteral("add"), 109);
    l.editButton =
        button(l.buttonPanel, QStringLiteral("editButton"), QStringLiteral("Düzenle"), QStringLiteral("edit"), 75);
    l.deleteButton =
        button(l.buttonPanel, QStringLiteral("deleteButton"), QStringLiteral("Sil"), QStringLiteral("delete"), 75);
    l.movementsButton =
        button(l.buttonPanel, QStringLiteral("movementsButton"), movementsCaption, QStringLiteral("history"), 175);
    l.closeButton =
        button(l.buttonPanel, QStringLiteral("closeButton"), QStringLiteral("Kapat"), QStringLiteral("close"), 75);
    auto* buttons = new QHBoxLayout(l.buttonPanel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(l.newButton);
    buttons->addWidget(l.editButton);
    buttons->addWidget(l.deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(l.movementsButton);
    buttons->addWidget(l.closeButton);

    l.splitter = new QSplitter(Qt::Vertical, window);
    l.splitter->setObjectName(QStringLiteral("splitter"));
    l.splitter->setHandleWidth(14);
    l.splitter->setChildrenCollapsible(true);
    l.listGrid = new DataGrid(l.splitter);
    l.listGrid->setObjectName(QStringLiteral("listGrid"));
    l.movementsTabs = new QTabWidget(l.splitter);
    l.movementsTabs->setObjectName(QStringLiteral("movementsTabs"));
    l.movementsPage = new QWidget(l.movementsTabs);
    l.movementsPage->setObjectName(QStringLiteral("movementsPage"));
    l.movementsTabs->addTab(l.movementsPage, movementsCaption);
    l.movementsGrid = new DataGrid(l.movementsPage);
    l.movementsGrid->setObjectName(QStringLiteral("movementsGrid"));
    auto* tab = new QVBoxLayout(l.movementsPage);
    tab->setContentsMargins(0, 0, 0, 0);
    tab->addWidget(l.movementsGrid);
    l.splitter->addWidget(l.listGrid);
    l.splitter->addWidget(l.movementsTabs);
    l.splitter->setStretchFactor(0, 1);
    l.splitter->setStretchFactor(1, 0);
    l.splitter->setCollapsible(0, false);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(l.buttonPanel);
    layout->addWidget(l.splitter, 1);
    return l;
}

void ListWindowLayout::collapseMovements()
{
    opened = false;
    splitter->setSizes({1, 0});
}

void ListWindowLayout::openMovements()
{
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    opened = true;
    splitter->setSizes({qMax(1, total - kMovementsHeight), kMovementsHeight});
}

bool ListWindowLayout::movementsOpen() const
{
    if (!splitter->isVisible())
        return opened;
    const QList<int> sizes = splitter->sizes();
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
