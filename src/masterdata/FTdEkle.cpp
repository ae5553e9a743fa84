/*
 * Builds the supplier dialog and checks its contact fields at two moments. eventFilter checks an
 * e-mail or the number when the focus leaves it, and onSaveClicked checks all three again before
 * accepting; both go by mailPasses and numberPasses. A refusal is kept in m_refusedEditor and
 * m_refusedText, so a save that follows it at once does not repeat the message. setEntries and
 * entries convert between the stored and the shown form, a plain number against a masked one and
 * carriage return with line feed against line feed alone.
 */
#include "masterdata/FTdEkle.h"

#include "masterdata/ContactRules.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/GsmEdit.h"
#include "masterdata/NameKeyRule.h"
#include "ui/KeyRuleFilter.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

namespace vt::masterdata {

namespace {

// Shows and takes the text in lower case, typed or pasted.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

// Focus that leaves an editor for another control of the dialog (not a window switch).
bool leftByUser(const QFocusEvent* focus)
{
    // Switching windows or opening a menu also sends a focus-out event. Counting those would
    // complain about an address that is still being typed.
    return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}

} // namespace

TTdEkle::TTdEkle(QWidget* parent) : EntryDialog(QStringLiteral("TdEkle"), EnterKey::NeverCloses, parent)
{
    // Positions are fixed. The rows are 27 apart (21 high, 6 between): 12, 39, 66, 93, 120, 147.
    // The memo ends at 147 + 123 = 270 and the buttons start at 276, so a new row means moving
    // what is below it and raising the height.
    setFixedSize(411, 305);

    auto label = [this](const QString& name, const QString& text, int y) {
        makeLabel(name, text, QRect(12, y, 124, 21));
    };
    auto lineEdit = [this](const QString& name, int y, const TextField& field) {
        QLineEdit* edit = makeLineEdit(name, field);
        edit->setGeometry(140, y, 261, 21);
        return edit;
    };
    label(QStringLiteral("titleLabel"), QStringLiteral("Tedarikçi Ünvanı :"), 12);
    m_titleEdit = lineEdit(QStringLiteral("titleEdit"), 12, fields::supplierTitle);
    label(QStringLiteral("mailLabel"), QStringLiteral("E-Posta Adresi :"), 39);
    m_mailEdit = lineEdit(QStringLiteral("mailEdit"), 39, fields::mail);
    label(QStringLiteral("mail2Label"), QStringLiteral("E-Posta Adresi 2 :"), 66);
    m_mail2Edit = lineEdit(QStringLiteral("mail2Edit"), 66, fields::mail2);
    label(QStringLiteral("gsmLabel"), QStringLiteral("GSM Numarası :"), 93);
    m_gsmEdit = new GsmEdit(this);
    m_gsmEdit->setObjectName(QStringLiteral("gsmEdit"));
    m_gsmEdit->setGeometry(140, 93, 121, 21);
    label(QStringLiteral("methodLabel"), QStringLiteral("Yöntem :"), 120);
    m_methodCombo = new QComboBox(this);
    m_methodCombo->setObjectName(QStringLiteral("methodCombo"));
    m_methodCombo->setGeometry(140, 120, 81, 21);
    // These texts are also the stored values: entries() returns the current text and setEntries()
    // looks it up again. Rewording one would leave existing suppliers without a match.
    m_methodCombo->addItems({QStringLiteral("Mail"), QStringLiteral("Sms"), QStringLiteral("Tümü")});
    m_methodCombo->setCurrentIndex(0);
    label(QStringLiteral("addressLabel"), QStringLiteral("Açık Adresi :"), 147);
    m_addressMemo = new QPlainTextEdit(this);
    m_addressMemo->setObjectName(QStringLiteral("addressMemo"));
    m_addressMemo->setGeometry(140, 147, 261, 123);
    // Tab leaves the memo instead of typing a tab, which would otherwise end the tab chain here.
    m_addressMemo->setTabChangesFocus(true);
    bindToField(m_addressMemo, fields::address, true);

    saveButton()->move(245, 276);
    cancelButton()->move(326, 276);

    // Tab follows the designed positions, which put the second e-mail last.
    setTabChain({m_titleEdit, m_mailEdit, m_gsmEdit, m_methodCombo, m_addressMemo});
    setTabOrder(cancelButton(), m_mail2Edit);

    setFirstField(m_titleEdit, FirstFocus::OnShow, Qt::ActiveWindowFocusReason);
    // Enter moves along title, e-mails, number and method to the address.
    KeyRuleFilter::install(m_titleEdit, UpperCaseNameKey, [this] { nextInChain(m_titleEdit); });
    KeyRuleFilter::install(m_mailEdit, {}, [this] { nextInChain(m_mailEdit); });
    KeyRuleFilter::install(m_mail2Edit, {}, [this] { nextInChain(m_mail2Edit); });
    onEnter(m_gsmEdit, [this] { nextInChain(m_gsmEdit); });
    onEnter(m_methodCombo, [this] { nextInChain(m_methodCombo); });
    // The validator's parent is the editor, which deletes it.
    m_mailEdit->setValidator(new LowerCaseValidator(m_mailEdit));
    m_mail2Edit->setValidator(new LowerCaseValidator(m_mail2Edit));
    // The e-mails and the number are checked when left.
    for (QWidget* checked :
         {static_cast<QWidget*>(m_mailEdit), static_cast<QWidget*>(m_mail2Edit), static_cast<QWidget*>(m_gsmEdit)})
        checked->installEventFilter(this);
}

SupplierEntries TTdEkle::entries() const
{
    SupplierEntries e;
    e.title = m_titleEdit->text();
    e.mail = m_mailEdit->text();
    e.mail2 = m_mail2Edit->text();
    e.gsm = GsmDigits(m_gsmEdit->maskText());
    e.method = m_methodCombo->currentText();
    e.address = addressText();
    return e;
}

void TTdEkle::setEntries(const SupplierEntries& e)
{
    m_titleEdit->setText(e.title);
    // Lower-cased, as the e-mail editors show and take their text.
    m_mailEdit->setText(e.mail.toLower());
    m_mail2Edit->setText(e.mail2.toLower());
    m_gsmEdit->setMaskText(GsmMaskText(e.gsm));
    // A method that is not among the items gives index -1: the box shows no choice and entries()
    // returns an empty method until the user picks one.
    m_methodCombo->setCurrentIndex(m_methodCombo->findText(e.method));
    QString plain = e.address;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_addressMemo->setPlainText(plain);
}

QString TTdEkle::addressText() const
{
    QString text = m_addressMemo->toPlainText();
    // The memo gives its lines separated by a line feed alone, so each one becomes a pair.
    // "A\r\nB" is shown as "A\nB" and read back as "A\r\nB".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TTdEkle::nextInChain(QWidget* from)
{
    // title, first e-mail, second e-mail, GSM number, method box, address memo
    const QList<QWidget*> chain{m_titleEdit, m_mailEdit, m_mail2Edit, m_gsmEdit, m_methodCombo, m_addressMemo};
    const int at = int(chain.indexOf(from));
    // An unknown widget (index -1) and the last one, the memo, leave the focus where it is. The
    // tab reason makes a line edit select its text, as if Tab had been pressed.
    if (at >= 0 && at + 1 < chain.size())
        chain.at(at + 1)->setFocus(Qt::TabFocusReason);
}

bool TTdEkle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Going to "Vazgeç" is going away: cancelling never checks what it drops.
        const bool cancelling = QApplication::focusWidget() == cancelButton();
        // Qt has already moved the focus when this event arrives, so focusWidget() is the control
        // being entered. The isVisible() test skips the focus change that comes from the dialog
        // closing.
        if (leftByUser(focus) && isVisible() && !cancelling) {
            if (watched == m_mailEdit || watched == m_mail2Edit)
                checkMail(static_cast<QLineEdit*>(watched));
            else if (watched == m_gsmEdit)
                checkNumber();
        }
    }
    // The event is passed on after a check too, since the editor must still handle its own loss of
    // focus.
    return EntryDialog::eventFilter(watched, event);
}

bool TTdEkle::mailPasses(QLineEdit* edit) const
{
    const QString text = edit->text();
    // An e-mail is optional, so blanks alone pass. Anything else is judged untrimmed, spaces
    // included.
    return text.trimmed().isEmpty() || IsValidEmail(text);
}

bool TTdEkle::numberPasses() const
{
    // A number the user has not changed passes even when incomplete, so an old short number does
    // not stop other fields from being edited.
    return !m_gsmEdit->isModified() || m_gsmEdit->isComplete();
}

bool TTdEkle::checkMail(QLineEdit* edit)
{
    if (mailPasses(edit))
        return true;
    Prompts::instance().error(this, QStringLiteral("Geçersiz e-posta adresi girdiniz."));
    // Kept for onSaveClicked, which compares both the editor and its text.
    m_refusedEditor = edit;
    m_refusedText = edit->text();
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TTdEkle::checkNumber()
{
    if (numberPasses())
        return true;
    Prompts::instance().error(this, QStringLiteral("Numara eksik veya hatalı girildi."));
    m_refusedEditor = m_gsmEdit;
    m_refusedText = m_gsmEdit->text();
    m_gsmEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

void TTdEkle::onSaveClicked()
{
    // The editors are checked when left, but a click on "Kaydet" can follow the
    // box of that very check: what failed is never saved.
    QWidget* const justRefused = m_refusedEditor;
    const QString refusedText = m_refusedText;
    // Cleared at once, so one refusal spares one press of "Kaydet" its message and no more.
    m_refusedEditor = nullptr;
    for (QLineEdit* mail : {m_mailEdit, m_mail2Edit}) {
        if (mailPasses(mail))
            continue;
        // The same text in the same editor was refused a moment ago, so the focus goes back
        // without a second box. If the text has changed since, checkMail shows the message for the
        // new one.
        if (justRefused == mail && refusedText == mail->text())
            mail->setFocus(Qt::OtherFocusReason);
        else
            checkMail(mail);
        // checkMail has just recorded its refusal again. It belongs to this press and must not
        // silence the next.
        m_refusedEditor = nullptr;
        return;
    }
    // Reached only when both e-mails pass, so one press reports one problem.
    if (!numberPasses()) {
        if (justRefused == m_gsmEdit && refusedText == m_gsmEdit->text())
            m_gsmEdit->setFocus(Qt::OtherFocusReason);
        else
            checkNumber();
        m_refusedEditor = nullptr;
        return;
    }
    accept();
}

} // namespace vt::masterdata
