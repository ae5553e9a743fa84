#pragma once

#include "business/BusinessContext.h"
#include "business/SettingsRow.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace vt {

// The settings window: the SMS and mail accounts and the daily order cut-off
// time, read and written through the business context. Created for one use;
// FormCreate reads the row before it is shown.
class TAyarlar : public QDialog {
    Q_OBJECT
public:
    explicit TAyarlar(business::BusinessContext& business, QWidget* parent = nullptr);

    void FormCreate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cxButton2Click();
    void cxButton3Click();

    void bindText(QLineEdit* edit, const QString& field);
    void showRow();
    bool isEditing() const;
    bool textsFit();

    bool m_showing = false;
    business::BusinessContext& m_business;

    // The row (from FormCreate on) and the controls; their object names are these names.
    business::SettingsRow* Ayar = nullptr;

    QGroupBox* cxGroupBox1 = nullptr; // "Sms Ayarları"
    QLabel* Label1 = nullptr;
    QLineEdit* cxDBTextEdit1 = nullptr; // SMSUSER
    QLabel* Label2 = nullptr;
    QLineEdit* cxDBTextEdit2 = nullptr; // SMSPASS, masked
    QCheckBox* cxDBCheckBox1 = nullptr; // SMSTURKCE

    QGroupBox* cxGroupBox2 = nullptr; // "Mail Ayarları"
    QLabel* Label3 = nullptr;
    QLineEdit* cxDBTextEdit3 = nullptr; // MAILUSER
    QLabel* Label4 = nullptr;
    QLineEdit* cxDBTextEdit4 = nullptr; // MAILPASS, masked
    QLabel* Label6 = nullptr;
    QSpinBox* cxDBSpinEdit1 = nullptr; // MAILPORT; empty text for null
    QLabel* Label5 = nullptr;
    QLineEdit* cxDBTextEdit5 = nullptr; // MAILSMTP
    QLabel* Label10 = nullptr;
    QTimeEdit* JvTimeEdit1 = nullptr; // SONSAAT, hours and minutes
    QPushButton* cxButton2 = nullptr; // "Kaydet"
    QPushButton* cxButton3 = nullptr; // "Vazgeç"
};

} // namespace vt
