#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace vt {

// A grid cell with its text and an ellipsis button at the right; a left click
// on the button runs `onButton` (the product name cell opens the product picker).
class ButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ButtonCellDelegate(std::function<void()> onButton, QObject* parent);

    static QRect buttonRect(const QRect& cell) { return {cell.right() - 20, cell.top() + 1, 20, cell.height() - 2}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void()> m_onButton;
};

} // namespace vt
