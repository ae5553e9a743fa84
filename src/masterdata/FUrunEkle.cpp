/*
 * Builds the product dialog and moves its values in and out as one ProductEntries. The caller
 * loads the departments first, then selects the first one or calls setEntries, runs the dialog and
 * reads entries() afterwards. Nothing here writes to the database: a newly typed department lives
 * in the combo box until a product using it is stored. The supplier is held as a title in a
 * read-only box plus an id in m_supplierId, and the picker and setEntries both set the two
 * together.
 */
#include "masterdata/FUrunEkle.h"

#include "db/Query.h"
#include "masterdata/FTedSec.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/NameKeyRule.h"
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

TUrunEkle::TUrunEkle(const db::Connection& data, QWidget* parent)
    : EntryDialog(QStringLiteral("UrunEkle"), EnterKey::NeverCloses, parent), m_data(data)
{
    setFixedSize(354, 217);

    auto label = [this](const QString& name, const QString& text, int y) {
        makeLabel(name, text, QRect(8, y, 96, 21));
    };
    label(QStringLiteral("productNameLabel"), QStringLiteral("Ürün Adı :"), 16);
    m_productNameEdit = makeLineEdit(QStringLiteral("productNameEdit"), fields::productName);
    m_productNameEdit->setGeometry(108, 16, 235, 21);
    label(QStringLiteral("unitLabel"), QStringLiteral("Birim :"), 48);
    m_unitCombo = new QComboBox(this);
    m_unitCombo->setObjectName(QStringLiteral("unitCombo"));
    m_unitCombo->setGeometry(108, 48, 121, 21);
    // The last entry is empty, so a product can be left without a unit; a fresh dialog starts on
    // "ADET".
    m_unitCombo->addItems({QStringLiteral("ADET"), QStringLiteral("ÇUVAL"), QStringLiteral("GRAM"),
                           QStringLiteral("KG"), QStringLiteral("KOLİ"), QStringLiteral("KOVA"),
                           QStringLiteral("LİTRE"), QString()});
    m_unitCombo->setCurrentIndex(0);
    label(QStringLiteral("supplierLabel"), QStringLiteral("Tedarikçi :"), 80);
    m_supplierEdit = new QLineEdit(this);
    m_supplierEdit->setObjectName(QStringLiteral("supplierEdit"));
    m_supplierEdit->setGeometry(108, 80, 235, 21);
    // Typed text would change the title while m_supplierId kept the old id, so the box changes
    // through the picker or setEntries.
    m_supplierEdit->setReadOnly(true);
    QAction* pickSupplierAction =
        m_supplierEdit->addAction(vt::icon(QStringLiteral("search")), QLineEdit::TrailingPosition);
    pickSupplierAction->setObjectName(QStringLiteral("pickSupplierAction"));
    pickSupplierAction->setText(QStringLiteral("…"));
    label(QStringLiteral("departmentLabel"), QStringLiteral("Departman :"), 112);
    m_departmentCombo = new QComboBox(this);
    m_departmentCombo->setObjectName(QStringLiteral("departmentCombo"));
    m_departmentCombo->setGeometry(108, 112, 121, 21);
    auto* newDepartmentButton = new QPushButton(QStringLiteral("Yeni Departman"), this);
    newDepartmentButton->setObjectName(QStringLiteral("newDepartmentButton"));
    newDepartmentButton->setGeometry(235, 112, 108, 21);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed elsewhere
    // could then click this one.
    newDepartmentButton->setAutoDefault(false);
    newDepartmentButton->setDefault(false);

    saveButton()->move(187, 180);
    cancelButton()->move(268, 180);

    setTabChain({m_productNameEdit, m_unitCombo, m_supplierEdit, m_departmentCombo, newDepartmentButton});

    connect(newDepartmentButton, &QPushButton::clicked, this, [this] { addDepartment(); });
    connect(pickSupplierAction, &QAction::triggered, this, [this] { guarded(this, [this] { pickSupplier(); }); });

    setFirstField(m_productNameEdit, FirstFocus::OnShow, Qt::ActiveWindowFocusReason);
    // Enter in the name goes to the unit; Enter in either box goes to "Kaydet"
    // and opens the supplier picker.
    KeyRuleFilter::install(m_productNameEdit, UpperCaseNameKey, [this] { m_unitCombo->setFocus(Qt::TabFocusReason); });
    for (QComboBox* box : {m_unitCombo, m_departmentCombo}) {
        onEnter(box, [this] {
            // Focus goes to the save button before the picker runs, so a cancelled pick leaves it
            // there, while a completed pick moves it on to the department box.
            saveButton()->setFocus(Qt::TabFocusReason);
            guarded(this, [this] { pickSupplier(); });
        });
    }
}

bool TUrunEkle::sameIgnoringCase(const QString& a, const QString& b)
{
    // The Turkish locale keeps dotted and dotless letters apart: "izmir" becomes "İZMİR" and so
    // equals "İZMİR", but not "IZMIR". The locale is built once and shared by later calls.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(a) == turkish.toUpper(b);
}

void TUrunEkle::loadDepartments()
{
    // Departments are read from the product rows themselves, grouped so that a name used by many
    // products appears once.
    db::Query departments(m_data,
                          QStringLiteral("SELECT DEPARTMAN FROM URUNLER GROUP BY DEPARTMAN ORDER BY ")
                              + m_data.dialect().textOrder(QStringLiteral("DEPARTMAN")));
    departments.open();
    m_departmentCombo->clear();
    // An opened query already stands on its first row, so the row is read before next() is called;
    // an empty result skips the loop.
    for (bool more = !departments.isEmpty(); more; more = departments.next())
        m_departmentCombo->addItem(departments.text(QStringLiteral("DEPARTMAN")));
    // A combo box selects its first item by itself when items are added to an empty list, so the
    // selection has to be removed explicitly.
    m_departmentCombo->setCurrentIndex(-1);
}

void TUrunEkle::selectFirstDepartment()
{
    if (m_departmentCombo->count() > 0)
        m_departmentCombo->setCurrentIndex(0);
}

bool TUrunEkle::selectDepartment(const QString& department)
{
    // The first match wins. Without a match the current selection stays as it was, so callers must
    // look at the result if they depend on it.
    for (int i = 0; i < m_departmentCombo->count(); ++i) {
        if (sameIgnoringCase(m_departmentCombo->itemText(i), department)) {
            m_departmentCombo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

ProductEntries TUrunEkle::entries() const
{
    // The texts are returned as they stand in the boxes, without trimming. An id counts only
    // together with a non-empty supplier title.
    return {m_productNameEdit->text(), m_unitCombo->currentText(), m_departmentCombo->currentText(), m_supplierId,
            m_supplierEdit->text()};
}

void TUrunEkle::setEntries(const ProductEntries& entries)
{
    // The match is made against the items already in the box, so loadDepartments has to run before
    // this.
    selectDepartment(entries.department);
    m_productNameEdit->setText(entries.name);
    m_unitCombo->setCurrentIndex(m_unitCombo->findText(entries.unit));
    m_supplierEdit->setText(entries.supplierTitle);
    m_supplierId = entries.supplierId;
}

void TUrunEkle::pickSupplier()
{
    const QString current = m_supplierEdit->text();
    const std::optional<PickedSupplier> picked = PickSupplier(this, m_data, current);
    // Cancelling the picker leaves both title and id untouched.
    if (!picked)
        return;
    m_supplierEdit->setText(picked->title);
    m_supplierId = picked->id;
    m_departmentCombo->setFocus(Qt::TabFocusReason);
}

void TUrunEkle::addDepartment()
{
    for (;;) {
        // A cancelled prompt is turned into an empty string, so cancelling and confirming an empty
        // box both end the loop.
        const QString text = Prompts::instance()
                                 .inputText(this, QStringLiteral("Ürün departmanı"),
                                            QStringLiteral("Departman adı belirtin : "), QString())
                                 .value_or(QString());
        if (text.isEmpty())
            return;
        // A name of spaces alone, such as three blanks, is empty once they are removed; it is
        // refused and the question is asked again.
        if (QString(text).remove(QLatin1Char(' ')).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Departman Adı Geçersiz"));
            continue;
        }
        if (!checkField(this, fields::department, text))
            continue;
        // The test also performs the selection: typing a name that differs from an existing one
        // just in letter case selects that existing entry, reports it and stops asking.
        if (selectDepartment(text)) {
            Prompts::instance().error(this, QStringLiteral("Departman Zaten Mevcut"));
            return;
        }
        // The new name goes to the top, outside the sorted order, and is selected at once. The
        // next loadDepartments lists it in order, provided a product was stored with it.
        m_departmentCombo->insertItem(0, text);
        m_departmentCombo->setCurrentIndex(0);
        return;
    }
}

} // namespace vt::masterdata
