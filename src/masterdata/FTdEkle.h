#pragma once

#include "masterdata/EntryDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vt::masterdata {

class GsmEdit;

// What the supplier dialog holds, as TEDARIKCI stores it.
struct SupplierEntries {
    QString title; // UNVAN
    QString mail; // MAIL
    QString mail2; // MAIL2
    QString gsm; // GSM: the digits only
    QString method; // YONTEM
    QString address; // ADRES: lines joined by carriage return and line feed
};

// The supplier dialog: title, two e-mail addresses (checked when left), the
// masked mobile number (checked when left after a change), the method and the
// postal address. Created for one "Yeni Tedarikçi" or "Düzenle" action.
class TTdEkle : public EntryDialog {
    Q_OBJECT
public:
    explicit TTdEkle(QWidget* parent = nullptr);

    SupplierEntries entries() const;
    void setEntries(const SupplierEntries& entries);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closes with OK only when both addresses and the number pass their checks.
    void onSaveClicked() override;

private:
    QLineEdit* m_titleEdit = nullptr;
    QLineEdit* m_mailEdit = nullptr;
    QLineEdit* m_mail2Edit = nullptr;
    GsmEdit* m_gsmEdit = nullptr;
    QComboBox* m_methodCombo = nullptr;
    QPlainTextEdit* m_addressMemo = nullptr;

    // The memo's lines joined by carriage return and line feed.
    QString addressText() const;
    // Shows the message and keeps the focus in the editor when the check fails.
    bool checkMail(QLineEdit* edit);
    bool checkNumber();
    bool mailPasses(QLineEdit* edit) const;
    bool numberPasses() const;
    // The editor and text whose check failed when it was left: a "Kaydet"
    // pressed straight after that box refuses without showing it twice.
    QWidget* m_refusedEditor = nullptr;
    QString m_refusedText;
    void nextInChain(QWidget* from);
};

} // namespace vt::masterdata
