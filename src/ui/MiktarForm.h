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

    // The display, as the caller starts it and as the user confirmed it.
    QString displayText() const;
    void setDisplayText(const QString& text);
    // The caller's start value as text; see KeypadState::fiyati.
    QString startValue() const { return m_startValue; }
    void setStartValue(const QString& value) { m_startValue = value; }

    // The digit key with this caption ('0' ... '9').
    QPushButton* digitButton(QChar digit) const;

    // A one-press choice under the keys: "Öneri: 5" confirms `text` (the
    // quantity as the keypad writes it) at once; `reason` says where it comes from.
    void setSuggestion(const QString& text, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The keys and the display carry these names as object names.
    QLineEdit* m_display = nullptr; // "display"
    QList<QPushButton*> m_digitButtons; // "digit0Button" ... "digit9Button", by digit
    QPushButton* m_suggestionButton = nullptr; // "suggestionButton"

    void buildDisplay();
    void buildKeys();
    QPushButton* makeKey(const QString& name, const QString& caption, const QRect& geometry, int fontSize);

    void onDigitClicked(QChar digit);
    void onCommaClicked();
    void onDeleteClicked();
    void onConfirmClicked();

    KeypadState state() const;
    void apply(const KeypadState& state);

    QString m_startValue = QStringLiteral("1");
    bool m_firstDigit = true;
};

// The caller rule of the keypad: caption "MİKTAR"; start text "1" for a new line,
// else `current` in its shortest comma form; start value "1"; shown through
// Prompts. The confirmed text read by QuantityFromKeypadText; nothing on Cancel.
// A new line may offer a suggested quantity (see TMiktar::setSuggestion).
struct KeypadSuggestion {
    double quantity = 0;
    QString reason;
};
std::optional<double> AskQuantity(QWidget* parent, double current, bool newLine,
                                  const std::optional<KeypadSuggestion>& suggestion = std::nullopt);

} // namespace vt
