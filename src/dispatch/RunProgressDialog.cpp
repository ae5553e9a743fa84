/*
 * Shows how far a run has got, with a bar and a text line the run sets through plain setters. The
 * box blocks the application's other windows while it is up, refuses to be closed, and grows with
 * its text but does not shrink.
 */
#include "dispatch/RunProgressDialog.h"

#include "ui/Prompts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vt::dispatch {

RunProgressDialog::RunProgressDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption());
    setWindowModality(Qt::ApplicationModal);
    // CustomizeWindowHint drops the default title bar buttons; only the hints named here remain,
    // so there is no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_text = new QLabel(this);
    // The text line has its room before the first text arrives.
    m_text->setMinimumHeight(m_text->fontMetrics().height());
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
    setMinimumWidth(qMax(360, titleBarWidth(caption())));
    resize(sizeHint().expandedTo(minimumSize()));
}

void RunProgressDialog::setRange(int minimum, int maximum)
{
    m_bar->setRange(minimum, maximum);
}

void RunProgressDialog::setPosition(int position)
{
    m_bar->setValue(position);
}

int RunProgressDialog::position() const
{
    return m_bar->value();
}

int RunProgressDialog::maximum() const
{
    return m_bar->maximum();
}

void RunProgressDialog::setText(const QString& text)
{
    m_text->setText(text);
    // A longer supplier title widens the box rather than being cut.
    layout()->activate();
    // Each side takes the larger of the needed and the present size, so a short text after a long
    // one leaves the box as it is.
    const QSize needed = sizeHint().expandedTo(minimumSize());
    if (needed.width() > width() || needed.height() > height())
        resize(needed.expandedTo(size()));
    Q_EMIT textShown(text);
}

QString RunProgressDialog::text() const
{
    return m_text->text();
}

void RunProgressDialog::closeEvent(QCloseEvent* event)
{
    // Refuses close() from code as well, so the box has to be taken down with hide(). The Escape
    // key goes through reject(), which does nothing.
    event->ignore();
}

} // namespace vt::dispatch
