/*
 * Connects text fields to the rules in TextProblem, both while the user is entering text and as a
 * final check that reports the problem.
 */
#include "masterdata/FieldEditors.h"

#include "ui/Prompts.h"
#include "ui/TextGuard.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace vt::masterdata {

void bindToField(QLineEdit* edit, const TextField& field)
{
    guardText(edit, [field](const QString& text) { return TextProblem(field, text, TextMoment::Entering); });
}

void bindToField(QPlainTextEdit* memo, const TextField& field, bool storedWithCrLf)
{
    guardText(memo, [field, storedWithCrLf](const QString& text) {
        // Converting first makes a line break count as two characters, so "a", break, "b" measures
        // 4 rather than 3.
        return TextProblem(field, storedWithCrLf ? WithCrLf(text) : text, TextMoment::Entering);
    });
}

bool checkField(QWidget* parent, const TextField& field, const QString& text)
{
    const std::optional<QString> problem = TextProblem(field, text);
    if (!problem)
        return true;
    Prompts::instance().error(parent, *problem);
    return false;
}

} // namespace vt::masterdata
