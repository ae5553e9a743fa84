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
    int currentTab() const;
    void setCurrentTab(int tab);
    QList<QToolButton*> buttons(int tab) const;

    void setShowTabGroups(bool show);
    bool showTabGroups() const { return m_showGroups; }
    // True while the groups of a tab are dropped down over the window.
    bool groupsDroppedDown() const;

    QTabBar* tabBar() const { return m_tabs; }

private:
    void dropDown(int tab);
    void foldUp();

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QFrame* m_popup = nullptr;
    QList<QList<QToolButton*>> m_buttons;
    bool m_showGroups = true;
};

} // namespace vt
