#pragma once

#include "ui/Prompts.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace vt::test {

// A queue of expected prompts. Installed for its lifetime; every prompt the code
// shows must match the next expectation (text, title, icon, buttons, filter...),
// otherwise the test fails. Expectations left over at destruction fail the test.
class ScriptedPrompts final : public Prompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    ScriptedPrompts& expectMessage(const QString& text, const QString& title, PromptIcon icon, PromptButtons buttons,
                                   PromptButton answer = PromptButton::Ok);
    // A box whose text begins with `head` (the rest is a library's own words).
    ScriptedPrompts& expectMessageStartingWith(const QString& head, const QString& title, PromptIcon icon,
                                               PromptButtons buttons);
    // Shorthands for the program's fixed boxes.
    ScriptedPrompts& expectError(const QString& text); // "Hata"
    ScriptedPrompts& expectQuestion(const QString& text, PromptButton answer); // "Onay", Yes/No
    ScriptedPrompts& expectPlain(const QString& text); // application title, no icon

    // A modal dialog of type D. `drive` works the dialog like a user (press its
    // buttons, type into it); the prompt returns the dialog's result afterwards.
    template <class D> ScriptedPrompts& expectDialog(std::function<void(D&)> drive)
    {
        Expectation e;
        e.kind = Kind::Dialog;
        e.dialogType = QString::fromLatin1(D::staticMetaObject.className());
        e.drive = [drive](QDialog& d) { drive(static_cast<D&>(d)); };
        m_queue.push_back(std::move(e));
        return *this;
    }

    ScriptedPrompts& expectInput(const QString& title, const QString& label, std::optional<QString> answer);
    ScriptedPrompts& expectSaveFile(const QString& filter, const QString& answer);
    ScriptedPrompts& expectOpenFile(const QString& filter, const QString& answer);
    ScriptedPrompts& expectPrintDialog(bool accept);

    // Runs `action` when the prompt expected last is shown, before it is
    // answered (e.g. a server that comes back while a box waits).
    ScriptedPrompts& whenShown(std::function<void()> action);

    bool done() const { return m_queue.empty(); }
    // Everything shown so far, one line per prompt, for failure messages.
    QStringList log() const { return m_log; }

    PromptButton message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, PromptButton defaultButton) override;
    int execDialog(QDialog& dialog) override;
    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& label,
                                     const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& fileName) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;

private:
    enum class Kind { Message, Dialog, Input, SaveFile, OpenFile, Print };
    struct Expectation {
        Kind kind = Kind::Message;
        QString text, title, label, filter, dialogType;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons;
        PromptButton answer = PromptButton::Ok;
        std::optional<QString> textAnswer;
        bool accept = false;
        bool head = false; // `text` is the beginning of the text shown
        std::function<void(QDialog&)> drive;
        std::function<void()> whenShown;
    };
    std::optional<Expectation> take(Kind kind, const QString& shown);

    std::deque<Expectation> m_queue;
    QStringList m_log;
    Prompts* m_previous = nullptr;
};

QString describe(PromptIcon icon);
QString describe(PromptButtons buttons);

} // namespace vt::test
