/*
 * Declares a layout that holds its items in one ordered list and answers size questions from that
 * list on each call, without a cache.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace vt {

// Places its items left to right, then top to bottom; its height follows its width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value() gives null outside the range, which callers that count upwards until null
    // rely on.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run: the zero height does not matter, because arrange() reads just the position and
    // width of the rectangle.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const;

    // Owned by the layout until takeAt() hands an item back to its caller.
    QList<QLayoutItem*> m_items;
};

} // namespace vt
