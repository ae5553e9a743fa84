/*
 * Edits one settings row through a fixed-size dialog. showRow() copies the row into the controls,
 * the control handlers copy each user change straight back into the row, and save() posts it while
 * cancel() drops it. The m_showing flag tells the program's own filling of the controls from a
 * change by the user. The cut-off time is not bound this way: FormCreate() loads it into its
 * editor and save() hands it to writeCutOff(). FormCreate() must run before the window is used,
 * because save() and showRow() need the row it obtains.
 */
#include "app/FAyarlar.h"

#include "db/DbError.h"
#include "masterdata/FieldEditors.h"
#include "ui/Guard.h"
#include "ui/Icons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>

#include <climits>

namespace vt {

namespace {

// Latin-1 is enough here because the column names passed in are plain ASCII.
QString name(const char* column)
{
    return QString::fromLatin1(column);
}

// A time editor that takes typed digits wherever it was clicked: a click selects
// the hour or minute under the mouse, so the digits replace it (a full section
// would otherwise refuse every digit until an arrow key selected it).
class TypedTimeEdit : public QTimeEdit {
public:
    TypedTimeEdit(const QTime& time, QWidget* parent) : QTimeEdit(time, parent)
    {
        // Mouse clicks on the digits go to the inner line edit, not to the time editor itself, so
        // only a filter on that child sees them.
        lineEdit()->installEventFilter(this);
    }

protected:
    // Only a left-button release with nothing selected picks a section, so a selection made by
    // dragging stays as the user made it. Clicking the minutes of 08:30 selects 30, and typing 45
    // then gives 08:45.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The press has put the cursor into the section the user aimed at.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        // The release is passed on rather than swallowed, so the base class still handles it in
        // its usual way.
        return QTimeEdit::eventFilter(watched, event);
    }
};

// An integer box that can also be empty (a null column): the lowest value
// stands for "no value" and shows as empty text.
class NullableSpinBox : public QSpinBox {
public:
    explicit NullableSpinBox(QWidget* parent) : QSpinBox(parent)
    {
        // The full int range puts the null marker at INT_MIN, far away from any real port number.
        // The box starts at 0, not at null, until setNull() or setValue() is called.
        setRange(INT_MIN, INT_MAX);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    bool isNull() const { return value() == minimum(); }
    void setNull() { setValue(minimum()); }

protected:
    // The counterpart of valueFromText(): 587 shows as "587" and INT_MIN as empty text, and both
    // texts convert back to the same values.
    QString textFromValue(int value) const override { return value == minimum() ? QString() : QString::number(value); }
    int valueFromText(const QString& text) const override
    {
        return text.trimmed().isEmpty() ? minimum() : text.trimmed().toInt();
    }
    // The base class rates empty text as merely intermediate, and a spin box then puts the former
    // number back when editing ends. Calling it acceptable lets the user clear the box, after
    // which valueFromText() turns the blank into the minimum.
    QValidator::State validate(QString& input, int& pos) const override
    {
        if (input.trimmed().isEmpty())
            return QValidator::Acceptable;
        return QSpinBox::validate(input, pos);
    }
};

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Changing a copy of the label's own font keeps its family and size, so only the slant
    // differs.
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

// No row exists while the controls are built. The edit handlers connected here can still fire
// without harm, since they ask isEditing(), which is false for a null row.
TAyarlar::TAyarlar(business::BusinessContext& business, QWidget* parent) : QDialog(parent), m_business(business)
{
    setWindowTitle(QStringLiteral("Ayarlar"));
    // Fixed single border and no title-bar buttons: only Kaydet and Vazgeç close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // The controls have absolute positions, so this size follows from theirs: the mail group ends
    // at 4+519=523 across and 54+167=221 down, which leaves a margin of 4 pixels. Moving or
    // enlarging a group means changing this too.
    setFixedSize(527, 225);
    setModal(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    // A caption at x 0 is 90 pixels wide and right-aligned, so its text ends 4 pixels before the
    // editors at x 94.
    auto label = [](const QString& text, QWidget* parent, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, 90, 21);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto textEdit = [](const QString& name, QWidget* parent, int x, int y, int w, bool masked) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 21);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };

    smsGroup = new QGroupBox(QStringLiteral("Sms Ayarları"), this);
    smsGroup->setObjectName(QStringLiteral("smsGroup"));
    smsGroup->setAlignment(Qt::AlignHCenter);
    smsGroup->setGeometry(4, 2, 519, 50);
    smsUserLabel = label(QStringLiteral("Sms K. Adı :"), smsGroup, 0, 20);
    smsUserEdit = textEdit(QStringLiteral("smsUserEdit"), smsGroup, 94, 20, 120, false);
    smsPasswordLabel = label(QStringLiteral("Sms Şifre :"), smsGroup, 210, 20);
    // The gap between the two SMS editors runs from 94+120=214 to 288. The caption is narrowed to
    // 70 and moved to 214, so it ends at 284 and covers neither editor.
    smsPasswordLabel->setFixedWidth(70);
    smsPasswordLabel->move(214, 20);
    smsPasswordEdit = textEdit(QStringLiteral("smsPasswordEdit"), smsGroup, 288, 20, 110, true);
    smsTurkishCheck = new QCheckBox(QStringLiteral("Türkçe Karakter"), smsGroup);
    smsTurkishCheck->setObjectName(QStringLiteral("smsTurkishCheck"));
    smsTurkishCheck->setGeometry(408, 20, 108, 21);

    mailGroup = new QGroupBox(QStringLiteral("Mail Ayarları"), this);
    mailGroup->setObjectName(QStringLiteral("mailGroup"));
    mailGroup->setAlignment(Qt::AlignHCenter);
    mailGroup->setGeometry(4, 54, 519, 167);
    mailUserLabel = label(QStringLiteral("Mail K. Adı :"), mailGroup, 0, 20);
    mailUserEdit = textEdit(QStringLiteral("mailUserEdit"), mailGroup, 94, 20, 200, false);
    hint(QStringLiteral("Giden mailde görünecek adres"), mailGroup)->setGeometry(300, 20, 210, 21);
    mailPasswordLabel = label(QStringLiteral("Mail Şifresi :"), mailGroup, 0, 46);
    mailPasswordEdit = textEdit(QStringLiteral("mailPasswordEdit"), mailGroup, 94, 46, 200, true);
    mailPortLabel = label(QStringLiteral("Port :"), mailGroup, 0, 72);
    // The member is declared as a plain QSpinBox, but showRow() casts it to NullableSpinBox, so
    // the object created here must stay of that type.
    mailPortSpin = new NullableSpinBox(mailGroup);
    mailPortSpin->setObjectName(QStringLiteral("mailPortSpin"));
    mailPortSpin->setGeometry(94, 72, 80, 21);
    hint(QStringLiteral("Genel Port : 587"), mailGroup)->setGeometry(180, 72, 150, 21);
    mailServerLabel = label(QStringLiteral("Smtp Adresi :"), mailGroup, 0, 98);
    mailServerEdit = textEdit(QStringLiteral("mailServerEdit"), mailGroup, 94, 98, 200, false);
    hint(QStringLiteral("Örnek : smtp.alanadi.com"), mailGroup)->setGeometry(300, 98, 210, 21);
    cutOffLabel = label(QStringLiteral("Son Sipariş Saati :"), mailGroup, 0, 130);
    cutOffLabel->setGeometry(0, 130, 110, 25);
    // Midnight is what the editor keeps when FormCreate() finds no valid time, and save() writes
    // whatever stands here.
    cutOffTimeEdit = new TypedTimeEdit(QTime(0, 0), mailGroup);
    cutOffTimeEdit->setObjectName(QStringLiteral("cutOffTimeEdit"));
    cutOffTimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    cutOffTimeEdit->setGeometry(114, 130, 70, 25);
    // The label helper sets no object name, unlike the textEdit helper, so the captions get theirs
    // here.
    for (auto [l, name] : {std::pair{smsUserLabel, "smsUserLabel"},
                           {smsPasswordLabel, "smsPasswordLabel"},
                           {mailUserLabel, "mailUserLabel"},
                           {mailPasswordLabel, "mailPasswordLabel"},
                           {mailServerLabel, "mailServerLabel"},
                           {mailPortLabel, "mailPortLabel"},
                           {cutOffLabel, "cutOffLabel"}})
        l->setObjectName(QLatin1String(name));

    saveButton = new QPushButton(vt::icon(QStringLiteral("save")), QStringLiteral("Kaydet"), mailGroup);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setGeometry(300, 128, 100, 30);
    cancelButton = new QPushButton(vt::icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), mailGroup);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(408, 128, 100, 30);
    // Enter moves along the editors; it never presses a button.
    for (QPushButton* b : {saveButton, cancelButton}) {
        // Push buttons inside a QDialog are auto-default unless this is switched off.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The field guards are attached before bindText(). Qt calls slots in the order they were
    // connected, so a guard listening to the same signal has undone a refused edit before the text
    // is copied into the row.
    masterdata::bindToField(smsUserEdit, masterdata::fields::smsUser);
    masterdata::bindToField(smsPasswordEdit, masterdata::fields::smsPassword);
    masterdata::bindToField(mailUserEdit, masterdata::fields::mailUser);
    masterdata::bindToField(mailPasswordEdit, masterdata::fields::mailPassword);
    masterdata::bindToField(mailServerEdit, masterdata::fields::smtpHost);
    bindText(smsUserEdit, QStringLiteral("SMSUSER"));
    bindText(smsPasswordEdit, QStringLiteral("SMSPASS"));
    bindText(mailUserEdit, QStringLiteral("MAILUSER"));
    bindText(mailPasswordEdit, QStringLiteral("MAILPASS"));
    bindText(mailServerEdit, QStringLiteral("MAILSMTP"));
    connect(smsTurkishCheck, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires for setChecked(), so without the m_showing test showRow() would write
        // the value it has just read back into the row.
        if (!m_showing && isEditing())
            guarded(this, [&] { settingsRow->setValue(QStringLiteral("SMSTURKCE"), on); });
    });
    connect(mailPortSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_showing || !isEditing())
            return;
        // The minimum stands for a cleared box and is stored as a null QVariant; a typed 587 is
        // stored as 587. The marker itself must not reach the column.
        const bool null = value == mailPortSpin->minimum();
        guarded(this, [&] { settingsRow->setValue(QStringLiteral("MAILPORT"), null ? QVariant() : QVariant(value)); });
    });

    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    // This order also serves the Enter key, since keyPressEvent() moves with focusNextChild(). A
    // new editor has to be linked in here to be reached in its visual place.
    setTabOrder(smsUserEdit, smsPasswordEdit);
    setTabOrder(smsPasswordEdit, smsTurkishCheck);
    setTabOrder(smsTurkishCheck, mailUserEdit);
    setTabOrder(mailUserEdit, mailPasswordEdit);
    setTabOrder(mailPasswordEdit, mailPortSpin);
    setTabOrder(mailPortSpin, mailServerEdit);
    setTabOrder(mailServerEdit, cutOffTimeEdit);
    setTabOrder(cutOffTimeEdit, saveButton);
    setTabOrder(saveButton, cancelButton);
}

// textEdited is emitted for changes by the user but not for setText(), so filling the editors does
// not come back through this handler.
void TAyarlar::bindText(QLineEdit* edit, const QString& field)
{
    // The editor's text, not the signal's: an edit its guard refused is already undone.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field] {
        if (!m_showing && isEditing())
            guarded(this, [&] { settingsRow->setValue(field, edit->text()); });
    });
}

bool TAyarlar::isEditing() const
{
    return settingsRow
        && (settingsRow->state() == db::RowSet::State::Edit || settingsRow->state() == db::RowSet::State::Insert);
}

void TAyarlar::FormCreate()
{
    // A repeated call replaces the row; on the first call the pointer is null and the delete does
    // nothing.
    delete settingsRow;
    settingsRow = m_business.editRow(this);
    settingsRow->setObjectName(QStringLiteral("settingsRow"));
    // The stored time is taken over only from a row in the Edit state; in any other state the
    // editor keeps its initial time.
    if (settingsRow->state() == db::RowSet::State::Edit) {
        const QString saati = settingsRow->text(QStringLiteral("SAATI")).trimmed();
        // A text such as "08:30" parses, while one that does not match the format gives an invalid
        // time and is ignored.
        const QTime time = QTime::fromString(saati, QStringLiteral("HH:mm"));
        if (!saati.isEmpty() && time.isValid())
            cutOffTimeEdit->setTime(time);
    }
    showRow();
    // The available area leaves out taskbars and the like. With an area of 1920 by 1040 at 0,0 its
    // centre is (959,519) and the dialog's own is (263,112), so the window moves to (696,407).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAyarlar::showRow()
{
    // Setting the check box and the port below emits change signals; while this flag is on their
    // handlers ignore them, so showing a row does not modify it.
    m_showing = true;
    smsUserEdit->setText(settingsRow->text(QStringLiteral("SMSUSER")));
    smsPasswordEdit->setText(settingsRow->text(QStringLiteral("SMSPASS")));
    smsTurkishCheck->setChecked(settingsRow->boolean(QStringLiteral("SMSTURKCE")));
    mailUserEdit->setText(settingsRow->text(QStringLiteral("MAILUSER")));
    mailPasswordEdit->setText(settingsRow->text(QStringLiteral("MAILPASS")));
    auto* port = static_cast<NullableSpinBox*>(mailPortSpin);
    if (settingsRow->isNull(QStringLiteral("MAILPORT")))
        port->setNull();
    else
        port->setValue(settingsRow->integer(QStringLiteral("MAILPORT")));
    mailServerEdit->setText(settingsRow->text(QStringLiteral("MAILSMTP")));
    m_showing = false;
}

void TAyarlar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        event->accept();
        return;
    // QDialog answers Escape with reject(), which would close the window without going through
    // cancel() and its handling of the row. Accepting the event here prevents that.
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Stops at the first text that fails and puts the focus into its editor. A stored value nobody
// touched can therefore hold up saving too, until it is corrected.
bool TAyarlar::textsFit()
{
    using namespace masterdata;
    struct Bound {
        QLineEdit* edit;
        const TextField* field;
        const char* column;
    };
    const Bound bound[] = {
        {smsUserEdit, &fields::smsUser, "SMSUSER"},      {smsPasswordEdit, &fields::smsPassword, "SMSPASS"},
        {mailUserEdit, &fields::mailUser, "MAILUSER"},   {mailPasswordEdit, &fields::mailPassword, "MAILPASS"},
        {mailServerEdit, &fields::smtpHost, "MAILSMTP"},
    };
    // The row's values are what the post writes: typed ones and those read.
    for (const Bound& b : bound) {
        if (!checkField(this, *b.field, settingsRow->text(name(b.column)))) {
            b.edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TAyarlar::save()
{
    // The order matters: the check comes before any write, and accept() comes last, so an
    // exception from the post or from writeCutOff() skips it and the dialog is not closed as
    // accepted.
    guarded(this, [&] {
        // Nothing is written unless every text fits its column.
        if (!textsFit())
            return;
        // With no edit pending there is nothing to post, but the cut-off time is still written
        // below.
        if (isEditing())
            settingsRow->post();
        settingsRow->close();
        m_business.writeCutOff(cutOffTimeEdit->time());
        accept();
    });
}

// Only the row needs undoing; a changed cut-off time exists solely in its editor until save()
// writes it.
void TAyarlar::cancel()
{
    if (isEditing())
        settingsRow->cancel();
    reject();
}

} // namespace vt
