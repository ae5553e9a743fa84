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
    void save();
    void cancel();

    void bindText(QLineEdit* edit, const QString& field);
    void showRow();
    bool isEditing() const;
    bool textsFit();

    bool m_showing = false;
    business::BusinessContext& m_business;

    // The row (from FormCreate on) and the controls; their object names are these names.
    business::SettingsRow* settingsRow = nullptr;

    QGroupBox* smsGroup = nullptr; // "Sms Ayarları"
    QLabel* smsUserLabel = nullptr;
    QLineEdit* smsUserEdit = nullptr; // SMSUSER
    QLabel* smsPasswordLabel = nullptr;
    QLineEdit* smsPasswordEdit = nullptr; // SMSPASS, masked
    QCheckBox* smsTurkishCheck = nullptr; // SMSTURKCE

    QGroupBox* mailGroup = nullptr; // "Mail Ayarları"
    QLabel* mailUserLabel = nullptr;
    QLineEdit* mailUserEdit = nullptr; // MAILUSER
    QLabel* mailPasswordLabel = nullptr;
    QLineEdit* mailPasswordEdit = nullptr; // MAILPASS, masked
    QLabel* mailPortLabel = nullptr;
    QSpinBox* mailPortSpin = nullptr; // MAILPORT; empty text for null
    QLabel* mailServerLabel = nullptr;
    QLineEdit* mailServerEdit = nullptr; // MAILSMTP
    QLabel* cutOffLabel = nullptr;
    QTimeEdit* cutOffTimeEdit = nullptr; // SONSAAT, hours and minutes
    QPushButton* saveButton = nullptr; // "Kaydet"
    QPushButton* cancelButton = nullptr; // "Vazgeç"
};

} // namespace vt
