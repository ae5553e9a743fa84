/*
 * Shows a modal number keypad and returns the confirmed quantity. AskQuantity() prepares the
 * dialog, runs it and converts the display text afterwards. Each editing key copies the dialog's
 * state into a KeypadState, lets that apply its rule and writes the result back, so the display
 * itself holds the current value. The dialog is accepted by the confirm key, by Enter on the
 * display or by the optional suggestion key, and the last two skip the confirm key's checks.
 */
#include "ui/MiktarForm.h"

#include "ui/Prompts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace vt {

namespace {

// Sized in pixels, like the fixed geometry of the keys, so captions keep their proportion to them.
QFont tahoma(int pixelSize)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace

TMiktar::TMiktar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fiyat"));
    // Fixed single border without close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(386, 361);
    setModal(true);

    buildDisplay();
    buildKeys();
}

void TMiktar::buildDisplay()
{
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setReadOnly(true);
    m_display->setText(QStringLiteral("1"));
    m_display->setFont(tahoma(27));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setGeometry(4, 4, 386 - 75 - 12, 62);
    // The display holds the focus and gets key presses first, so Enter and Escape have to be
    // caught there.
    m_display->installEventFilter(this);
}

QPushButton* TMiktar::makeKey(const QString& name, const QString& caption, const QRect& geometry, int fontSize)
{
    auto* key = new QPushButton(caption, this);
    key->setObjectName(name);
    key->setGeometry(geometry);
    key->setFont(tahoma(fontSize));
    // The keys never take the focus, so Enter always reaches the display.
    key->setFocusPolicy(Qt::NoFocus);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then click
    // it.
    key->setAutoDefault(false);
    key->setDefault(false);
    return key;
}

// "Sil" beside the display; digits 1 to 9 and 0 four to a row with "," after
// 9; "Vazgeç" and "Onayla" at the bottom.
void TMiktar::buildKeys()
{
    QPushButton* deleteButton =
        makeKey(QStringLiteral("deleteButton"), QStringLiteral("Sil"), QRect(386 - 75 - 4, 3, 75, 64), 16);

    const int left = 8, step = 95, top = 74, rowStep = 68;
    m_digitButtons.resize(10);
    for (int i = 0; i < 10; ++i) {
        // Position and digit differ: i = 0 is "1" and i = 9 is "0". The "0" lands in column 1 of
        // row 2, at x 103 and y 210, which leaves column 2 for the comma.
        const QChar digit = i == 9 ? QLatin1Char('0') : QChar(QLatin1Char(char('1' + i)));
        QPushButton* key = makeKey(QStringLiteral("digit%1Button").arg(digit), QString(digit),
                                   QRect(left + (i % 4) * step, top + (i / 4) * rowStep, 75, 65), 21);
        connect(key, &QPushButton::clicked, this, [this, digit] { onDigitClicked(digit); });
        // Indexed by the digit's value, so "0", though created last, sits in slot 0 where
        // digitButton() looks for it.
        m_digitButtons[digit.digitValue()] = key;
    }
    QPushButton* commaButton = makeKey(QStringLiteral("commaButton"), QStringLiteral(","),
                                       QRect(left + 2 * step, top + 2 * rowStep, 75, 65), 21);

    // 74 + 3 * 68 + 4 = 282; with keys 65 high the row ends at 347, inside the 361 of the dialog.
    const int bottom = top + 3 * rowStep + 4;
    QPushButton* cancelButton =
        makeKey(QStringLiteral("cancelButton"), QStringLiteral("Vazgeç"), QRect(left, bottom, 175, 65), 16);
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #d9342b; color: white; }"));
    QPushButton* confirmButton =
        makeKey(QStringLiteral("confirmButton"), QStringLiteral("Onayla"), QRect(386 - 169 - 8, bottom, 169, 65), 16);
    confirmButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #2e9e44; color: white; }"));

    connect(commaButton, &QPushButton::clicked, this, [this] { onCommaClicked(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { onDeleteClicked(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { onConfirmClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

QString TMiktar::displayText() const
{
    return m_display->text();
}

void TMiktar::setDisplayText(const QString& text)
{
    m_display->setText(text);
}

QPushButton* TMiktar::digitButton(QChar digit) const
{
    // digitValue() is -1 for a character that is not a digit, which gives null.
    const int index = digit.digitValue();
    return index >= 0 && index <= 9 ? m_digitButtons.at(index) : nullptr;
}

KeypadState TMiktar::state() const
{
    KeypadState s;
    s.display = displayText();
    s.fiyati = startValue();
    s.firstDigit = m_firstDigit;
    return s;
}

// The start value is not written back, because no key press changes it.
void TMiktar::apply(const KeypadState& s)
{
    setDisplayText(s.display);
    m_firstDigit = s.firstDigit;
}

void TMiktar::onDigitClicked(QChar digit)
{
    KeypadState s = state();
    s.pressDigit(digit);
    apply(s);
}

void TMiktar::onCommaClicked()
{
    KeypadState s = state();
    s.pressComma();
    apply(s);
}

void TMiktar::onDeleteClicked()
{
    KeypadState s = state();
    s.pressDelete();
    apply(s);
}

void TMiktar::onConfirmClicked()
{
    KeypadState s = state();
    // A refused confirm leaves the KeypadState unchanged, so nothing has to be written back.
    if (!s.pressConfirm())
        return;
    // Must come before accept(): a display of "2," has become "2,0", and AskQuantity() reads the
    // display after the dialog closes.
    apply(s);
    accept();
}

bool TMiktar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_display && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Enter confirms the display as it stands, "0" and a trailing comma included.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that no child widget has consumed. Digits typed on a keyboard have no effect,
// since the display is read-only and they are not handled here.
void TMiktar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter elsewhere must not reach a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMiktar::showEvent(QShowEvent* event)
{
    // The base class may position the dialog itself, so the move below has to come after it.
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920 x 1040 area this is (959, 519) - (192, 180), so the dialog goes to (767, 339).
        move(area.center() - rect().center());
    }
    m_display->setFocus();
    // Focus on activation selects the whole display; a keypad shows no selection.
    QTimer::singleShot(0, m_display, [edit = m_display] { edit->deselect(); });
}

// Call it before the dialog is shown: child widgets created afterwards would stay hidden. Further
// calls only replace the texts.
void TMiktar::setSuggestion(const QString& text, const QString& reason)
{
    // The dialog grows once, from 361 to 431; repeating this would add another strip and a second
    // set of widgets.
    if (!m_suggestionButton) {
        constexpr int strip = 70;
        setFixedSize(width(), height() + strip);
        m_suggestionButton = makeKey(QStringLiteral("suggestionButton"), QString(), QRect(8, 361 + 2, 120, 60), 16);
        m_suggestionButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #1565c0; color: white; }"));
        auto* why = new QLabel(this);
        why->setObjectName(QStringLiteral("suggestionReason"));
        why->setWordWrap(true);
        why->setGeometry(8 + 120 + 8, 361 + 2, 386 - 120 - 24, 60);
        connect(m_suggestionButton, &QPushButton::clicked, this, [this] {
            // Read at the moment of the click, so the handler, connected once, uses the text of
            // the latest setSuggestion() call.
            setDisplayText(m_suggestionButton->property("quantity").toString());
            accept();
        });
    }
    m_suggestionButton->setText(QStringLiteral("Öneri: %1").arg(text));
    m_suggestionButton->setAccessibleName(m_suggestionButton->text());
    // Kept apart from the caption, whose "Öneri: " prefix could not be converted to a number.
    m_suggestionButton->setProperty("quantity", text);
    // The label has no member of its own, so later calls find it by its object name.
    auto* why = findChild<QLabel*>(QStringLiteral("suggestionReason"));
    why->setText(QStringLiteral("Bu şubenin bu gün için olağan miktarı. %1").arg(reason));
    m_suggestionButton->setToolTip(reason);
}

std::optional<double> AskQuantity(QWidget* parent, double current, bool newLine,
                                  const std::optional<KeypadSuggestion>& suggestion)
{
    TMiktar keypad(parent);
    keypad.setWindowTitle(QStringLiteral("MİKTAR"));
    keypad.setDisplayText(newLine ? QStringLiteral("1") : QuantityToKeypadText(current));
    // The same start value serves an existing line, so a display of "5" is extended by the first
    // digit, 2 giving "52", while a new line's "1" is replaced.
    keypad.setStartValue(QStringLiteral("1"));
    // A suggestion appears just for new lines, and a zero or negative one is dropped.
    if (newLine && suggestion && suggestion->quantity > 0)
        keypad.setSuggestion(QuantityToKeypadText(suggestion->quantity), suggestion->reason);
    // An empty result means the user gave up, which callers can tell apart from every number.
    if (Prompts::instance().execDialog(keypad) != QDialog::Accepted)
        return std::nullopt;
    return QuantityFromKeypadText(keypad.displayText());
}

} // namespace vt
