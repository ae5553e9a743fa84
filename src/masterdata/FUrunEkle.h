#pragma once

#include "db/Connection.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt::masterdata {

class TUrunListe;

// The product dialog: name, unit, default supplier (chosen through the supplier
// picker) and department, with "Yeni Departman" for a department not yet in use.
// Created for one "Yeni Ürün" or "Düzenle" action.
class TUrunEkle : public QDialog {
    Q_OBJECT
public:
    explicit TUrunEkle(const db::Connection& data, QWidget* parent = nullptr);

    // TEDARIKCI.ID of the supplier in the supplier box; read only when the box is not empty.
    int tedid = 0;

    // Fills the department box with the departments in use, selecting nothing.
    void loadDepartments();
    // Selects the entry equal to `department` regardless of letter case; false when none.
    bool selectDepartment(const QString& department);

    void cxButton3Click();
    void cxButtonEdit1PropertiesButtonClick();

    // Letter case folded the Turkish way ("i" and "İ" are one letter).
    static bool sameIgnoringCase(const QString& a, const QString& b);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TUrunListe;

    // The controls carry these names as object names.
    QLabel* Label1 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr;      // name
    QLabel* Label2 = nullptr;
    QComboBox* cxComboBox1 = nullptr;      // unit
    QLabel* Label3 = nullptr;
    QLineEdit* cxButtonEdit1 = nullptr;    // supplier title, read-only
    QAction* cxButtonEdit1Button = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cxComboBox2 = nullptr;      // department
    QPushButton* cxButton3 = nullptr;      // "Yeni Departman"
    QPushButton* cxButton1 = nullptr;      // "Kaydet"
    QPushButton* cxButton2 = nullptr;      // "Vazgeç"

    void FormActivate();
    void cxButton1Click() { accept(); }
    void cxButton2Click() { reject(); }
    void cxComboBox1KeyPress();

    db::Connection m_data;
};

} // namespace vt::masterdata
