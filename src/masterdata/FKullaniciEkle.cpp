#include "masterdata/FKullaniciEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "masterdata/PasswordCodec.h"
#include "schema/Codes.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt::masterdata {

TKullaniciEkle::TKullaniciEkle(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KullaniciEkle"));
    setWindowTitle(QStringLiteral("KullaniciEkle"));
    setFixedSize(237, 170);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Label1 = new QLabel(QStringLiteral("Kullanıcı Adı :"), this);
    cxTextEdit1 = new QLineEdit(this);
    bindToField(cxTextEdit1, fields::userName);
    Label2 = new QLabel(QStringLiteral("Program Şifresi :"), this);
    cxTextEdit2 = new QLineEdit(this);
    bindToField(cxTextEdit2, fields::userPassword);
    setPasswordMode(cxTextEdit2);
    Label3 = new QLabel(QStringLiteral("Yetki :"), this);
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->addItems(codes::roleCaptions());
    cxComboBox1->setCurrentIndex(codes::RoleStandard);
    for (QWidget* w : {static_cast<QWidget*>(cxTextEdit1), static_cast<QWidget*>(cxTextEdit2),
                       static_cast<QWidget*>(cxComboBox1)})
        w->setMaximumWidth(133);
    cxButton1 = new QPushButton(icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cxButton2 = new QPushButton(icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    for (QPushButton* b : {cxButton1, cxButton2})
        b->setFixedSize(75, 25);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->addWidget(Label1, 0, 0, Qt::AlignRight);
    fields->addWidget(cxTextEdit1, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignRight);
    fields->addWidget(cxTextEdit2, 1, 1);
    fields->addWidget(Label3, 2, 0, Qt::AlignRight);
    fields->addWidget(cxComboBox1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 12, 4, 10);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(cxTextEdit1, cxTextEdit2);
    setTabOrder(cxTextEdit2, cxComboBox1);
    setTabOrder(cxComboBox1, cxButton1);
    setTabOrder(cxButton1, cxButton2);

    KeyRuleFilter::install(cxTextEdit1, UpperCaseNameKey, [this] { cxTextEdit1KeyPress(); });
    KeyRuleFilter::install(cxTextEdit2, UpperCasePasswordKey, [this] { cxTextEdit2KeyPress(); });
    cxComboBox1->installEventFilter(this);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });

    const QList<QPair<QObject*, const char*>> names{
        {Label1, "Label1"}, {cxTextEdit1, "cxTextEdit1"}, {Label2, "Label2"}, {cxTextEdit2, "cxTextEdit2"}, {Label3, "Label3"}, {cxComboBox1, "cxComboBox1"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));
}

bool TKullaniciEkle::event(QEvent* event)
{
    // The first field is focused when the dialog first becomes active; a later
    // activation (back from a message box or another program) leaves the focus
    // where the user had it, e.g. in the field whose input a box refused.
    if (event->type() == QEvent::WindowActivate && m_focusFirstFieldOnActivation) {
        m_focusFirstFieldOnActivation = false;
        FormActivate();
    }
    return QDialog::event(event);
}

void TKullaniciEkle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_focusFirstFieldOnActivation = true;
    FormActivate();
}

bool TKullaniciEkle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cxComboBox1KeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKullaniciEkle::FormActivate()
{
    cxTextEdit1->setFocus();
}

void TKullaniciEkle::cxButton1Click()
{
    accept();
}

void TKullaniciEkle::cxButton2Click()
{
    reject();
}

void TKullaniciEkle::cxTextEdit1KeyPress()
{
    cxTextEdit2->setFocus();
}

void TKullaniciEkle::cxTextEdit2KeyPress()
{
    cxComboBox1->setFocus();
}

void TKullaniciEkle::cxComboBox1KeyPress()
{
    cxButton1->setFocus();
}

} // namespace vt::masterdata
