#include "masterdata/FTdEkle.h"

#include "masterdata/ContactRules.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/GsmEdit.h"
#include "masterdata/NameKeyRule.h"
#include "ui/Icons.h"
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

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Focus that leaves an editor for another control of the dialog (not a window switch).
bool leftByUser(const QFocusEvent* focus)
{
    return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}

} // namespace

TTdEkle::TTdEkle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdEkle"));
    setWindowTitle(QStringLiteral("TdEkle"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(411, 305);

    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(12, y, 124, 21);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    Label1 = label(QStringLiteral("Tedarikçi Ünvanı :"), 12);
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setGeometry(140, 12, 261, 21);
    bindToField(cxTextEdit1, fields::supplierTitle);
    Label3 = label(QStringLiteral("E-Posta Adresi :"), 39);
    cxTextEdit2 = new QLineEdit(this);
    cxTextEdit2->setGeometry(140, 39, 261, 21);
    bindToField(cxTextEdit2, fields::mail);
    Label6 = label(QStringLiteral("E-Posta Adresi 2 :"), 66);
    cxTextEdit3 = new QLineEdit(this);
    cxTextEdit3->setGeometry(140, 66, 261, 21);
    bindToField(cxTextEdit3, fields::mail2);
    Label2 = label(QStringLiteral("GSM Numarası :"), 93);
    cxMaskEdit1 = new GsmEdit(this);
    cxMaskEdit1->setGeometry(140, 93, 121, 21);
    Label4 = label(QStringLiteral("Yöntem :"), 120);
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setGeometry(140, 120, 81, 21);
    cxComboBox1->addItems({QStringLiteral("Mail"), QStringLiteral("Sms"), QStringLiteral("Tümü")});
    cxComboBox1->setCurrentIndex(0);
    Label5 = label(QStringLiteral("Açık Adresi :"), 147);
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setGeometry(140, 147, 261, 123);
    cxMemo1->setTabChangesFocus(true);
    bindToField(cxMemo1, fields::address, true);

    cxButton1 = new QPushButton(vt::icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cxButton1->setGeometry(245, 276, 75, 25);
    cxButton2 = new QPushButton(vt::icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    cxButton2->setGeometry(326, 276, 75, 25);
    for (QPushButton* b : {cxButton1, cxButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });

    // Tab follows the designed positions, which put the second e-mail last.
    setTabOrder(cxTextEdit1, cxTextEdit2);
    setTabOrder(cxTextEdit2, cxMaskEdit1);
    setTabOrder(cxMaskEdit1, cxComboBox1);
    setTabOrder(cxComboBox1, cxMemo1);
    setTabOrder(cxMemo1, cxButton1);
    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, cxTextEdit3);

    // cxTextEdit1KeyPress, cxTextEdit2KeyPress, cxTextEdit3KeyPress
    KeyRuleFilter::install(cxTextEdit1, UpperCaseNameKey, [this] { nextInChain(cxTextEdit1); });
    KeyRuleFilter::install(cxTextEdit2, {}, [this] { nextInChain(cxTextEdit2); });
    KeyRuleFilter::install(cxTextEdit3, {}, [this] { nextInChain(cxTextEdit3); });
    cxTextEdit2->setValidator(new LowerCaseValidator(cxTextEdit2));
    cxTextEdit3->setValidator(new LowerCaseValidator(cxTextEdit3));
    for (QWidget* w : {static_cast<QWidget*>(cxTextEdit2), static_cast<QWidget*>(cxTextEdit3),
                       static_cast<QWidget*>(cxMaskEdit1), static_cast<QWidget*>(cxComboBox1)})
        w->installEventFilter(this);

    const QList<QPair<QObject*, const char*>> names{
        {Label1, "Label1"}, {cxTextEdit1, "cxTextEdit1"}, {Label3, "Label3"}, {cxTextEdit2, "cxTextEdit2"}, {Label6, "Label6"}, {cxTextEdit3, "cxTextEdit3"}, {Label2, "Label2"}, {cxMaskEdit1, "cxMaskEdit1"}, {Label4, "Label4"}, {cxComboBox1, "cxComboBox1"}, {Label5, "Label5"}, {cxMemo1, "cxMemo1"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));
}

void TTdEkle::setMail(QLineEdit* edit, const QString& text)
{
    edit->setText(text.toLower());
}

QString TTdEkle::addressText() const
{
    QString text = cxMemo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TTdEkle::setAddressText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cxMemo1->setPlainText(plain);
}

void TTdEkle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TTdEkle::FormActivate()
{
    cxTextEdit1->setFocus(Qt::ActiveWindowFocusReason);
}

void TTdEkle::keyPressEvent(QKeyEvent* event)
{
    // Enter never closes the dialog; only "Kaydet" does.
    if (isEnter(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTdEkle::nextInChain(QWidget* from)
{
    // title, first e-mail, second e-mail, GSM number, method box, address memo
    const QList<QWidget*> chain{cxTextEdit1, cxTextEdit2, cxTextEdit3, cxMaskEdit1, cxComboBox1, cxMemo1};
    const int at = int(chain.indexOf(from));
    if (at >= 0 && at + 1 < chain.size())
        chain.at(at + 1)->setFocus(Qt::TabFocusReason);
}

bool TTdEkle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && (watched == cxMaskEdit1 || watched == cxComboBox1)) {
            // cxMaskEdit1KeyPress, cxComboBox1KeyPress
            nextInChain(static_cast<QWidget*>(watched));
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Going to "Vazgeç" is going away: cancelling never checks what it drops.
        const bool cancelling = QApplication::focusWidget() == cxButton2;
        if (leftByUser(focus) && isVisible() && !cancelling) {
            if (watched == cxTextEdit2)
                cxTextEdit2Exit();
            else if (watched == cxTextEdit3)
                cxTextEdit3Exit();
            else if (watched == cxMaskEdit1)
                cxMaskEdit1PropertiesValidate();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TTdEkle::mailPasses(QLineEdit* edit) const
{
    const QString text = edit->text();
    return text.trimmed().isEmpty() || IsValidEmail(text);
}

bool TTdEkle::numberPasses() const
{
    return !cxMaskEdit1->isModified() || cxMaskEdit1->isComplete();
}

bool TTdEkle::checkMail(QLineEdit* edit)
{
    if (mailPasses(edit))
        return true;
    Prompts::instance().error(this, QStringLiteral("Geçersiz e-posta adresi girdiniz."));
    m_refusedEditor = edit;
    m_refusedText = edit->text();
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TTdEkle::cxMaskEdit1PropertiesValidate()
{
    if (numberPasses())
        return true;
    Prompts::instance().error(this, QStringLiteral("Numara eksik veya hatalı girildi."));
    m_refusedEditor = cxMaskEdit1;
    m_refusedText = cxMaskEdit1->text();
    cxMaskEdit1->setFocus(Qt::OtherFocusReason);
    return false;
}

void TTdEkle::cxButton1Click()
{
    // The editors are checked when left, but a click on "Kaydet" can follow the
    // box of that very check: what failed is never saved.
    QWidget* const justRefused = m_refusedEditor;
    const QString refusedText = m_refusedText;
    m_refusedEditor = nullptr;
    for (QLineEdit* mail : {cxTextEdit2, cxTextEdit3}) {
        if (mailPasses(mail))
            continue;
        if (justRefused == mail && refusedText == mail->text())
            mail->setFocus(Qt::OtherFocusReason);
        else
            checkMail(mail);
        m_refusedEditor = nullptr;
        return;
    }
    if (!numberPasses()) {
        if (justRefused == cxMaskEdit1 && refusedText == cxMaskEdit1->text())
            cxMaskEdit1->setFocus(Qt::OtherFocusReason);
        else
            cxMaskEdit1PropertiesValidate();
        m_refusedEditor = nullptr;
        return;
    }
    accept();
}

} // namespace vt::masterdata
