#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vt::masterdata {

class TTedarikciler;

class GsmEdit;

// The supplier dialog: title, two e-mail addresses (checked when left), the
// masked mobile number (checked when left after a change), the method and the
// postal address. Created for one "Yeni Tedarikçi" or "Düzenle" action.
class TTdEkle : public QDialog {
    Q_OBJECT
public:
    explicit TTdEkle(QWidget* parent = nullptr);

    // Lower-cased, as the e-mail editors show and take their text.
    void setMail(QLineEdit* edit, const QString& text);
    // The memo's lines joined by carriage return and line feed, and back.
    QString addressText() const;
    void setAddressText(const QString& text);

    void cxTextEdit2Exit() { checkMail(cxTextEdit2); }
    void cxTextEdit3Exit() { checkMail(cxTextEdit3); }
    // False (focus kept) when the changed number leaves a required digit empty.
    bool cxMaskEdit1PropertiesValidate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTedarikciler;

    // The controls carry these names as object names.
    QLabel* Label1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;     // title
    QLabel* Label3 = nullptr;
    QLineEdit* cxTextEdit2 = nullptr;     // first e-mail
    QLabel* Label6 = nullptr;
    QLineEdit* cxTextEdit3 = nullptr;     // second e-mail
    QLabel* Label2 = nullptr;
    GsmEdit* cxMaskEdit1 = nullptr;       // mobile number
    QLabel* Label4 = nullptr;
    QComboBox* cxComboBox1 = nullptr;     // method
    QLabel* Label5 = nullptr;
    QPlainTextEdit* cxMemo1 = nullptr;    // address
    QPushButton* cxButton1 = nullptr;     // "Kaydet"
    QPushButton* cxButton2 = nullptr;     // "Vazgeç"

    void FormActivate();
    // Closes with OK only when both addresses and the number pass their checks.
    void cxButton1Click();
    void cxButton2Click() { reject(); }
    bool checkMail(QLineEdit* edit);
    bool mailPasses(QLineEdit* edit) const;
    bool numberPasses() const;
    // The editor and text whose check failed when it was left: a "Kaydet"
    // pressed straight after that box refuses without showing it twice.
    QWidget* m_refusedEditor = nullptr;
    QString m_refusedText;
    void nextInChain(QWidget* from);
};

} // namespace vt::masterdata
