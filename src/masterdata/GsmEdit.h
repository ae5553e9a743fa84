#pragma once

#include <QLineEdit>

namespace vt::masterdata {

// The mobile number editor: "(" three optional digits ")" three digits "-" four
// digits. While typing an empty position shows "_"; in maskText() an empty
// position is a space and area-code digits left out come first as spaces.
class GsmEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit GsmEdit(QWidget* parent = nullptr);

    static QString emptyMaskText() { return QStringLiteral("(   )   -    "); }

    QString maskText() const;
    // Shows a mask text ("(212)555-1234", spaces for empty positions).
    void setMaskText(const QString& text);
    // Every required digit typed.
    bool isComplete() const { return hasAcceptableInput(); }

    // A pasted or dropped number replaces the whole number when it is one (10
    // digits, or 7 without the area code); anything else is refused with a
    // message instead of being fitted into the positions and cut.
    void pasteNumber(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vt::masterdata
