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
};

} // namespace vt::masterdata
