#pragma once

#include "ui/Keypad.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace vt {

// The quantity keypad: large keys for mouse and touch screen, a read-only
// display, "Sil", ",", "Vazgeç" and "Onayla". Created for one use.
class TMiktar : public QDialog {
    Q_OBJECT
public:
    explicit TMiktar(QWidget* parent = nullptr);

    // The caller's start value as text; see KeypadState::fiyati.
    QString fiyati = QStringLiteral("1");


    // The digit key with this caption ('0' ... '9').
    QPushButton* digitButton(QChar digit) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend std::optional<double> AskQuantity(QWidget* parent, double current, bool newLine);

    // The keys and the display, under their designer names as object names.
    QLineEdit* cxCalcEdit1 = nullptr;   // display
    QPushButton* cxButton1 = nullptr;   // "1" ... "9"
    QPushButton* cxButton2 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton5 = nullptr;
    QPushButton* cxButton6 = nullptr;
    QPushButton* cxButton7 = nullptr;
    QPushButton* cxButton8 = nullptr;
    QPushButton* cxButton9 = nullptr;
    QPushButton* cxButton11 = nullptr;  // "0"
    QPushButton* cxButton14 = nullptr;  // ","
    QPushButton* cxButton13 = nullptr;  // "Sil"
    QPushButton* cxButton10 = nullptr;  // "Vazgeç"
    QPushButton* cxButton12 = nullptr;  // "Onayla"

    void cxButton1Click(QPushButton* key);
    void cxButton14Click();
    void cxButton13Click();
    void cxButton12Click();
    void cxButton10Click();

    KeypadState state() const;
    void apply(const KeypadState& state);

    bool m_firstDigit = true;
};

// The caller rule of the keypad: caption "MİKTAR"; start text "1" for a new line,
// else `current` in its shortest comma form; `fiyati` "1"; shown through
// Prompts. The confirmed text read by QuantityFromKeypadText; nothing on Cancel.
std::optional<double> AskQuantity(QWidget* parent, double current, bool newLine);

} // namespace vt
