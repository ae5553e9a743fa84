// The department tabs as assistive technology (a screen reader, the GUI walk)
// finds them: each named by its caption and placed where it is drawn, also in
// the second row of a wrapped bar, and chosen with its press action.
#include "ui/DepartmentPages.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;

TEST(DepartmentTabs, EachTabIsNamedAndPlacedWhereItIsDrawn)
{
    DepartmentPages pages(nullptr);
    const QStringList names{QStringLiteral("SEBZE"),   QStringLiteral("MEYVE"),        QStringLiteral("KURU GIDA"),
                            QStringLiteral("İÇECEK"),  QStringLiteral("SÜT ÜRÜNLERİ"), QStringLiteral("ET"),
                            QStringLiteral("TEMİZLİK")};
    for (const QString& name : names)
        pages.addTab(new QLabel(name), name);
    pages.resize(500, 400); // three tabs a row: the bar wraps into three rows
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    ColouredTabBar* bar = pages.colouredTabBar();
    ASSERT_GT(bar->rowTabRect(names.size() - 1).top(), 0);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), names[i]);
        const QRect drawn(bar->mapToGlobal(bar->rowTabRect(i).topLeft()), bar->rowTabRect(i).size());
        EXPECT_EQ(tab->rect(), drawn) << names[i].toStdString();
        EXPECT_EQ(list->childAt(drawn.center().x(), drawn.center().y()), tab);
        EXPECT_EQ(list->indexOfChild(tab), i);
    }
    // A tab in the last row, chosen as a screen reader does.
    QAccessibleInterface* last = list->child(names.size() - 1);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pages.currentIndex(), names.size() - 1);
    EXPECT_TRUE(last->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);

    // The button that lists every page says what it is.
    auto* all = qobject_cast<QToolButton*>(pages.cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(all)->text(QAccessible::Name), QStringLiteral("Tüm departmanlar"));
}
