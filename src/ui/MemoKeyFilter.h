#pragma once

#include <QChar>
#include <QObject>

#include <functional>

class QPlainTextEdit;

namespace vt {

// Applies a per-keystroke rule to the characters typed into a memo (pasted text
// and text the program sets keep their letters), as KeyRuleFilter does for line edits.
class MemoKeyFilter : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<QChar(QChar)>;

    static MemoKeyFilter* install(QPlainTextEdit* memo, Rule rule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MemoKeyFilter(QPlainTextEdit* memo, Rule rule);

    QPlainTextEdit* m_memo;
    Rule m_rule;
};

} // namespace vt
