/*
 * Draws a cell as text with a small push button at its right end, and turns a left-button release
 * over that button into a call of the stored callback. Painting and hit testing both ask
 * buttonRect for the place, so the area that reacts is the area drawn.
 */
#include "ui/ButtonCellDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionButton>

namespace vt {

ButtonCellDelegate::ButtonCellDelegate(std::function<void()> onButton, QObject* parent)
    : QStyledItemDelegate(parent), m_onButton(std::move(onButton))
{ }

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem text = option;
    // The text must end before the button starts at right() - 20. In a cell whose right() is 199
    // the text ends at 177 and the button covers 179 to 198.
    text.rect.setRight(option.rect.right() - 22);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

void ButtonCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // Takes the same 22 pixels off the editor, so it does not cover the button.
    editor->setGeometry(editor->geometry().adjusted(0, 0, -22, 0));
}

bool ButtonCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            m_onButton();
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vt
