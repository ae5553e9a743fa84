#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vt {

// The one-time setup of an embedded database without users: the first branch
// and its administrator, so that somebody can log in. Kaydet checks the entries
// and keeps the dialog open with a message while one is wrong.
class TIlkKurulum : public QDialog {
    Q_OBJECT
public:
    explicit TIlkKurulum(QWidget* parent = nullptr);

    QString branchName() const;
    QString userName() const;
    QString password() const;

    // The first failing check's message, empty when the entries are acceptable.
    QString check() const;

    void accept() override;

private:
    // Controls; their object names are these names.
    QLineEdit* branchEdit = nullptr; // branch name
    QLineEdit* administratorEdit = nullptr; // administrator name
    QLineEdit* passwordEdit = nullptr; // password
    QLineEdit* passwordAgainEdit = nullptr; // password again
    QPushButton* saveButton = nullptr; // Kaydet
    QPushButton* cancelButton = nullptr; // Vazgeç
};

} // namespace vt
