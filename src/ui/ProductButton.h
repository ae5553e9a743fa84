#pragma once

#include <QPushButton>

namespace vt {

// A product's touch button, 75 x 75: its caption wraps over several lines; its
// "Tag" property is the product's ID.
class ProductButton : public QPushButton {
    Q_OBJECT
public:
    ProductButton(const QString& caption, int productId, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vt
