#pragma once

#include "masterdata/EntryDialog.h"

class QComboBox;
class QLineEdit;

namespace vt::masterdata {

// What the user dialog holds.
struct UserEntries {
    QString name; // ADI
    QString password; // as typed, not yet encoded
    int role = 0; // YETKI: the position in the role box (-1: none)
};

// The user dialog: name, program password and role. The caller fills it, shows
// it, runs the checks and shows it again with the entries kept when one fails.
class TKullaniciEkle : public EntryDialog {
    Q_OBJECT
public:
    explicit TKullaniciEkle(QWidget* parent = nullptr);

    UserEntries entries() const;
    // The entries of a user being edited; the role by its caption (none when empty).
    void setEntries(const QString& userName, const QString& password, const QString& roleCaption);

private:
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QComboBox* m_roleCombo = nullptr;
};

} // namespace vt::masterdata
