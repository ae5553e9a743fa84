#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QFrame;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vt {

// A ribbon: a row of tabs over a strip of large buttons, each alone in a group
// with a blank caption. With the groups hidden, only the tab row shows and
// clicking a tab drops that tab's groups down over the window below; pressing a
// button (or clicking elsewhere) folds them away again.
//
// Tabs are addressed by the number addTab() returned, whatever tabs are hidden.
// A hidden tab is taken out of the tab row and its buttons out of every layout,
// so no click, key, wheel turn or drop-down can reach it.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    int addTab(const QString& caption);
    // A large button with its picture above its caption; its hint equals its caption.
    QToolButton* addLargeButton(int tab, const QString& caption, const QIcon& icon);

    void setTabVisible(int tab, bool visible);
    bool isTabVisible(int tab) const;
    int tabCount() const;
    QString tabCaption(int tab) const;
    // The current tab's number, -1 when no tab is shown.
    int currentTab() const;
    void setCurrentTab(int tab);
    QList<QToolButton*> buttons(int tab) const;

    void setShowTabGroups(bool show);
    bool showTabGroups() const { return m_showGroups; }
    // True while the groups of a tab are dropped down over the window.
    bool groupsDroppedDown() const;

    QTabBar* tabBar() const { return m_tabs; }

private:
    struct Tab {
        QString caption;
        QWidget* page = nullptr;
        QList<QToolButton*> buttons;
        bool visible = true;
    };

    int barIndex(int tab) const;
    int tabAt(int barIndex) const;
    void showCurrentPage();
    void dropDown(int barIndex);
    void foldUp();

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QFrame* m_popup = nullptr;
    QWidget* m_hiddenPages = nullptr;
    QList<Tab> m_tabList;
    bool m_showGroups = true;
};

} // namespace vt
