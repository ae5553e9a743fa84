#pragma once

#include <QPushButton>

namespace vt {

// A product's touch button, 75 x 75: its caption wraps over several lines; its
// "Tag" property is the product's ID. It may show, small under the caption,
// what the branch usually orders of the product ("Öneri: 5"), with the reason
// in its tooltip.
class ProductButton : public QPushButton {
    Q_OBJECT
public:
    ProductButton(const QString& caption, int productId, QWidget* parent);

    // Empty `quantity` shows none. The button's accessible description says
    // it with its reason ("Öneri: 5 (Son 6 Salı: 4, 5, 5, 6, 5, 5)").
    void setSuggestion(const QString& quantity, const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_suggestion;
};

} // namespace vt
