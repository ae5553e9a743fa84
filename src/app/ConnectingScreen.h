#pragma once

#include <QWidget>

class QLabel;

namespace vt {

// The small window shown while the program connects to its database server, so
// the screen shows that something is under way. The user cannot close it; it
// goes when the connect has ended either way.
class ConnectingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ConnectingScreen(QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("Bağlanıyor..."); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label = nullptr;
};

} // namespace vt
