/*
 * Supplies the products list, its movements panel and the actions for new and changed products on
 * top of ListWindow. Both actions follow one path: fill a TUrunEkle, repeat it until checkDialog
 * accepts the entries, then let postRow call assignRow between opening the row for change and
 * posting it. Afterwards the list is read again, because its order and supplier title come from
 * the SQL. A new product has no id yet, and the value 0 stands for that in checkDialog.
 */
#include "masterdata/FUrunListe.h"

#include "db/Query.h"
#include "masterdata/FUrunEkle.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/PickerBar.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vt::masterdata {

namespace {
QString listSql(const SqlDialect& d)
{
    // The supplier title is a sub-select, so a product whose TED_ID matches no supplier stays in
    // the list with a NULL title. The alias TEDARIKCI is the name that the grid column and the
    // edit dialog read.
    return QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI FROM URUNLER "
                          "ORDER BY %1,%2")
        .arg(d.textOrder(QStringLiteral("DEPARTMAN")), d.textOrder(QStringLiteral("ADI")));
}

QString movementsSql(const SqlDialect& d)
{
    // Left joins keep an order line in the panel even when its order, branch or supplier row is
    // not found. The :ID parameter belongs to the product that is current in the list, which
    // ListWindow sets as the master.
    return QStringLiteral("SELECT H.ID, S.TARIH, T.UNVAN, H.MIKTAR, SU.SUBE, H.DURUM FROM SIPHAR H "
                          "LEFT JOIN SIPARIS S ON S.ID=H.SIPARISID LEFT JOIN SUBELER SU ON SU.ID=S.SUBEID "
                          "LEFT JOIN TEDARIKCI T ON T.ID=H.TED_ID WHERE H.URUNID=:ID ORDER BY %1 ASC, S.TARIH ASC")
        .arg(d.textOrder(QStringLiteral("SU.SUBE")));
}
} // namespace

TUrunListe::TUrunListe(const db::Connection& data, QWidget* parent)
    : ListWindow(data, QStringLiteral("UrunListe"), QStringLiteral("Yeni Ürün"), QStringLiteral("Ürün Hareketleri"),
                 parent)
{
    // This has to come before the columns and footers are set up, since setRows gives both grids
    // their row sets. The final false means that the list keeps the column widths given below
    // instead of being fitted to its content.
    Urun = setRows({QStringLiteral("Urun"), listSql(m_data.dialect()), QStringLiteral("URUNLER"),
                    QStringLiteral("uHareket"), movementsSql(m_data.dialect()),
                    ReferencedRowFlow(m_data, Referrer::OrderLinesOfProduct), false});

    listGrid()->setColumns({
        listColumn(QStringLiteral("ADI"), QStringLiteral("Ürün Adı"), 199),
        listColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim"), 71),
        listColumn(QStringLiteral("DEPARTMAN"), QStringLiteral("Departman"), 150),
        listColumn(QStringLiteral("TEDARIKCI"), QStringLiteral("Tedarikçisi"), 295),
    });
    listGrid()->setFooter(QStringLiteral("ADI"), DataGrid::Summary::Count);
    movementsGrid()->setColumns({
        listColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"), -1, false, orderDateText),
        listColumn(QStringLiteral("UNVAN"), QStringLiteral("Ünvan"), 200),
        listColumn(QStringLiteral("MIKTAR"), QStringLiteral("Sipariş Edilen Miktar"), 110),
        listColumn(QStringLiteral("SUBE"), QStringLiteral("Sipariş Şubesi"), 120),
        listColumn(QStringLiteral("DURUM"), QStringLiteral("Tedarikçiye Bildirildi"), 96, true),
    });
    movementsGrid()->setFooter(QStringLiteral("TARIH"), DataGrid::Summary::Count);
}

bool TUrunListe::checkDialog(const TUrunEkle& dialog, int editedId)
{
    // The tests run in a fixed order and stop at the first failure, so the user sees one message
    // at a time. The caller keeps the dialog going until the result is true.
    const ProductEntries entries = dialog.entries();
    const QString& name = entries.name;
    if (isBlank(name)) {
        Prompts::instance().error(this, QStringLiteral("Ürün adı boş geçilemez."));
        return false;
    }
    if (!checkField(this, fields::productName, name))
        return false;
    bool taken = false;
    if (editedId == 0) {
        // New products are compared exactly with the list as loaded.
        const int column = Urun->fieldIndex(QStringLiteral("ADI"));
        // The loop ends at the first equal name. The comparison is case-sensitive, so "Elma" does
        // not collide with "ELMA" here.
        for (int row = 0; row < Urun->recordCount() && !taken; ++row)
            taken = Urun->valueAt(row, column).toString() == name;
    } else {
        db::Query* lookup = lookupQuery();
        // The edited row itself is left out; otherwise saving a product with its name unchanged
        // would find its own row and be refused. Equality here is decided by the database, not by
        // QString.
        lookup->setSql(QStringLiteral("SELECT ID FROM URUNLER WHERE ADI=:ADI AND ID<>:ID"));
        lookup->setParam(QStringLiteral("ADI"), name);
        lookup->setParam(QStringLiteral("ID"), editedId);
        lookup->open();
        taken = !lookup->isEmpty();
        // The lookup query belongs to the window and is reused, so it is closed once the answer
        // has been taken.
        lookup->close();
    }
    if (taken) {
        Prompts::instance().error(this, QStringLiteral("Ürün daha önce eklenmiş."));
        return false;
    }
    if (entries.department.isEmpty()) {
        Prompts::instance().error(this, QStringLiteral("Departman seçimi zorunludur."));
        return false;
    }
    if (!checkField(this, fields::department, entries.department))
        return false;
    return true;
}

void TUrunListe::assignRow(const TUrunEkle& dialog)
{
    const ProductEntries entries = dialog.entries();
    Urun->setValue(QStringLiteral("ADI"), storedText(entries.name));
    Urun->setValue(QStringLiteral("BIRIM"), storedText(entries.unit));
    // The title decides whether there is a supplier, not the id. A new dialog where none was
    // picked holds id 0 and an empty title, and is stored as -1.
    Urun->setValue(QStringLiteral("TED_ID"), entries.supplierTitle.isEmpty() ? -1 : entries.supplierId);
    Urun->setValue(QStringLiteral("DEPARTMAN"), storedText(entries.department));
}

void TUrunListe::onNewClicked()
{
    TUrunEkle dialog(m_data, this);
    dialog.loadDepartments();
    dialog.selectFirstDepartment();
    dialog.setWindowTitle(QStringLiteral("Yeni ürün ekleniyor..."));
    CentreOnScreen(&dialog);
    if (!dialog.execUntilValid([&] { return checkDialog(dialog, 0); }))
        return;
    postRow(RowChange::Insert, [&] { assignRow(dialog); });
    // Reading the list again puts the new row in its sorted place and fills the supplier title,
    // which assignRow does not set.
    Urun->close();
    Urun->open();
}

void TUrunListe::onEditClicked()
{
    if (!Urun->isActive() || Urun->isEmpty())
        return;
    // The id is taken before the dialog opens, because it is what finds the row again afterwards,
    // wherever the list then stands.
    const int id = Urun->integer(QStringLiteral("ID"));
    TUrunEkle dialog(m_data, this);
    dialog.loadDepartments();
    dialog.setWindowTitle(
        captionFitting(QStringLiteral("Ürün Düzenleniyor : "), Urun->text(QStringLiteral("ADI")), dialog.width()));
    // The values follow the field order of ProductEntries: name, unit, department, supplier id,
    // supplier title. The departments must already be loaded for the third one to be selected.
    dialog.setEntries({Urun->text(QStringLiteral("ADI")), Urun->text(QStringLiteral("BIRIM")),
                       Urun->text(QStringLiteral("DEPARTMAN")), Urun->integer(QStringLiteral("TED_ID")),
                       Urun->text(QStringLiteral("TEDARIKCI"))});
    CentreOnScreen(&dialog);
    if (!dialog.execUntilValid([&] { return checkDialog(dialog, id); }))
        return;
    if (!Urun->isActive())
        Urun->open();
    // When the product is no longer in the list, the edit ends without writing, rather than
    // changing whichever row happens to be current.
    if (!Urun->locate(QStringLiteral("ID"), id))
        return;
    postRow(RowChange::Edit, [&] { assignRow(dialog); });
    Urun->refresh(); // the list read again on the edited row, its movements once
}

} // namespace vt::masterdata
