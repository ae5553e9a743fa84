#pragma once

#include <QWidget>

namespace vt {

// Base of the working windows the main window shows in its client area, one at
// a time. "Kapat" shows the ribbon groups again and hides the window; the main
// window destroys it when the next one is opened.
class EmbeddedWindow : public QWidget {
    Q_OBJECT
public:
    explicit EmbeddedWindow(QWidget* parent = nullptr) : QWidget(parent) { }

    // The window's first work after it is created (its first queries). Errors
    // raised here are shown and leave the window as far as it got.
    virtual void FormCreate() { }

    // The window's own close command.
    void Kapat()
    {
        Q_EMIT closing();
        hide();
    }

Q_SIGNALS:
    void closing();
};

} // namespace vt
