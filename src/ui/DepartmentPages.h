#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace vt {

// Tabs each painted in the colour kept as its tab data, in bold, 150 x 50, in as
// many rows as the page control's width needs (no scroll arrows: every tab is
// always in sight and one click away).
class ColouredTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int tabWidth = 150;
    static constexpr int tabHeight = 50;

    explicit ColouredTabBar(QWidget* parent);

    int tabsPerRow() const { return qMax(1, availableWidth() / tabWidth); }
    // Where a tab is drawn and takes its clicks.
    QRect rowTabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {tabWidth, count() > 0 ? tabHeight : 0}; }

protected:
    QSize tabSizeHint(int) const override { return {tabWidth, tabHeight}; }
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The page control's width beside the button that lists all pages.
    int availableWidth() const;
};

// Pages under coloured tabs, with a button at the top right that lists every page.
class DepartmentPages : public QTabWidget {
    Q_OBJECT
public:
    explicit DepartmentPages(QWidget* parent);

    ColouredTabBar* colouredTabBar() const;
    // The colour a tab is painted in (invalid when none was given).
    QColor tabColor(int page) const;
    void setTabColor(int page, const QColor& colour);
};

} // namespace vt
