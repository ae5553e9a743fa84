#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt::masterdata {

class TSubeler;

// The branch dialog: name and the two permissions. The caller sets the caption,
// shows it, runs the checks and shows it again with the entries kept when a
// check fails.
class TSubeEkle : public QDialog {
    Q_OBJECT
public:
    explicit TSubeEkle(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TSubeler;

    // The controls carry these names as object names.
    QLabel* Label1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;  // name
    QCheckBox* cxCheckBox1 = nullptr;  // BASKAGOR
    QCheckBox* cxCheckBox2 = nullptr;  // BASKATEKRAR
    QPushButton* cxButton1 = nullptr;  // "Kaydet"
    QPushButton* cxButton2 = nullptr;  // "Vazgeç"

    void FormActivate();
    bool m_focusFirstFieldOnActivation = false;
    void cxButton1Click();
    void cxButton2Click();
    void cxTextEdit1KeyPress();
    void cxCheckBox1KeyPress();
    void cxCheckBox2KeyPress();
};

} // namespace vt::masterdata
