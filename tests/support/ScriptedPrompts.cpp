/*
 * Plays the user for code that shows prompts, following a script the test lays down beforehand.
 * The expect functions append to a queue; when the program shows a prompt, the matching override
 * passes its kind and a one-line description to take(), which logs it and removes the front
 * expectation. The override then compares details and gives the scripted answer, or a refusing one
 * when take() returned nothing. Mismatches are reported as non-fatal failures, so the code under
 * test keeps running and later prompts are still checked.
 */
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vt::test {

QString describe(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None:
        return QStringLiteral("no icon");
    case PromptIcon::Information:
        return QStringLiteral("information");
    case PromptIcon::Warning:
        return QStringLiteral("warning");
    case PromptIcon::Error:
        return QStringLiteral("error");
    case PromptIcon::Question:
        return QStringLiteral("question");
    }
    return {};
}

QString describe(PromptButtons buttons)
{
    // Names are added in a fixed order, so Yes|No and No|Yes both read "Yes/No". A flag without a
    // branch here would be missing from the text, and message() compares these texts, so a new
    // button needs its own branch.
    QStringList names;
    if (buttons.testFlag(PromptButton::Ok))
        names << QStringLiteral("OK");
    if (buttons.testFlag(PromptButton::Yes))
        names << QStringLiteral("Yes");
    if (buttons.testFlag(PromptButton::No))
        names << QStringLiteral("No");
    if (buttons.testFlag(PromptButton::Cancel))
        names << QStringLiteral("Cancel");
    if (buttons.testFlag(PromptButton::Retry))
        names << QStringLiteral("Tekrar Dene");
    if (buttons.testFlag(PromptButton::Exit))
        names << QStringLiteral("Çıkış");
    return names.join(QLatin1Char('/'));
}

namespace {
const char* kindName(int kind)
{
    // Indexed by the number of a Kind, so the order must follow that enum: Kind::SaveFile is 3 and
    // gives "save dialog". A kind added there needs a name at the same place here.
    static const char* names[] = {"message", "dialog", "input box", "save dialog", "open dialog", "print dialog"};
    return names[kind];
}
// A library's technical text may carry how long it waited ("after 1 ms" of
// libcurl): the same failure told twice may differ there and nowhere else.
QString withoutTimings(QString text)
{
    // Static, so the pattern is built once. "after 1 ms" and "after 12 ms" both become "after …
    // ms" and compare equal.
    static const QRegularExpression elapsed(QStringLiteral("\\bafter \\d+ ms\\b"));
    return text.replace(elapsed, QStringLiteral("after … ms"));
}
} // namespace

ScriptedPrompts::ScriptedPrompts()
{
    m_previous = Prompts::install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    Prompts::install(m_previous);
    // Checked after the previous handler is back in place. Only the front expectation is named;
    // input, file and print expectations have neither text nor dialog type, so for them the quotes
    // stay empty and the kind is the clue.
    if (!m_queue.empty()) {
        const Expectation& e = m_queue.front();
        ADD_FAILURE() << m_queue.size() << " expected prompt(s) never shown; next: " << kindName(int(e.kind)) << " \""
                      << (e.text.isEmpty() ? e.dialogType : e.text).toStdString() << "\"\nshown:\n"
                      << m_log.join(QLatin1Char('\n')).toStdString();
    }
}

ScriptedPrompts& ScriptedPrompts::expectMessageStartingWith(const QString& head, const QString& title, PromptIcon icon,
                                                            PromptButtons buttons)
{
    expectMessage(head, title, icon, buttons);
    // expectMessage() has just appended its entry, so back() is that one. Its answer stays the
    // default, OK.
    m_queue.back().head = true;
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectMessage(const QString& text, const QString& title, PromptIcon icon,
                                                PromptButtons buttons, PromptButton answer)
{
    Expectation e;
    e.kind = Kind::Message;
    e.text = text;
    e.title = title;
    e.icon = icon;
    e.buttons = buttons;
    e.answer = answer;
    m_queue.push_back(std::move(e));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectError(const QString& text)
{
    return expectMessage(text, titles::error, PromptIcon::Error, PromptButton::Ok);
}

ScriptedPrompts& ScriptedPrompts::expectQuestion(const QString& text, PromptButton answer)
{
    return expectMessage(text, titles::confirm, PromptIcon::Question, PromptButton::Yes | PromptButton::No, answer);
}

ScriptedPrompts& ScriptedPrompts::expectPlain(const QString& text)
{
    return expectMessage(text, applicationTitle(), PromptIcon::None, PromptButton::Ok);
}

ScriptedPrompts& ScriptedPrompts::expectInput(const QString& title, const QString& label, std::optional<QString> answer)
{
    Expectation e;
    e.kind = Kind::Input;
    e.title = title;
    e.label = label;
    e.textAnswer = std::move(answer);
    m_queue.push_back(std::move(e));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectSaveFile(const QString& filter, const QString& answer)
{
    Expectation e;
    e.kind = Kind::SaveFile;
    e.filter = filter;
    e.textAnswer = answer;
    m_queue.push_back(std::move(e));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectOpenFile(const QString& filter, const QString& answer)
{
    Expectation e;
    e.kind = Kind::OpenFile;
    e.filter = filter;
    e.textAnswer = answer;
    m_queue.push_back(std::move(e));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectPrintDialog(bool accept)
{
    Expectation e;
    e.kind = Kind::Print;
    e.accept = accept;
    m_queue.push_back(std::move(e));
    return *this;
}

std::optional<ScriptedPrompts::Expectation> ScriptedPrompts::take(Kind kind, const QString& shown)
{
    // Logged before any check, so that an unexpected prompt also appears in the log.
    m_log << shown;
    if (m_queue.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << shown.toStdString();
        return std::nullopt;
    }
    // The expectation is used up even when its kind turns out wrong. One wrong prompt thus costs
    // one expectation, and the next prompt is compared with the one after it.
    Expectation e = std::move(m_queue.front());
    m_queue.pop_front();
    if (e.kind != kind) {
        ADD_FAILURE() << "expected a " << kindName(int(e.kind)) << " but got: " << shown.toStdString();
        return std::nullopt;
    }
    return e;
}

PromptButton ScriptedPrompts::message(QWidget*, const QString& text, const QString& title, PromptIcon icon,
                                      PromptButtons buttons, PromptButton)
{
    const QString shown =
        QStringLiteral("message [%1] (%2, %3) %4").arg(title, describe(icon), describe(buttons), text);
    auto e = take(Kind::Message, shown);
    // Without an expectation the most cautious button on the box is chosen: a Yes/No box gets No,
    // a Yes/No/Cancel box gets Cancel, and a box with neither gets OK.
    if (!e)
        return buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
            : buttons.testFlag(PromptButton::No)      ? PromptButton::No
                                                      : PromptButton::Ok;
    // A text given only by its beginning is compared exactly, timings included; only whole texts
    // have their timings evened out.
    if (e->head) {
        EXPECT_TRUE(text.startsWith(e->text)) << "message text: " << text.toStdString();
    } else {
        EXPECT_EQ(withoutTimings(text).toStdString(), withoutTimings(e->text).toStdString()) << "message text";
    }
    EXPECT_EQ(title.toStdString(), e->title.toStdString()) << "title of: " << text.toStdString();
    EXPECT_EQ(describe(icon).toStdString(), describe(e->icon).toStdString()) << "icon of: " << text.toStdString();
    EXPECT_EQ(describe(buttons).toStdString(), describe(e->buttons).toStdString())
        << "buttons of: " << text.toStdString();
    // take() has already removed this expectation and `e` is a local value, so the action may
    // queue further expectations without disturbing this one.
    if (e->whenShown)
        e->whenShown();
    return e->answer;
}

ScriptedPrompts& ScriptedPrompts::whenShown(std::function<void()> action)
{
    // The action goes to the newest expectation still queued, so call this right after the expect
    // function it belongs to.
    if (m_queue.empty())
        ADD_FAILURE() << "whenShown without an expected prompt";
    else
        m_queue.back().whenShown = std::move(action);
    return *this;
}

int ScriptedPrompts::execDialog(QDialog& dialog)
{
    const QString type = QString::fromLatin1(dialog.metaObject()->className());
    auto e = take(Kind::Dialog, QStringLiteral("dialog %1 \"%2\"").arg(type, dialog.windowTitle()));
    if (!e)
        return QDialog::Rejected;
    EXPECT_EQ(type.toStdString(), e->dialogType.toStdString()) << "dialog type";
    // The wrapper made by expectDialog() casts to the expected class without a check, so `drive`
    // must not run on another type. The class names have to be equal; a subclass with its own name
    // is refused too.
    if (type != e->dialogType)
        return QDialog::Rejected;
    // Preset so that a dialog which `drive` neither accepts nor rejects counts as refused.
    dialog.setResult(QDialog::Rejected);
    // show() returns at once, unlike exec(), so `drive` can work the dialog from this same call.
    dialog.show();
    QApplication::processEvents();
    e->drive(dialog);
    // Lets events that `drive` left waiting, such as queued slot calls, take effect before the
    // result is read.
    QApplication::processEvents();
    const int result = dialog.result();
    dialog.hide();
    return result;
}

std::optional<QString> ScriptedPrompts::inputText(QWidget*, const QString& title, const QString& label,
                                                  const QString& text)
{
    auto e = take(Kind::Input, QStringLiteral("input [%1] %2 = %3").arg(title, label, text));
    if (!e)
        return std::nullopt;
    EXPECT_EQ(title.toStdString(), e->title.toStdString()) << "input box title";
    EXPECT_EQ(label.toStdString(), e->label.toStdString()) << "input box label";
    // An expected answer of nullopt goes back unchanged, as a refused box. The suggested text is
    // only logged, not compared.
    return e->textAnswer;
}

QString ScriptedPrompts::saveFileName(QWidget*, const QString&, const QString& filter, const QString&)
{
    auto e = take(Kind::SaveFile, QStringLiteral("save dialog %1").arg(filter));
    if (!e)
        return {};
    // Only the filter is compared; the dialog title and the proposed file name are ignored.
    EXPECT_EQ(filter.toStdString(), e->filter.toStdString()) << "save dialog filter";
    return e->textAnswer.value_or(QString());
}

QString ScriptedPrompts::openFileName(QWidget*, const QString&, const QString& filter)
{
    auto e = take(Kind::OpenFile, QStringLiteral("open dialog %1").arg(filter));
    if (!e)
        return {};
    EXPECT_EQ(filter.toStdString(), e->filter.toStdString()) << "open dialog filter";
    return e->textAnswer.value_or(QString());
}

bool ScriptedPrompts::printDialog(QWidget*, QPrinter&)
{
    auto e = take(Kind::Print, QStringLiteral("print dialog"));
    // False both for a missing expectation and for one set up to refuse.
    return e && e->accept;
}

} // namespace vt::test
