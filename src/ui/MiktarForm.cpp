#include "ui/MiktarForm.h"

#include "ui/Prompts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace vt {

namespace {

QFont tahoma(int pixelSize)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace

TMiktar::TMiktar(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fiyat"));
    // Fixed single border without close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(386, 361);
    setModal(true);

    cxCalcEdit1 = new QLineEdit(this);
    cxCalcEdit1->setObjectName(QStringLiteral("cxCalcEdit1"));
    cxCalcEdit1->setReadOnly(true);
    cxCalcEdit1->setText(QStringLiteral("1"));
    cxCalcEdit1->setFont(tahoma(27));
    cxCalcEdit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxCalcEdit1->setGeometry(4, 4, 386 - 75 - 12, 62);
    cxCalcEdit1->installEventFilter(this);

    auto makeKey = [this](const QString& name, const QString& caption, int x, int y, int w, int h) {
        auto* key = new QPushButton(caption, this);
        key->setObjectName(name);
        key->setGeometry(x, y, w, h);
        // The keys never take the focus, so Enter always reaches the display.
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        key->setDefault(false);
        return key;
    };

    cxButton13 = makeKey(QStringLiteral("cxButton13"), QStringLiteral("Sil"), 386 - 75 - 4, 3, 75, 64);
    cxButton13->setFont(tahoma(16));

    const int left = 8, step = 95, top = 74, rowStep = 68;
    QPushButton** digits[] = {&cxButton1, &cxButton2, &cxButton3, &cxButton4, &cxButton5,
                              &cxButton6, &cxButton7, &cxButton8, &cxButton9, &cxButton11};
    const char* digitNames[] = {"cxButton1", "cxButton2", "cxButton3", "cxButton4", "cxButton5",
                                "cxButton6", "cxButton7", "cxButton8", "cxButton9", "cxButton11"};
    for (int i = 0; i < 10; ++i) {
        const QString caption = i == 9 ? QStringLiteral("0") : QString::number(i + 1);
        QPushButton* key = makeKey(QString::fromLatin1(digitNames[i]), caption, left + (i % 4) * step,
                                   top + (i / 4) * rowStep, 75, 65);
        key->setFont(tahoma(21));
        connect(key, &QPushButton::clicked, this, [this, key] { cxButton1Click(key); });
        *digits[i] = key;
    }
    cxButton14 = makeKey(QStringLiteral("cxButton14"), QStringLiteral(","), left + 2 * step, top + 2 * rowStep, 75, 65);
    cxButton14->setFont(tahoma(21));

    const int bottom = top + 3 * rowStep + 4;
    cxButton10 = makeKey(QStringLiteral("cxButton10"), QStringLiteral("Vazgeç"), left, bottom, 175, 65);
    cxButton10->setFont(tahoma(16));
    cxButton10->setStyleSheet(QStringLiteral("QPushButton { background-color: #d9342b; color: white; }"));
    cxButton12 = makeKey(QStringLiteral("cxButton12"), QStringLiteral("Onayla"), 386 - 169 - 8, bottom, 169, 65);
    cxButton12->setFont(tahoma(16));
    cxButton12->setStyleSheet(QStringLiteral("QPushButton { background-color: #2e9e44; color: white; }"));

    connect(cxButton14, &QPushButton::clicked, this, [this] { cxButton14Click(); });
    connect(cxButton13, &QPushButton::clicked, this, [this] { cxButton13Click(); });
    connect(cxButton12, &QPushButton::clicked, this, [this] { cxButton12Click(); });
    connect(cxButton10, &QPushButton::clicked, this, [this] { cxButton10Click(); });
}

QPushButton* TMiktar::digitButton(QChar digit) const
{
    const QList<QPushButton*> keys = {cxButton11, cxButton1, cxButton2, cxButton3, cxButton4,
                                      cxButton5,  cxButton6, cxButton7, cxButton8, cxButton9};
    const int index = digit.digitValue();
    return index >= 0 && index <= 9 ? keys[index] : nullptr;
}

KeypadState TMiktar::state() const
{
    KeypadState s;
    s.display = cxCalcEdit1->text();
    s.fiyati = fiyati;
    s.firstDigit = m_firstDigit;
    return s;
}

void TMiktar::apply(const KeypadState& s)
{
    cxCalcEdit1->setText(s.display);
    m_firstDigit = s.firstDigit;
}

void TMiktar::cxButton1Click(QPushButton* key)
{
    KeypadState s = state();
    s.pressDigit(key->text().at(0));
    apply(s);
}

void TMiktar::cxButton14Click()
{
    KeypadState s = state();
    s.pressComma();
    apply(s);
}

void TMiktar::cxButton13Click()
{
    KeypadState s = state();
    s.pressDelete();
    apply(s);
}

void TMiktar::cxButton12Click()
{
    KeypadState s = state();
    if (!s.pressConfirm())
        return;
    apply(s);
    accept();
}

void TMiktar::cxButton10Click()
{
    reject();
}

bool TMiktar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxCalcEdit1 && event->type() == QEvent::KeyPress) {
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
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    cxCalcEdit1->setFocus();
    // Focus on activation selects the whole display; a keypad shows no selection.
    QTimer::singleShot(0, cxCalcEdit1, [edit = cxCalcEdit1] { edit->deselect(); });
}

std::optional<double> AskQuantity(QWidget* parent, double current, bool newLine)
{
    TMiktar keypad(parent);
    keypad.setWindowTitle(QStringLiteral("MİKTAR"));
    keypad.cxCalcEdit1->setText(newLine ? QStringLiteral("1") : QuantityToKeypadText(current));
    keypad.fiyati = QStringLiteral("1");
    if (Prompts::instance().execDialog(keypad) != QDialog::Accepted)
        return std::nullopt;
    return QuantityFromKeypadText(keypad.cxCalcEdit1->text());
}

} // namespace vt
