#pragma once

#include "db/Connection.h"
#include "db/Query.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace vt {

// The AYARLAR row as the settings window edits it. The table has no key, so an
// edit is written to one row that still holds the values read, and an insert
// writes the assigned columns.
class AyarQuery : public db::Query {
    Q_OBJECT
public:
    explicit AyarQuery(const db::Connection& connection, QObject* parent = nullptr);

protected:
    void writeInsert(Row& row) override;
    void writeUpdate(const Row& before, Row& row) override;
};

// The settings window: the SMS and mail accounts and the daily order cut-off
// time. Created for one use; FormCreate reads AYARLAR before it is shown.
class TAyarlar : public QDialog {
    Q_OBJECT
public:
    explicit TAyarlar(const db::Connection& data, QWidget* parent = nullptr);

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

    // The row and the controls; their object names are these names.
    AyarQuery* Ayar = nullptr;

    QGroupBox* cxGroupBox1 = nullptr;     // "Sms Ayarları"
    QLabel* Label1 = nullptr;
    QLineEdit* cxDBTextEdit1 = nullptr;   // SMSUSER
    QLabel* Label2 = nullptr;
    QLineEdit* cxDBTextEdit2 = nullptr;   // SMSPASS, masked
    QCheckBox* cxDBCheckBox1 = nullptr;   // SMSTURKCE

    QGroupBox* cxGroupBox2 = nullptr;     // "Mail Ayarları"
    QLabel* Label3 = nullptr;
    QLineEdit* cxDBTextEdit3 = nullptr;   // MAILUSER
    QLabel* Label4 = nullptr;
    QLineEdit* cxDBTextEdit4 = nullptr;   // MAILPASS, masked
    QLabel* Label6 = nullptr;
    QSpinBox* cxDBSpinEdit1 = nullptr;    // MAILPORT; empty text for null
    QLabel* Label5 = nullptr;
    QLineEdit* cxDBTextEdit5 = nullptr;   // MAILSMTP
    QLabel* Label10 = nullptr;
    QTimeEdit* JvTimeEdit1 = nullptr;     // SONSAAT, hours and minutes
    QPushButton* cxButton2 = nullptr;     // "Kaydet"
    QPushButton* cxButton3 = nullptr;     // "Vazgeç"

};

} // namespace vt
