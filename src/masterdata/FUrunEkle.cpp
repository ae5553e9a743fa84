#include "masterdata/FUrunEkle.h"

#include "db/Query.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
#include "masterdata/FTedSec.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/KeyRuleFilter.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace vt::masterdata {

namespace {
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

TUrunEkle::TUrunEkle(const db::Connection& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("UrunEkle"));
    setWindowTitle(QStringLiteral("UrunEkle"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(354, 217);

    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(8, y, 96, 21);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    Label1 = label(QStringLiteral("Ürün Adı :"), 16);
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setGeometry(108, 16, 235, 21);
    bindToField(cxTextEdit1, fields::productName);
    Label2 = label(QStringLiteral("Birim :"), 48);
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setGeometry(108, 48, 121, 21);
    cxComboBox1->addItems({QStringLiteral("ADET"), QStringLiteral("ÇUVAL"), QStringLiteral("GRAM"),
                           QStringLiteral("KG"), QStringLiteral("KOLİ"), QStringLiteral("KOVA"),
                           QStringLiteral("LİTRE"), QString()});
    cxComboBox1->setCurrentIndex(0);
    Label3 = label(QStringLiteral("Tedarikçi :"), 80);
    cxButtonEdit1 = new QLineEdit(this);
    cxButtonEdit1->setGeometry(108, 80, 235, 21);
    cxButtonEdit1->setReadOnly(true);
    cxButtonEdit1Button = cxButtonEdit1->addAction(vt::icon(QStringLiteral("search")), QLineEdit::TrailingPosition);
    cxButtonEdit1Button->setText(QStringLiteral("…"));
    Label4 = label(QStringLiteral("Departman :"), 112);
    cxComboBox2 = new QComboBox(this);
    cxComboBox2->setGeometry(108, 112, 121, 21);
    cxButton3 = new QPushButton(QStringLiteral("Yeni Departman"), this);
    cxButton3->setGeometry(235, 112, 108, 21);

    cxButton1 = new QPushButton(vt::icon(QStringLiteral("save")), QStringLiteral("Kaydet"), this);
    cxButton1->setGeometry(187, 180, 75, 25);
    cxButton2 = new QPushButton(vt::icon(QStringLiteral("cancel")), QStringLiteral("Vazgeç"), this);
    cxButton2->setGeometry(268, 180, 75, 25);
    for (QPushButton* b : {cxButton1, cxButton2, cxButton3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(cxTextEdit1, cxComboBox1);
    setTabOrder(cxComboBox1, cxButtonEdit1);
    setTabOrder(cxButtonEdit1, cxComboBox2);
    setTabOrder(cxComboBox2, cxButton3);
    setTabOrder(cxButton3, cxButton1);
    setTabOrder(cxButton1, cxButton2);

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cxButtonEdit1Button, &QAction::triggered, this,
            [this] { guarded(this, [this] { cxButtonEdit1PropertiesButtonClick(); }); });

    // cxTextEdit1KeyPress
    KeyRuleFilter::install(cxTextEdit1, UpperCaseNameKey, [this] { cxComboBox1->setFocus(Qt::TabFocusReason); });
    cxComboBox1->installEventFilter(this);
    cxComboBox2->installEventFilter(this);

    const QList<QPair<QObject*, const char*>> names{
        {Label1, "Label1"}, {cxTextEdit1, "cxTextEdit1"}, {Label2, "Label2"}, {cxComboBox1, "cxComboBox1"}, {Label3, "Label3"}, {cxButtonEdit1, "cxButtonEdit1"}, {cxButtonEdit1Button, "cxButtonEdit1Button"}, {Label4, "Label4"}, {cxComboBox2, "cxComboBox2"}, {cxButton3, "cxButton3"}, {cxButton1, "cxButton1"}, {cxButton2, "cxButton2"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));
}

bool TUrunEkle::sameIgnoringCase(const QString& a, const QString& b)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(a) == turkish.toUpper(b);
}

void TUrunEkle::loadDepartments()
{
    db::Query Sorgu(m_data, QStringLiteral("SELECT DEPARTMAN FROM URUNLER GROUP BY DEPARTMAN ORDER BY ")
                                + m_data.dialect().textOrder(QStringLiteral("DEPARTMAN")));
    Sorgu.open();
    cxComboBox2->clear();
    for (bool more = !Sorgu.isEmpty(); more; more = Sorgu.next())
        cxComboBox2->addItem(Sorgu.text(QStringLiteral("DEPARTMAN")));
    cxComboBox2->setCurrentIndex(-1);
}

bool TUrunEkle::selectDepartment(const QString& department)
{
    for (int i = 0; i < cxComboBox2->count(); ++i) {
        if (sameIgnoringCase(cxComboBox2->itemText(i), department)) {
            cxComboBox2->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TUrunEkle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TUrunEkle::FormActivate()
{
    cxTextEdit1->setFocus(Qt::ActiveWindowFocusReason);
}

void TUrunEkle::keyPressEvent(QKeyEvent* event)
{
    // Enter never closes the dialog; only "Kaydet" does.
    if (isEnter(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TUrunEkle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == cxComboBox1 || watched == cxComboBox2)
        && isEnter(static_cast<QKeyEvent*>(event))) {
        cxComboBox1KeyPress();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TUrunEkle::cxComboBox1KeyPress()
{
    cxButton1->setFocus(Qt::TabFocusReason);
    guarded(this, [this] { cxButtonEdit1PropertiesButtonClick(); });
}

void TUrunEkle::cxButtonEdit1PropertiesButtonClick()
{
    const QString current = cxButtonEdit1->text();
    const std::optional<PickedSupplier> picked = PickSupplier(this, m_data, current);
    if (!picked)
        return;
    cxButtonEdit1->setText(picked->title);
    tedid = picked->id;
    cxComboBox2->setFocus(Qt::TabFocusReason);
}

void TUrunEkle::cxButton3Click()
{
    for (;;) {
        const QString text = Prompts::instance()
                                 .inputText(this, QStringLiteral("Ürün departmanı"),
                                            QStringLiteral("Departman adı belirtin : "), QString())
                                 .value_or(QString());
        if (text.isEmpty())
            return;
        if (QString(text).remove(QLatin1Char(' ')).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Departman Adı Geçersiz"));
            continue;
        }
        if (!checkField(this, fields::department, text))
            continue;
        if (selectDepartment(text)) {
            Prompts::instance().error(this, QStringLiteral("Departman Zaten Mevcut"));
            return;
        }
        cxComboBox2->insertItem(0, text);
        cxComboBox2->setCurrentIndex(0);
        return;
    }
}

} // namespace vt::masterdata
