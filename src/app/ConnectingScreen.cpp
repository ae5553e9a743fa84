#include "app/ConnectingScreen.h"

#include "ui/Prompts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vt {

ConnectingScreen::ConnectingScreen(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ConnectingScreen"));
    setWindowTitle(applicationTitle());

    m_label = new QLabel(text(), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_label->setFont(font);

    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // moving bar: the length of a connect is not known
    busy->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(m_label);
    layout->addWidget(busy);
    setFixedSize(320, 110);
}

void ConnectingScreen::closeEvent(QCloseEvent* event)
{
    // The connect cannot be cancelled halfway; the window goes when it ends.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

} // namespace vt
