#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt::masterdata {

class TKullanicilar;

// The user dialog: name, program password and role. The caller fills it, shows
// it, runs the checks and shows it again with the entries kept when one fails.
class TKullaniciEkle : public QDialog {
    Q_OBJECT
public:
    explicit TKullaniciEkle(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TKullanicilar;

    // The controls carry these names as object names.
    QLabel* Label1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;  // user name
    QLabel* Label2 = nullptr;
    QLineEdit* cxTextEdit2 = nullptr;  // password
    QLabel* Label3 = nullptr;
    QComboBox* cxComboBox1 = nullptr;  // role; the position is the role code
    QPushButton* cxButton1 = nullptr;  // "Kaydet"
    QPushButton* cxButton2 = nullptr;  // "Vazgeç"

    void FormActivate();
    bool m_focusFirstFieldOnActivation = false;
    void cxButton1Click();
    void cxButton2Click();
    void cxTextEdit1KeyPress();
    void cxTextEdit2KeyPress();
    void cxComboBox1KeyPress();
};

} // namespace vt::masterdata
