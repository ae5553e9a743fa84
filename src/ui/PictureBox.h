#pragma once

#include <QPixmap>
#include <QWidget>

namespace vt {

// A picture centred in its box and scaled to fit, keeping its proportions.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) { }
    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        m_name.clear();
        update();
    }
    // One of the program's pictures by name, decoded when first painted: a large
    // picture then costs nothing until the box is seen.
    void setPictureName(const QString& name)
    {
        m_name = name;
        m_picture = QPixmap();
        update();
    }
    QPixmap picture() const;
    // Where the picture is drawn in the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QPixmap m_picture;
    QString m_name;
};

} // namespace vt
