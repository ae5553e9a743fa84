/*
 * Turns the program's requests for message boxes, questions, file choices and printing into Qt's
 * modal dialogs. Callers reach the implementation through Prompts::instance(), which is whatever
 * install() last set or, with none set, one shared WidgetPrompts. The short forms such as error()
 * and confirm() pass through onUiThread() and end in the virtual message(), so an installed double
 * receives them too. The virtual methods of WidgetPrompts make no such hop themselves and open
 * their dialog on the calling thread, so direct calls belong on the UI thread.
 */
#include "ui/Prompts.h"

#include "ui/Captions.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QThread>

namespace vt {

namespace {
WidgetPrompts& realPrompts()
{
    static WidgetPrompts prompts;
    return prompts;
}
Prompts* current = nullptr;

// Boxes asked for by work on another thread are shown on the UI thread, which
// waits for the answer; the asking thread blocks meanwhile.
PromptButton onUiThread(const std::function<PromptButton()>& show)
{
    // A blocking queued call to the thread already running would deadlock, so the UI thread shows
    // the box directly. Without an application object there is nothing to post to, and show() also
    // runs in place.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return show();
    PromptButton answer = PromptButton::None;
    // The lambda may write to the local answer by reference because this call does not return
    // until it has run.
    QMetaObject::invokeMethod(
        app, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
    return answer;
}

QMessageBox::Icon toQt(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// None gives NoButton, and Exit borrows Qt's Close button, whose caption message() replaces.
QMessageBox::StandardButton toQt(PromptButton button)
{
    switch (button) {
    case PromptButton::Ok:
        return QMessageBox::Ok;
    case PromptButton::Yes:
        return QMessageBox::Yes;
    case PromptButton::No:
        return QMessageBox::No;
    case PromptButton::Cancel:
        return QMessageBox::Cancel;
    case PromptButton::Retry:
        return QMessageBox::Retry;
    case PromptButton::Exit:
        return QMessageBox::Close;
    case PromptButton::None:
        break;
    }
    return QMessageBox::NoButton;
}
} // namespace

QString applicationTitle()
{
    return QStringLiteral("Velmora Tedarik");
}

int titleBarWidth(const QString& title)
{
    // Title bars draw a bold font at least as large as the application's; the
    // icon and three buttons (46 pixels each on the workstations' desktop) come beside it.
    QFont font = QApplication::font();
    font.setBold(true);
    // With a title 100 pixels wide in the bold font, the result is 100 + 32 + 138 = 270.
    const int icon = 32;
    const int buttons = 3 * 46;
    return QFontMetrics(font).horizontalAdvance(title) + icon + buttons;
}

Prompts::~Prompts() = default;

Prompts& Prompts::instance()
{
    return current ? *current : realPrompts();
}

// Passing the returned pointer to a later install() restores the earlier state, including null for
// the real dialogs.
Prompts* Prompts::install(Prompts* prompts)
{
    Prompts* previous = current;
    current = prompts;
    return previous;
}

void Prompts::error(QWidget* parent, const QString& text)
{
    onUiThread([&] { return message(parent, text, titles::error, PromptIcon::Error, PromptButton::Ok); });
}

void Prompts::information(QWidget* parent, const QString& text, const QString& title)
{
    onUiThread([&] { return message(parent, text, title, PromptIcon::Information, PromptButton::Ok); });
}

void Prompts::warning(QWidget* parent, const QString& text, const QString& title)
{
    onUiThread([&] { return message(parent, text, title, PromptIcon::Warning, PromptButton::Ok); });
}

// Only Yes gives true; a box closed with Escape comes back from WidgetPrompts::message() as No and
// so gives false.
bool Prompts::confirm(QWidget* parent, const QString& text)
{
    return onUiThread([&] {
               return message(parent, text, titles::confirm, PromptIcon::Question,
                              PromptButton::Yes | PromptButton::No);
           })
        == PromptButton::Yes;
}

void Prompts::plain(QWidget* parent, const QString& text)
{
    onUiThread([&] { return message(parent, text, applicationTitle(), PromptIcon::None, PromptButton::Ok); });
}

PromptButton WidgetPrompts::message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                                    PromptButtons buttons, PromptButton defaultButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    // This list serves twice: to add the offered buttons and to translate the value from exec()
    // back. A new PromptButton must be added here too, or it would not be shown.
    const PromptButton order[] = {PromptButton::Ok,     PromptButton::Yes,   PromptButton::No,
                                  PromptButton::Cancel, PromptButton::Retry, PromptButton::Exit};
    for (PromptButton b : order) {
        if (!buttons.testFlag(b))
            continue;
        QPushButton* button = box.addButton(toQt(b));
        // Qt's own captions for these differ from the program's words.
        if (b == PromptButton::Retry)
            button->setText(QStringLiteral("Tekrar Dene"));
        else if (b == PromptButton::Exit)
            button->setText(QStringLiteral("Çıkış"));
    }
    // With None, the choice of default button is left to Qt.
    if (defaultButton != PromptButton::None)
        box.setDefaultButton(toQt(defaultButton));
    // The box sizes itself to its text; a short text must not cut the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The layout adds its margins around the spacer, so they are taken off first: a title
        // needing 270 pixels with margins of 10 on each side gives a spacer of 250. Placed in a
        // new last row across all columns with no height, it widens the box without adding visible
        // content.
        const QMargins margins = grid->contentsMargins();
        const int width = titleBarWidth(title) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const int pressed = box.exec();
    // A standard button keeps its value when its caption is changed, so Retry and Exit are still
    // recognised here.
    for (PromptButton b : order) {
        if (pressed == toQt(b))
            return b;
    }
    // Escape on a box without Cancel: report the "negative" button offered.
    if (buttons.testFlag(PromptButton::Cancel))
        return PromptButton::Cancel;
    if (buttons.testFlag(PromptButton::Exit))
        return PromptButton::Exit;
    if (buttons.testFlag(PromptButton::No))
        return PromptButton::No;
    return PromptButton::Ok;
}

int WidgetPrompts::execDialog(QDialog& dialog)
{
    // A dialog shown again (after a failed check) comes back where it was,
    // not centred anew with the window manager's frame counted differently.
    static const char* const shownAt = "vtShownGeometry";
    // The property is unset on the first run, so the dialog is then placed in the usual way.
    if (const QVariant where = dialog.property(shownAt); where.isValid())
        dialog.setGeometry(where.toRect());
    const int result = dialog.exec();
    // Stored on the dialog object whatever the result, so the position is remembered as long as
    // that object lives. geometry() and setGeometry() both leave out the window frame, so the two
    // match.
    dialog.setProperty(shownAt, dialog.geometry());
    return result;
}

std::optional<QString> WidgetPrompts::inputText(QWidget* parent, const QString& title, const QString& label,
                                                const QString& text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // Wide enough for its title to show whole in the title bar: the layout
    // sizes the box from its editor.
    if (auto* editor = dialog.findChild<QLineEdit*>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        editor->setMinimumWidth(titleBarWidthFor(title) - margins.left() - margins.right());
    }
    // An accepted empty text comes back as an empty string, distinct from nullopt for a cancelled
    // box.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString WidgetPrompts::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& fileName)
{
    return QFileDialog::getSaveFileName(parent, title, fileName, toQtFileFilter(filter));
}

QString WidgetPrompts::openFileName(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), toQtFileFilter(filter));
}

bool WidgetPrompts::printDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString toQtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs: "A|*.a;*.b|B|*.c" becomes "A (*.a *.b);;B (*.c)". A last part
    // without a partner is dropped, and an empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace vt
