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
        lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The press has put the cursor into the section the user aimed at.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        return QTimeEdit::eventFilter(watched, event);
    }
};

// An integer box that can also be empty (a null column): the lowest value
// stands for "no value" and shows as empty text.
class NullableSpinBox : public QSpinBox {
public:
    explicit NullableSpinBox(QWidget* parent) : QSpinBox(parent)
    {
        setRange(INT_MIN, INT_MAX);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    bool isNull() const { return value() == minimum(); }
    void setNull() { setValue(minimum()); }

protected:
    QString textFromValue(int value) const override { return value == minimum() ? QString() : QString::number(value); }
    int valueFromText(const QString& text) const override
    {
        return text.trimmed().isEmpty() ? minimum() : text.trimmed().toInt();
    }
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
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

TAyarlar::TAyarlar(business::BusinessContext& business, QWidget* parent) : QDialog(parent), m_business(business)
{
    setWindowTitle(QStringLiteral("Ayarlar"));
    // Fixed single border and no title-bar buttons: only Kaydet and Vazgeç close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(527, 225);
    setModal(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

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

    cxGroupBox1 = new QGroupBox(QStringLiteral("Sms Ayarları"), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setAlignment(Qt::AlignHCenter);
    cxGroupBox1->setGeometry(4, 2, 519, 50);
    Label1 = label(QStringLiteral("Sms K. Adı :"), cxGroupBox1, 0, 20);
    cxDBTextEdit1 = textEdit(QStringLiteral("cxDBTextEdit1"), cxGroupBox1, 94, 20, 120, false);
    Label2 = label(QStringLiteral("Sms Şifre :"), cxGroupBox1, 210, 20);
    Label2->setFixedWidth(70);
    Label2->move(214, 20);
    cxDBTextEdit2 = textEdit(QStringLiteral("cxDBTextEdit2"), cxGroupBox1, 288, 20, 110, true);
    cxDBCheckBox1 = new QCheckBox(QStringLiteral("Türkçe Karakter"), cxGroupBox1);
    cxDBCheckBox1->setObjectName(QStringLiteral("cxDBCheckBox1"));
    cxDBCheckBox1->setGeometry(408, 20, 108, 21);

    cxGroupBox2 = new QGroupBox(QStringLiteral("Mail Ayarları"), this);
    cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    cxGroupBox2->setAlignment(Qt::AlignHCenter);
    cxGroupBox2->setGeometry(4, 54, 519, 167);
    Label3 = label(QStringLiteral("Mail K. Adı :"), cxGroupBox2, 0, 20);
    cxDBTextEdit3 = textEdit(QStringLiteral("cxDBTextEdit3"), cxGroupBox2, 94, 20, 200, false);
    hint(QStringLiteral("Giden mailde görünecek adres"), cxGroupBox2)->setGeometry(300, 20, 210, 21);
    Label4 = label(QStringLiteral("Mail Şifresi :"), cxGroupBox2, 0, 46);
    cxDBTextEdit4 = textEdit(QStringLiteral("cxDBTextEdit4"), cxGroupBox2, 94, 46, 200, true);
    Label6 = label(QStringLiteral("Port :"), cxGroupBox2, 0, 72);
    cxDBSpinEdit1 = new NullableSpinBox(cxGroupBox2);
    cxDBSpinEdit1->setObjectName(QStringLiteral("cxDBSpinEdit1"));
    cxDBSpinEdit1->setGeometry(94, 72, 80, 21);
    hint(QStringLiteral("Genel Port : 587"), cxGroupBox2)->setGeometry(180, 72, 150, 21);
    Label5 = label(QStringLiteral("Smtp Adresi :"), cxGroupBox2, 0, 98);
    cxDBTextEdit5 = textEdit(QStringLiteral("cxDBTextEdit5"), cxGroupBox2, 94, 98, 200, false);
    hint(QStringLiteral("Örnek : smtp.alanadi.com"), cxGroupBox2)->setGeometry(300, 98, 210, 21);
    Label10 = label(QStringLiteral("Son Sipariş Saati :"), cxGroupBox2, 0, 130);
    Label10->setGeometry(0, 130, 110, 25);
    JvTimeEdit1 = new TypedTimeEdit(QTime(0, 0), cxGroupBox2);
    JvTimeEdit1->setObjectName(QStringLiteral("JvTimeEdit1"));
    JvTimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    JvTimeEdit1->setGeometry(114, 130, 70, 25);
    for (auto [l, name] : {std::pair{Label1, "Label1"},
                           {Label2, "Label2"},
                           {Label3, "Label3"},
                           {Label4, "Label4"},
                           {Label5, "Label5"},
                           {Label6, "Label6"},
                           {Label10, "Label10"}})
        l->setObjectName(QLatin1String(name));

    cxButton2 = new QPushButton(vt::icon(QStringLiteral("save")), QStringLiteral("Kaydet"), cxGroupBox2);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setGeometry(300, 128, 100, 30);
    cxButton3 = new QPushButton(vt::icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), cxGroupBox2);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setGeometry(408, 128, 100, 30);
    // Enter moves along the editors; it never presses a button.
    for (QPushButton* b : {cxButton2, cxButton3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    masterdata::bindToField(cxDBTextEdit1, masterdata::fields::smsUser);
    masterdata::bindToField(cxDBTextEdit2, masterdata::fields::smsPassword);
    masterdata::bindToField(cxDBTextEdit3, masterdata::fields::mailUser);
    masterdata::bindToField(cxDBTextEdit4, masterdata::fields::mailPassword);
    masterdata::bindToField(cxDBTextEdit5, masterdata::fields::smtpHost);
    bindText(cxDBTextEdit1, QStringLiteral("SMSUSER"));
    bindText(cxDBTextEdit2, QStringLiteral("SMSPASS"));
    bindText(cxDBTextEdit3, QStringLiteral("MAILUSER"));
    bindText(cxDBTextEdit4, QStringLiteral("MAILPASS"));
    bindText(cxDBTextEdit5, QStringLiteral("MAILSMTP"));
    connect(cxDBCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing && isEditing())
            guarded(this, [&] { Ayar->setValue(QStringLiteral("SMSTURKCE"), on); });
    });
    connect(cxDBSpinEdit1, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_showing || !isEditing())
            return;
        const bool null = value == cxDBSpinEdit1->minimum();
        guarded(this, [&] { Ayar->setValue(QStringLiteral("MAILPORT"), null ? QVariant() : QVariant(value)); });
    });

    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });

    setTabOrder(cxDBTextEdit1, cxDBTextEdit2);
    setTabOrder(cxDBTextEdit2, cxDBCheckBox1);
    setTabOrder(cxDBCheckBox1, cxDBTextEdit3);
    setTabOrder(cxDBTextEdit3, cxDBTextEdit4);
    setTabOrder(cxDBTextEdit4, cxDBSpinEdit1);
    setTabOrder(cxDBSpinEdit1, cxDBTextEdit5);
    setTabOrder(cxDBTextEdit5, JvTimeEdit1);
    setTabOrder(JvTimeEdit1, cxButton2);
    setTabOrder(cxButton2, cxButton3);
}

void TAyarlar::bindText(QLineEdit* edit, const QString& field)
{
    // The editor's text, not the signal's: an edit its guard refused is already undone.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field] {
        if (!m_showing && isEditing())
            guarded(this, [&] { Ayar->setValue(field, edit->text()); });
    });
}

bool TAyarlar::isEditing() const
{
    return Ayar && (Ayar->state() == db::RowSet::State::Edit || Ayar->state() == db::RowSet::State::Insert);
}

void TAyarlar::FormCreate()
{
    delete Ayar;
    Ayar = m_business.editRow(this);
    Ayar->setObjectName(QStringLiteral("Ayar"));
    if (Ayar->state() == db::RowSet::State::Edit) {
        const QString saati = Ayar->text(QStringLiteral("SAATI")).trimmed();
        const QTime time = QTime::fromString(saati, QStringLiteral("HH:mm"));
        if (!saati.isEmpty() && time.isValid())
            JvTimeEdit1->setTime(time);
    }
    showRow();
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAyarlar::showRow()
{
    m_showing = true;
    cxDBTextEdit1->setText(Ayar->text(QStringLiteral("SMSUSER")));
    cxDBTextEdit2->setText(Ayar->text(QStringLiteral("SMSPASS")));
    cxDBCheckBox1->setChecked(Ayar->boolean(QStringLiteral("SMSTURKCE")));
    cxDBTextEdit3->setText(Ayar->text(QStringLiteral("MAILUSER")));
    cxDBTextEdit4->setText(Ayar->text(QStringLiteral("MAILPASS")));
    auto* port = static_cast<NullableSpinBox*>(cxDBSpinEdit1);
    if (Ayar->isNull(QStringLiteral("MAILPORT")))
        port->setNull();
    else
        port->setValue(Ayar->integer(QStringLiteral("MAILPORT")));
    cxDBTextEdit5->setText(Ayar->text(QStringLiteral("MAILSMTP")));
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
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TAyarlar::textsFit()
{
    using namespace masterdata;
    struct Bound {
        QLineEdit* edit;
        const TextField* field;
        const char* column;
    };
    const Bound bound[] = {
        {cxDBTextEdit1, &fields::smsUser, "SMSUSER"},   {cxDBTextEdit2, &fields::smsPassword, "SMSPASS"},
        {cxDBTextEdit3, &fields::mailUser, "MAILUSER"}, {cxDBTextEdit4, &fields::mailPassword, "MAILPASS"},
        {cxDBTextEdit5, &fields::smtpHost, "MAILSMTP"},
    };
    // The row's values are what the post writes: typed ones and those read.
    for (const Bound& b : bound) {
        if (!checkField(this, *b.field, Ayar->text(name(b.column)))) {
            b.edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TAyarlar::cxButton2Click()
{
    guarded(this, [&] {
        // Nothing is written unless every text fits its column.
        if (!textsFit())
            return;
        if (isEditing())
            Ayar->post();
        Ayar->close();
        m_business.writeCutOff(JvTimeEdit1->time());
        accept();
    });
}

void TAyarlar::cxButton3Click()
{
    if (isEditing())
        Ayar->cancel();
    reject();
}

} // namespace vt
