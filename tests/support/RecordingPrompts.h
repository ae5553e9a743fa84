#pragma once

#include "ui/Prompts.h"

#include <QStringList>

#include <vector>

namespace vt::test {

// Records every prompt instead of checking it against a script: for texts
// that carry a part the test cannot know in full (a library's own words, a
// port, a time). Message boxes answer with their default button (OK when none);
// dialogs are refused. Installed for its lifetime.
class RecordingPrompts final : public Prompts {
public:
    struct Box {
        QString text, title;
        PromptIcon icon;
        PromptButtons buttons;
    };

    RecordingPrompts();
    ~RecordingPrompts() override;

    PromptButton message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, PromptButton defaultButton) override;
    int execDialog(QDialog& dialog) override;
    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& label,
                                     const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& fileName) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;

    std::vector<Box> boxes;
    QStringList dialogs; // class names of the refused dialogs

private:
    Prompts* m_previous = nullptr;
};

} // namespace vt::test
