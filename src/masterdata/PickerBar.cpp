#include "masterdata/PickerBar.h"

#include "db/Query.h"
#include "ui/Icons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace vt::masterdata {

namespace {

QToolButton* barButton(QToolBar* bar, const QString& name, const QString& caption, const QString& picture)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(vt::icon(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // At least the designed 85 pixels; wider where the font needs it, so the caption is not cut.
    button->setMinimumWidth(85);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

PickerBar MakePickerBar(QDialog* dialog)
{
    PickerBar p;
    p.bar = new QToolBar(dialog);
    p.bar->setObjectName(QStringLiteral("ToolBar1"));
    p.bar->setFixedHeight(29);
    p.bar->setMovable(false);
    p.bar->setFloatable(false);
    p.bar->setIconSize(QSize(16, 16));
    // The captions carry their designed trailing spaces.
    p.select = barButton(p.bar, QStringLiteral("ToolButton1"), QStringLiteral("Seç            "), QStringLiteral("ok"));
    auto* gap = new QWidget(p.bar);
    gap->setObjectName(QStringLiteral("ToolButton2"));
    gap->setFixedWidth(8);
    p.bar->addWidget(gap);
    p.cancel = barButton(p.bar, QStringLiteral("ToolButton3"), QStringLiteral("Vazgeç        "), QStringLiteral("cancel"));
    return p;
}

DataGrid::Column gridColumn(const QString& field, const QString& caption, int width)
{
    DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

void MakeFixedDialog(QDialog* dialog, const QString& caption, int clientWidth, int clientHeight)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(clientWidth, clientHeight);
    dialog->setModal(true);
}

void CentreOnScreen(QDialog* dialog)
{
    if (QScreen* screen = dialog->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

PickerDialog::PickerDialog(const db::Connection& data, const QString& caption, int clientWidth, int clientHeight,
                           const QString& sql, const QList<DataGrid::Column>& columns, QWidget* parent)
    : QDialog(parent)
{
    MakeFixedDialog(this, caption, clientWidth, clientHeight);
    m_rows = new db::Query(data, sql, this);

    const PickerBar bar = MakePickerBar(this);
    ToolBar1 = bar.bar;
    ToolButton1 = bar.select;
    ToolButton3 = bar.cancel;

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setRowSet(m_rows);
    cxGrid1->setColumns(columns);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(ToolBar1);
    m_layout->addWidget(cxGrid1, 1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    // The keyboard starts in the list: arrow keys and Enter work at once.
    setFocusProxy(cxGrid1->view());
    cxGrid1->view()->setFocus();
}

void PickerDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void PickerDialog::ToolButton1Click()
{
    accept();
}

void PickerDialog::ToolButton3Click()
{
    reject();
}

} // namespace vt::masterdata
