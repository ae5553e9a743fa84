#pragma once

#include "masterdata/TextRules.h"

#include <QDialog>
#include <QHash>
#include <QMargins>

#include <functional>

class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace vt::masterdata {

// What the add/edit dialogs of the master data share: a fixed dialog without
// title-bar buttons, "Kaydet" and "Vazgeç" at the bottom right, the first field
// focused when shown, Enter moving along the fields, and the caller's loop that
// shows the dialog again, entries kept, until they pass the caller's checks.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog until "Vazgeç" (false) or until `entriesPass` accepts what
    // was saved (true). `entriesPass` shows its own message when it refuses.
    bool execUntilValid(const std::function<bool()>& entriesPass);

protected:
    enum class EnterKey {
        PressesButton, // Enter on a button presses it ("Kaydet" accepts)
        NeverCloses, // Enter closes nothing; only a click on "Kaydet" does
    };
    enum class FirstFocus {
        OnShow, // every time the dialog is shown
        OnShowAndFirstActivation, // and once more when the shown dialog first becomes active
    };

    EntryDialog(const QString& name, EnterKey enterKey, QWidget* parent);

    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The 8 point font of the smaller dialogs.
    void useSmallFont();
    // A label, and a line edit bound to its column, under these object names.
    // A label placed at `geometry` shows its text right-aligned.
    QLabel* makeLabel(const QString& name, const QString& text, const QRect& geometry = QRect());
    QLineEdit* makeLineEdit(const QString& name, const TextField& field);
    // The fields on top, "Kaydet" and "Vazgeç" at the bottom right.
    void layOutWithButtons(QLayout* fields, const QMargins& margins);
    // Tab goes through `fields` in this order, then "Kaydet" and "Vazgeç".
    void setTabChain(const QList<QWidget*>& fields);

    // The field that gets the focus, and the reason its editors are told.
    void setFirstField(QWidget* field, FirstFocus when, Qt::FocusReason reason);
    // Enter in `control` (not a line edit: those take it through their key rule)
    // runs `onEnter` instead of reaching the control.
    void onEnter(QWidget* control, std::function<void()> onEnter);

    // "Kaydet": accepts unless a dialog checks its entries first.
    virtual void onSaveClicked();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusFirstField();

    EnterKey m_enterKey;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_firstField = nullptr;
    FirstFocus m_firstFocus = FirstFocus::OnShow;
    Qt::FocusReason m_firstFocusReason = Qt::OtherFocusReason;
    // The first activation after a show focuses the first field; a later one
    // (back from a message box or another program) leaves the focus where the
    // user had it, e.g. in the field whose input a box refused.
    bool m_focusFirstFieldOnActivation = false;
    QHash<QObject*, std::function<void()>> m_onEnter;
};

// True for Return and Enter.
bool isEnterKey(const QKeyEvent* key);

} // namespace vt::masterdata
