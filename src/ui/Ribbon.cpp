#include "ui/Ribbon.h"

#include <QFrame>
#include <QHBoxLayout>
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
    layout->addStretch(1);
    return page;
}
} // namespace

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonGroups"));
    m_pages->setFrameShape(QFrame::StyledPanel);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages);

    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (!m_showGroups && tab >= 0)
            dropDown(tab);
    });
}

int Ribbon::addTab(const QString& caption)
{
    const int tab = m_tabs->addTab(caption);
    m_pages->addWidget(makePage());
    m_buttons.append(QList<QToolButton*>());
    return tab;
}

QToolButton* Ribbon::addLargeButton(int tab, const QString& caption, const QIcon& icon)
{
    auto* page = m_pages->widget(tab);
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
    layout->insertWidget(layout->count() - 1, group);
    layout->insertWidget(layout->count() - 1, separator);

    connect(button, &QToolButton::clicked, this, [this] { foldUp(); });
    m_buttons[tab].append(button);
    return button;
}

void Ribbon::setTabVisible(int tab, bool visible)
{
    m_tabs->setTabVisible(tab, visible);
    if (!visible && m_tabs->currentIndex() == tab) {
        for (int t = 0; t < m_tabs->count(); ++t) {
            if (m_tabs->isTabVisible(t)) {
                m_tabs->setCurrentIndex(t);
                break;
            }
        }
    }
}

bool Ribbon::isTabVisible(int tab) const
{
    return m_tabs->isTabVisible(tab);
}

int Ribbon::tabCount() const
{
    return m_tabs->count();
}

QString Ribbon::tabCaption(int tab) const
{
    return m_tabs->tabText(tab);
}

int Ribbon::currentTab() const
{
    return m_tabs->currentIndex();
}

void Ribbon::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

QList<QToolButton*> Ribbon::buttons(int tab) const
{
    return m_buttons.value(tab);
}

void Ribbon::setShowTabGroups(bool show)
{
    if (m_showGroups == show)
        return;
    m_showGroups = show;
    if (show) {
        foldUp();
        if (m_pages->parentWidget() != this) {
            m_pages->setParent(this);
            static_cast<QVBoxLayout*>(layout())->addWidget(m_pages);
        }
        m_pages->show();
    } else {
        layout()->removeWidget(m_pages);
        m_pages->hide();
    }
}

bool Ribbon::groupsDroppedDown() const
{
    return m_popup->isVisible();
}

void Ribbon::dropDown(int tab)
{
    m_tabs->setCurrentIndex(tab);
    m_pages->setCurrentIndex(tab);
    if (m_pages->parentWidget() != m_popup) {
        m_pages->setParent(m_popup);
        m_popup->layout()->addWidget(m_pages);
    }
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
