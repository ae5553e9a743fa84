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

    // Empty `quantity` shows none.
    void setSuggestion(const QString& quantity, const QString& reason);
    // What the button shows under its caption ("Öneri: 5"), empty when nothing.
    QString suggestionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_suggestion;
};

} // namespace vt
