/*
 * Keeps a tab bar and a stack of button pages in step, and moves the stack between the ribbon's
 * own layout and a popup. m_tabList holds every tab under its fixed number, while the bar and the
 * stack hold just the visible ones, in the same order, so a bar index is also a stack index. Each
 * bar entry carries its tab number as tab data, which barIndex() and tabAt() use to convert.
 * setTabVisible() rebuilds both rows, and setShowTabGroups() and dropDown() decide where the stack
 * lives.
 */
#include "ui/Ribbon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {
// One tab's strip of groups.
QWidget* makePage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    // The trailing stretch pushes the groups to the left; addLargeButton() inserts in front of it.
    layout->addStretch(1);
    return page;
}
} // namespace

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonGroups"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    // Pages of hidden tabs wait here: never shown, never enabled.
    m_hiddenPages = new QWidget(this);
    m_hiddenPages->hide();
    m_hiddenPages->setEnabled(false);

    // Qt closes a Qt::Popup window on a click outside it, so that case needs no code here.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages);

    connect(m_tabs, &QTabBar::currentChanged, this, [this] { showCurrentPage(); });
    // tabBarClicked also comes for the tab that is already current, where currentChanged stays
    // silent, so the same tab can be dropped down again. The index is -1 for a click beside the
    // tabs.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (!m_showGroups && index >= 0)
            dropDown(index);
    });
}

int Ribbon::addTab(const QString& caption)
{
    // The number is a position in m_tabList, which only grows, so it stays valid while bar indexes
    // shift.
    const int tab = int(m_tabList.size());
    Tab entry;
    entry.caption = caption;
    entry.page = makePage();
    m_tabList.append(entry);
    // The first tab becomes current at once, before its page is in the stack; showCurrentPage()
    // ignores that index, and the stack makes its first page current by itself.
    const int index = m_tabs->addTab(caption);
    m_tabs->setTabData(index, tab);
    m_pages->addWidget(entry.page);
    return tab;
}

QToolButton* Ribbon::addLargeButton(int tab, const QString& caption, const QIcon& icon)
{
    // The tab must be a number from addTab(), as it indexes the list directly.
    auto* page = m_tabList[tab].page;
    auto* layout = static_cast<QHBoxLayout*>(page->layout());

    // A group of its own, with a blank caption under the button.
    auto* group = new QWidget(page);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->setSpacing(1);
    auto* button = new QToolButton(group);
    button->setText(caption);
    button->setToolTip(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(72);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    groupLayout->addWidget(button, 1);
    auto* blankCaption = new QWidget(group);
    blankCaption->setFixedHeight(fontMetrics().height());
    groupLayout->addWidget(blankCaption);

    auto* separator = new QFrame(page);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    // Both go before the stretch: on an empty page the group lands at 0 and the separator at 1,
    // leaving the stretch at 2.
    layout->insertWidget(layout->count() - 1, group);
    layout->insertWidget(layout->count() - 1, separator);

    connect(button, &QToolButton::clicked, this, [this] { foldUp(); });
    m_tabList[tab].buttons.append(button);
    return button;
}

// With tabs 0, 1 and 2 and tab 1 hidden, tab 2 is at bar index 1 and tab 1 gives -1.
int Ribbon::barIndex(int tab) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toInt() == tab)
            return i;
    }
    return -1;
}

int Ribbon::tabAt(int index) const
{
    return index >= 0 && index < m_tabs->count() ? m_tabs->tabData(index).toInt() : -1;
}

void Ribbon::setTabVisible(int tab, bool visible)
{
    if (tab < 0 || tab >= m_tabList.size() || m_tabList[tab].visible == visible)
        return;
    // Must be read before the rebuild empties the tab row.
    const int current = currentTab();
    m_tabList[tab].visible = visible;

    // Rebuild the tab row and the page stack from the shown tabs, in their order.
    const QSignalBlocker blockTabs(m_tabs);
    // Signals are blocked because the current tab changes at several steps while the bar and the
    // stack do not match. removeWidget() does not delete the pages, so they can be added again.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    while (m_pages->count() > 0)
        m_pages->removeWidget(m_pages->widget(0));
    for (int t = 0; t < m_tabList.size(); ++t) {
        QWidget* page = m_tabList[t].page;
        if (m_tabList[t].visible) {
            const int index = m_tabs->addTab(m_tabList[t].caption);
            m_tabs->setTabData(index, t);
            page->setEnabled(true);
            m_pages->addWidget(page);
        } else {
            page->setEnabled(false);
            page->setParent(m_hiddenPages);
            page->hide();
        }
    }
    // If the current tab is the one being hidden, the first visible tab takes over.
    const int keep = barIndex(current);
    m_tabs->setCurrentIndex(keep >= 0 ? keep : 0);
    // Called by hand, since the blocked currentChanged did not trigger it.
    showCurrentPage();
}

bool Ribbon::isTabVisible(int tab) const
{
    return tab >= 0 && tab < m_tabList.size() && m_tabList[tab].visible;
}

int Ribbon::tabCount() const
{
    return int(m_tabList.size());
}

QString Ribbon::tabCaption(int tab) const
{
    return tab >= 0 && tab < m_tabList.size() ? m_tabList[tab].caption : QString();
}

int Ribbon::currentTab() const
{
    return tabAt(m_tabs->currentIndex());
}

void Ribbon::setCurrentTab(int tab)
{
    const int index = barIndex(tab);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

QList<QToolButton*> Ribbon::buttons(int tab) const
{
    return tab >= 0 && tab < m_tabList.size() ? m_tabList[tab].buttons : QList<QToolButton*>();
}

void Ribbon::showCurrentPage()
{
    const int index = m_tabs->currentIndex();
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void Ribbon::setShowTabGroups(bool show)
{
    if (m_showGroups == show)
        return;
    m_showGroups = show;
    auto* ownLayout = static_cast<QVBoxLayout*>(layout());
    if (show) {
        foldUp();
        // The strip goes back under the tabs, wherever the drop-down left it.
        if (m_pages->parentWidget() != this)
            m_pages->setParent(this);
        // Checked apart from the parent: if no tab was dropped down meanwhile, the strip is still
        // a child of the ribbon but no longer in its layout.
        if (ownLayout->indexOf(m_pages) < 0)
            ownLayout->addWidget(m_pages);
        showCurrentPage();
        m_pages->show();
    } else {
        // Leaving the layout does not hide the strip, so hide() must follow.
        ownLayout->removeWidget(m_pages);
        m_pages->hide();
    }
}

bool Ribbon::groupsDroppedDown() const
{
    return m_popup->isVisible();
}

void Ribbon::dropDown(int index)
{
    m_tabs->setCurrentIndex(index);
    showCurrentPage();
    // After the first drop-down the strip stays in the popup, even when folded up, until
    // setShowTabGroups(true) takes it back.
    if (m_pages->parentWidget() != m_popup) {
        m_pages->setParent(m_popup);
        m_popup->layout()->addWidget(m_pages);
    }
    // setParent() hides a widget, so the strip must be shown again explicitly.
    m_pages->show();
    const QPoint below = mapToGlobal(QPoint(0, m_tabs->height()));
    m_popup->setGeometry(QRect(below, QSize(width(), m_pages->sizeHint().height())));
    m_popup->show();
}

void Ribbon::foldUp()
{
    if (m_popup->isVisible())
        m_popup->hide();
}

} // namespace vt
