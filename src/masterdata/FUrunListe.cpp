#include "masterdata/FUrunListe.h"

#include "db/Query.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/FUrunEkle.h"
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
    return QStringLiteral("SELECT *, (SELECT UNVAN FROM TEDARIKCI WHERE ID=TED_ID) AS TEDARIKCI FROM URUNLER "
                          "ORDER BY %1,%2")
        .arg(d.textOrder(QStringLiteral("DEPARTMAN")), d.textOrder(QStringLiteral("ADI")));
}

QString movementsSql(const SqlDialect& d)
{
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
    Urun = new db::Query(m_data, listSql(m_data.dialect()), this);
    Urun->setUpdateTable(QStringLiteral("URUNLER"));
    uHareket = new db::Query(m_data, this);
    Urun->setObjectName(QStringLiteral("Urun"));
    uHareket->setObjectName(QStringLiteral("uHareket"));
    setRows(Urun, uHareket, movementsSql(m_data.dialect()),
            ReferencedRowFlow(m_data, Referrer::OrderLinesOfProduct), false);

    cxGrid1->setColumns({
        listColumn(QStringLiteral("ADI"), QStringLiteral("Ürün Adı"), 199),
        listColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim"), 71),
        listColumn(QStringLiteral("DEPARTMAN"), QStringLiteral("Departman"), 150),
        listColumn(QStringLiteral("TEDARIKCI"), QStringLiteral("Tedarikçisi"), 295),
    });
    cxGrid1->setFooter(QStringLiteral("ADI"), DataGrid::Summary::Count);
    cxGrid2->setColumns({
        listColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"), -1, false, orderDateText),
        listColumn(QStringLiteral("UNVAN"), QStringLiteral("Ünvan"), 200),
        listColumn(QStringLiteral("MIKTAR"), QStringLiteral("Sipariş Edilen Miktar"), 110),
        listColumn(QStringLiteral("SUBE"), QStringLiteral("Sipariş Şubesi"), 120),
        listColumn(QStringLiteral("DURUM"), QStringLiteral("Tedarikçiye Bildirildi"), 96, true),
    });
    cxGrid2->setFooter(QStringLiteral("TARIH"), DataGrid::Summary::Count);

}

bool TUrunListe::checkDialog(const TUrunEkle& dialog, int editedId)
{
    const QString name = dialog.cxTextEdit1->text();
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
        for (int row = 0; row < Urun->recordCount() && !taken; ++row)
            taken = Urun->valueAt(row, column).toString() == name;
    } else {
        Sorgu->setSql(QStringLiteral("SELECT ID FROM URUNLER WHERE ADI=:ADI AND ID<>:ID"));
        Sorgu->setParam(QStringLiteral("ADI"), name);
        Sorgu->setParam(QStringLiteral("ID"), editedId);
        Sorgu->open();
        taken = !Sorgu->isEmpty();
        Sorgu->close();
    }
    if (taken) {
        Prompts::instance().error(this, QStringLiteral("Ürün daha önce eklenmiş."));
        return false;
    }
    if (dialog.cxComboBox2->currentText().isEmpty()) {
        Prompts::instance().error(this, QStringLiteral("Departman seçimi zorunludur."));
        return false;
    }
    if (!checkField(this, fields::department, dialog.cxComboBox2->currentText()))
        return false;
    return true;
}

void TUrunListe::assignRow(const TUrunEkle& dialog)
{
    Urun->setValue(QStringLiteral("ADI"), storedText(dialog.cxTextEdit1->text()));
    Urun->setValue(QStringLiteral("BIRIM"), storedText(dialog.cxComboBox1->currentText()));
    Urun->setValue(QStringLiteral("TED_ID"), dialog.cxButtonEdit1->text().isEmpty() ? -1 : dialog.tedid);
    Urun->setValue(QStringLiteral("DEPARTMAN"), storedText(dialog.cxComboBox2->currentText()));
}

void TUrunListe::cxButton2Click()
{
    TUrunEkle dialog(m_data, this);
    dialog.loadDepartments();
    if (dialog.cxComboBox2->count() > 0)
        dialog.cxComboBox2->setCurrentIndex(0);
    dialog.setWindowTitle(QStringLiteral("Yeni ürün ekleniyor..."));
    CentreOnScreen(&dialog);
    for (;;) {
        if (Prompts::instance().execDialog(dialog) != QDialog::Accepted)
            return;
        if (checkDialog(dialog, 0))
            break;
    }
    if (!Urun->isActive())
        Urun->open();
    Urun->insert();
    assignRow(dialog);
    Urun->post();
    Urun->close();
    Urun->open();
}

void TUrunListe::cxButton3Click()
{
    if (!Urun->isActive() || Urun->isEmpty())
        return;
    const int id = Urun->integer(QStringLiteral("ID"));
    TUrunEkle dialog(m_data, this);
    dialog.loadDepartments();
    dialog.selectDepartment(Urun->text(QStringLiteral("DEPARTMAN")));
    dialog.setWindowTitle(captionFitting(QStringLiteral("Ürün Düzenleniyor : "), Urun->text(QStringLiteral("ADI")), dialog.width()));
    dialog.cxTextEdit1->setText(Urun->text(QStringLiteral("ADI")));
    dialog.cxComboBox1->setCurrentIndex(dialog.cxComboBox1->findText(Urun->text(QStringLiteral("BIRIM"))));
    dialog.cxButtonEdit1->setText(Urun->text(QStringLiteral("TEDARIKCI")));
    dialog.tedid = Urun->integer(QStringLiteral("TED_ID"));
    CentreOnScreen(&dialog);
    for (;;) {
        if (Prompts::instance().execDialog(dialog) != QDialog::Accepted)
            return;
        if (checkDialog(dialog, id))
            break;
    }
    if (!Urun->isActive())
        Urun->open();
    if (!Urun->locate(QStringLiteral("ID"), id))
        return;
    Urun->edit();
    assignRow(dialog);
    Urun->post();
    Urun->refresh(); // the list read again on the edited row, its movements once
}

} // namespace vt::masterdata
