#pragma once

#include <QChar>
#include <QObject>

#include <functional>

class QLineEdit;

namespace vt {

// Applies a per-keystroke rule to the characters typed into a line edit (pasted
// text and text the program sets keep their letters) and, when given, consumes
// Enter and runs `onEnter` instead.
class KeyRuleFilter : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<QChar(QChar)>;

    static KeyRuleFilter* install(QLineEdit* edit, Rule rule, std::function<void()> onEnter = {});
    void setOnEnter(std::function<void()> onEnter) { m_onEnter = std::move(onEnter); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyRuleFilter(QLineEdit* edit, Rule rule, std::function<void()> onEnter);

    QLineEdit* m_edit;
    Rule m_rule;
    std::function<void()> m_onEnter;
};

// Makes a line edit show "*" for every character.
void setPasswordMode(QLineEdit* edit);

} // namespace vt
