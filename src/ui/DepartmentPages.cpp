/*
 * Lays out a tab widget's coloured tabs in as many rows as its width calls for, and adds a corner
 * button whose menu lists the pages. QTabBar itself thinks in a single row, so rowTabRect supplies
 * the geometry instead: painting, mouse presses and the accessibility classes all use it and must
 * keep doing so to agree. Each tab's colour travels in its tab data, written by the page widget
 * and read when the bar paints. The accessibility factory is installed when the first bar is
 * built.
 */
#include "ui/DepartmentPages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStylePainter>
#include <QToolButton>

namespace vt {

namespace {

// A tab as assistive technology sees it: named by its caption, placed where
// the bar draws it (in its row, not where a one-row tab bar would put it),
// chosen with its press action.
class DepartmentTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DepartmentTabAccessible(ColouredTabBar* bar, int index) : m_bar(bar), m_index(index) { }

    // The interface can outlive its tab or the whole bar. The QPointer covers a deleted bar, the
    // count a bar that now has fewer tabs; the methods that read the tab check this first.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_bar->tabText(m_index);
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->rowTabRect(m_index);
        // Assistive technology works in screen coordinates, so the bar's local rectangle is mapped
        // to global ones.
        return {m_bar->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.selected = m_bar->currentIndex() == m_index;
        s.invisible = !m_bar->isVisible();
        s.disabled = !m_bar->isTabEnabled(m_index);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The class inherits two interfaces, and the cast to the requested one yields the right
        // pointer inside the object; a plain this would be wrong for the second base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ColouredTabBar> m_bar;
    int m_index;
};

// Stands for the bar as a tab list. Tab interfaces are made on first request and kept by index, so
// asking twice for the same tab gives the same object.
class DepartmentTabBarAccessible : public QAccessibleWidget {
public:
    explicit DepartmentTabBarAccessible(ColouredTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) { }
    ~DepartmentTabBarAccessible() override
    {
        // The registered tab interfaces belong to QAccessible, so they are released by id through
        // it, not with delete.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (const auto known = m_children.constFind(index); known != m_children.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* tab = new DepartmentTabAccessible(bar(), index);
        // Registering hands the object to QAccessible and returns the id that the destructor needs
        // later.
        m_children.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares pointers, which works because child() returns one lasting object per index. A
        // tab never requested through child() is not found and gives -1.
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < bar()->count(); ++i) {
            if (bar()->rowTabRect(i).contains(at))
                return child(i);
        }
        return nullptr;
    }

private:
    ColouredTabBar* bar() const { return static_cast<ColouredTabBar*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_children;
};

// A null result means this factory does not handle the object, so Qt goes on looking for another
// interface for it.
QAccessibleInterface* departmentTabsAccessible(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<ColouredTabBar*>(object))
        return new DepartmentTabBarAccessible(bar);
    return nullptr;
}

} // namespace

ColouredTabBar::ColouredTabBar(QWidget* parent) : QTabBar(parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
    setExpanding(false);
    // Tabs that do not fit go to a further row, so there is nothing to scroll to.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
    setDrawBase(false);
    setFocusPolicy(Qt::NoFocus);
    // A function-local static runs its initialiser once per program, so further bars do not
    // install the factory again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(departmentTabsAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

QRect ColouredTabBar::rowTabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int perRow = tabsPerRow();
    // With 4 tabs per row, index 6 lands in column 6 % 4 = 2 of row 6 / 4 = 1, counting both from
    // zero.
    return {(index % perRow) * tabWidth, (index / perRow) * tabHeight, tabWidth, tabHeight};
}

QSize ColouredTabBar::sizeHint() const
{
    // Rounds up to whole rows: 9 tabs at 4 per row give (9 + 3) / 4 = 3. A bar without tabs gives
    // 0 rows and so no height.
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

// Does not call the base class, whose hit test follows its own one-row layout and would pick the
// wrong tab. Buttons other than the left are ignored, which passes them on to the parent widget.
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
        // A tab without a colour of its own takes the palette's button colour.
        const QColor colour =
            tabData(i).value<QColor>().isValid() ? tabData(i).value<QColor>() : palette().color(QPalette::Button);
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        // A factor of 100 leaves the colour as it is. The current tab thus runs from its plain
        // colour to a clearly darker one, while the others start lighter and change less.
        gradient.setColorAt(0, colour.lighter(i == currentIndex() ? 100 : 112));
        gradient.setColorAt(1, colour.darker(i == currentIndex() ? 118 : 104));
        painter.fillRect(r, gradient);
        painter.setPen(palette().color(i == currentIndex() ? QPalette::Highlight : QPalette::Mid));
        // A one-pixel outline is drawn one pixel past the rectangle's right and bottom edges, so
        // both are pulled in to keep it on the filled area.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, tabText(i));
    }
}

// Measures the tab widget rather than the bar, because the bar's own width results from the size
// hint that is computed from this value. The result is never below one tab's width.
int ColouredTabBar::availableWidth() const
{
    auto* pages = qobject_cast<QTabWidget*>(parentWidget());
    if (!pages)
        return qMax(tabWidth, width());
    int w = pages->width();
    // isHidden() is false for a corner widget whose window has not been shown yet, so its room is
    // already reserved in the first layout.
    if (QWidget* corner = pages->cornerWidget(Qt::TopRightCorner); corner && !corner->isHidden())
        w -= corner->sizeHint().width();
    return qMax(tabWidth, w);
}

DepartmentPages::DepartmentPages(QWidget* parent) : QTabWidget(parent)
{
    // QTabWidget requires its tab bar to be replaced before any page is added.
    setTabBar(new ColouredTabBar(this));
    setFocusPolicy(Qt::NoFocus);
    // The button that lists every page, always shown.
    auto* all = new QToolButton(this);
    all->setText(QStringLiteral("▾"));
    all->setAccessibleName(QStringLiteral("Tüm departmanlar"));
    all->setToolTip(QStringLiteral("Tüm departmanlar"));
    all->setPopupMode(QToolButton::InstantPopup);
    all->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(all);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The list is rebuilt at each opening, so captions and the indexes captured by the actions
        // match the pages as they are then.
        menu->clear();
        for (int i = 0; i < count(); ++i)
            menu->addAction(tabText(i), this, [this, i] { setCurrentIndex(i); });
    });
    all->setMenu(menu);
    setCornerWidget(all, Qt::TopRightCorner);
}

ColouredTabBar* DepartmentPages::colouredTabBar() const
{
    // The cast holds because the constructor installs a ColouredTabBar.
    return static_cast<ColouredTabBar*>(tabBar());
}

QColor DepartmentPages::tabColor(int page) const
{
    // Gives an invalid colour for a page that was never given one, which the bar's painting tests
    // for.
    return tabBar()->tabData(page).value<QColor>();
}

void DepartmentPages::setTabColor(int page, const QColor& colour)
{
    tabBar()->setTabData(page, colour);
}

} // namespace vt
