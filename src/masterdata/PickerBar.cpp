#include "masterdata/PickerBar.h"

#include "db/Query.h"
#include "ui/Icons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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
    p.bar->setObjectName(QStringLiteral("pickerBar"));
    p.bar->setFixedHeight(29);
    p.bar->setMovable(false);
    p.bar->setFloatable(false);
    p.bar->setIconSize(QSize(16, 16));
    // The captions carry their designed trailing spaces.
    p.select =
        barButton(p.bar, QStringLiteral("selectButton"), QStringLiteral("Seç            "), QStringLiteral("ok"));
    auto* gap = new QWidget(p.bar);
    gap->setObjectName(QStringLiteral("barGap"));
    gap->setFixedWidth(8);
    p.bar->addWidget(gap);
    p.cancel =
        barButton(p.bar, QStringLiteral("cancelButton"), QStringLiteral("Vazgeç        "), QStringLiteral("cancel"));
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
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::MSWindowsFixedSizeDialogHint);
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
    m_listGrid = new DataGrid(this);
    m_listGrid->setObjectName(QStringLiteral("listGrid"));
    m_listGrid->setRowSet(m_rows);
    m_listGrid->setColumns(columns);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(bar.bar);
    m_layout->addWidget(m_listGrid, 1);

    connect(bar.select, &QToolButton::clicked, this, [this] { onSelectClicked(); });
    connect(bar.cancel, &QToolButton::clicked, this, [this] { onCancelClicked(); });
    // The keyboard starts in the list: arrow keys and Enter work at once.
    setFocusProxy(m_listGrid->view());
    m_listGrid->view()->setFocus();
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

void PickerDialog::onSelectClicked()
{
    accept();
}

void PickerDialog::onCancelClicked()
{
    reject();
}

} // namespace vt::masterdata
