/*
 * Answers the program's prompts without a user and keeps what was shown for later checks. The
 * constructor installs the object and holds on to the handler it replaced, which the destructor
 * puts back, so nested instances must end in reverse order. Input, file and print prompts are
 * refused without a record.
 */
#include "RecordingPrompts.h"

#include <QDialog>

namespace vt::test {

RecordingPrompts::RecordingPrompts()
{
    m_previous = Prompts::install(this);
}

RecordingPrompts::~RecordingPrompts()
{
    Prompts::install(m_previous);
}

PromptButton RecordingPrompts::message(QWidget*, const QString& text, const QString& title, PromptIcon icon,
                                       PromptButtons buttons, PromptButton defaultButton)
{
    boxes.push_back({text, title, icon, buttons});
    return defaultButton != PromptButton::None ? defaultButton : PromptButton::Ok;
}

int RecordingPrompts::execDialog(QDialog& dialog)
{
    dialogs << QString::fromLatin1(dialog.metaObject()->className());
    return QDialog::Rejected;
}

std::optional<QString> RecordingPrompts::inputText(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

QString RecordingPrompts::saveFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return {};
}

QString RecordingPrompts::openFileName(QWidget*, const QString&, const QString&)
{
    return {};
}

bool RecordingPrompts::printDialog(QWidget*, QPrinter&)
{
    return false;
}

} // namespace vt::test
