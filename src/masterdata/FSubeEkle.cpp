#include "masterdata/FSubeEkle.h"

#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TSubeEkle::TSubeEkle(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("SubeEkle"));
    setWindowTitle(QStringLiteral("SubeEkle"));
    setFixedSize(369, 183);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Label1 = new QLabel(QStringLiteral("Şube Adı :"), this);
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setFixedWidth(217);
    bindToField(cxTextEdit1, fields::branchName);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Görebilir"), this);
    cxCheckBox2 = new QCheckBox(QStringLiteral("Diğer Şubelerin Siparişlerini Kullanabilir"), this);
    cxButton1 = new QPushButton(icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cxButton2 = new QPushButton(icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    for (QPushButton* b : {cxButton1, cxButton2})
        b->setFixedSize(75, 25);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(Label1, 0, 0, Qt::AlignRight);
    fields->addWidget(cxTextEdit1, 0, 1, Qt::AlignLeft);
    fields->addWidget(cxCheckBox1, 1, 1);
    fields->addWidget(cxCheckBox2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(cxTextEdit1, cxCheckBox1);
    setTabOrder(cxCheckBox1, cxCheckBox2);
    setTabOrder(cxCheckBox2, cxButton1);
    setTabOrder(cxButton1, cxButton2);

    KeyRuleFilter::install(cxTextEdit1, UpperCaseNameKey, [this] { cxTextEdit1KeyPress(); });
    cxCheckBox1->installEventFilter(this);
    cxCheckBox2->installEventFilter(this);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });

    const QList<QPair<QObject*, const char*>> names{
        {Label1, "Label1"}, {cxTextEdit1, "cxTextEdit1"}, {cxCheckBox1, "cxCheckBox1"}, {cxCheckBox2, "cxCheckBox2"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));
}

bool TSubeEkle::event(QEvent* event)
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

void TSubeEkle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_focusFirstFieldOnActivation = true;
    FormActivate();
}

bool TSubeEkle::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == cxCheckBox1) {
            cxCheckBox1KeyPress();
            return true;
        }
        if (watched == cxCheckBox2) {
            cxCheckBox2KeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSubeEkle::FormActivate()
{
    cxTextEdit1->setFocus();
}

void TSubeEkle::cxButton1Click()
{
    accept();
}

void TSubeEkle::cxButton2Click()
{
    reject();
}

void TSubeEkle::cxTextEdit1KeyPress()
{
    cxCheckBox1->setFocus();
}

void TSubeEkle::cxCheckBox1KeyPress()
{
    cxCheckBox2->setFocus();
}

void TSubeEkle::cxCheckBox2KeyPress()
{
    cxButton1->setFocus();
}

} // namespace vt::masterdata
