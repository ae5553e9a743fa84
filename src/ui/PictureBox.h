#pragma once

#include <QPixmap>
#include <QWidget>

namespace vt {

// A picture centred in its box and scaled to fit, keeping its proportions.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        update();
    }
    QPixmap picture() const { return m_picture; }
    // Where the picture is drawn in the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace vt
