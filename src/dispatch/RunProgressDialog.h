#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace vt::dispatch {

// The progress box of a dispatch run: a caption, a bar and a text line. It has
// no cancel button and cannot be closed by the user; the run hides it.
class RunProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit RunProgressDialog(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setPosition(int position);
    int position() const;
    int maximum() const;
    void setText(const QString& text);
    QString text() const;

    static QString caption() { return QStringLiteral("Mesajlar Gönderiliyor..."); }

Q_SIGNALS:
    void textShown(const QString& text);

public Q_SLOTS:
    void reject() override { }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace vt::dispatch
