#include "ui/DepartmentPages.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStylePainter>
#include <QToolButton>

namespace vt {

ColouredTabBar::ColouredTabBar(QWidget* parent) : QTabBar(parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
    setDrawBase(false);
    setFocusPolicy(Qt::NoFocus);
}

QRect ColouredTabBar::rowTabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int perRow = tabsPerRow();
    return {(index % perRow) * tabWidth, (index / perRow) * tabHeight, tabWidth, tabHeight};
}

QSize ColouredTabBar::sizeHint() const
{
    const int rows = (count() + tabsPerRow() - 1) / tabsPerRow();
    return {availableWidth(), rows * tabHeight};
}

void ColouredTabBar::resizeEvent(QResizeEvent* event)
{
    QTabBar::resizeEvent(event);
    // Another width may need another number of rows.
    if (sizeHint().height() != height())
        updateGeometry();
}

void ColouredTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    for (int i = 0; i < count(); ++i) {
        if (rowTabRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            break;
        }
    }
    event->accept();
}

void ColouredTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = rowTabRect(i).adjusted(1, 1, -1, 0);
        const QColor colour = tabData(i).value<QColor>().isValid() ? tabData(i).value<QColor>()
                                                                   : palette().color(QPalette::Button);
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, colour.lighter(i == currentIndex() ? 100 : 112));
        gradient.setColorAt(1, colour.darker(i == currentIndex() ? 118 : 104));
        painter.fillRect(r, gradient);
        painter.setPen(palette().color(i == currentIndex() ? QPalette::Highlight : QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, tabText(i));
    }
}

int ColouredTabBar::availableWidth() const
{
    auto* pages = qobject_cast<QTabWidget*>(parentWidget());
    if (!pages)
        return qMax(tabWidth, width());
    int w = pages->width();
    if (QWidget* corner = pages->cornerWidget(Qt::TopRightCorner); corner && !corner->isHidden())
        w -= corner->sizeHint().width();
    return qMax(tabWidth, w);
}

DepartmentPages::DepartmentPages(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new ColouredTabBar(this));
    setFocusPolicy(Qt::NoFocus);
    // The button that lists every page, always shown.
    auto* all = new QToolButton(this);
    all->setText(QStringLiteral("▾"));
    all->setPopupMode(QToolButton::InstantPopup);
    all->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(all);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int i = 0; i < count(); ++i)
            menu->addAction(tabText(i), this, [this, i] { setCurrentIndex(i); });
    });
    all->setMenu(menu);
    setCornerWidget(all, Qt::TopRightCorner);
}

ColouredTabBar* DepartmentPages::colouredTabBar() const
{
    return static_cast<ColouredTabBar*>(tabBar());
}

QColor DepartmentPages::tabColor(int page) const
{
    return tabBar()->tabData(page).value<QColor>();
}

void DepartmentPages::setTabColor(int page, const QColor& colour)
{
    tabBar()->setTabData(page, colour);
}

} // namespace vt
