/*
 * Lists the suppliers with the order lines of the current one, and adds or edits suppliers through
 * TTdEkle. The constructor hands the queries and the delete flow to the base window and keeps the
 * supplier rows it gets back as Tedarikci. Both handlers run the dialog until its entries pass,
 * then give postRow a callback to assignRow, which does the writing. A double click on an address
 * opens it in a popup with its lines restored.
 */
#include "masterdata/FTedarikciler.h"

#include "db/Query.h"
#include "masterdata/ContactRules.h"
#include "masterdata/FTdEkle.h"
#include "masterdata/FieldEditors.h"
#include "masterdata/GsmEdit.h"
#include "masterdata/PickerBar.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace vt::masterdata {

namespace {
QString movementsSql(const SqlDialect& d)
{
    // The joins are LEFT joins, so an order line is still listed when its order, product or branch
    // no longer exists; those cells are then empty. The lines are sorted by branch name, with the
    // ordering of the text left to the dialect, and by date within a branch.
    return QStringLiteral("SELECT H.ID, S.TARIH, U.ADI, H.MIKTAR, U.BIRIM, SU.SUBE, H.DURUM FROM SIPHAR H "
                          "LEFT JOIN SIPARIS S ON S.ID=H.SIPARISID LEFT JOIN URUNLER U ON U.ID=H.URUNID "
                          "LEFT JOIN SUBELER SU ON SU.ID=S.SUBEID WHERE H.TED_ID=:ID ORDER BY %1 ASC, S.TARIH ASC")
        .arg(d.textOrder(QStringLiteral("SU.SUBE")));
}

// The address cell shows its lines side by side.
QString oneLine(const QVariant& value)
{
    QString text = value.toString();
    // The pairs go first: "A\r\nB" becomes "A B". Replacing single line feeds first would leave
    // the carriage return behind in the cell.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
} // namespace

TTedarikciler::TTedarikciler(const db::Connection& data, QWidget* parent)
    : ListWindow(data, QStringLiteral("Tedarikciler"), QStringLiteral("Yeni Tedarikçi"),
                 QStringLiteral("Tedarikçi Hareketleri"), parent)
{
    // The values are matched by position: object name, query and table of the suppliers, then
    // object name and query of the order lines. The base is already constructed here, so m_data
    // can be used.
    Tedarikci = setRows({QStringLiteral("Tedarikci"), QStringLiteral("SELECT * FROM TEDARIKCI"),
                         QStringLiteral("TEDARIKCI"), QStringLiteral("THareket"), movementsSql(m_data.dialect()),
                         ReferencedRowFlow(m_data, Referrer::OrderLinesOfSupplier), true});

    listGrid()->setColumns({
        listColumn(QStringLiteral("UNVAN"), QStringLiteral("Ünvan"), 278),
        listColumn(QStringLiteral("MAIL"), QStringLiteral("E-Posta Adresi"), 174),
        listColumn(QStringLiteral("MAIL2"), QStringLiteral("E-Posta Adresi 2"), 126),
        listColumn(QStringLiteral("GSM"), QStringLiteral("GSM (Sms İçin)"), 87),
        listColumn(QStringLiteral("ADRES"), QStringLiteral("Açık Adres"), 320, false, oneLine),
        listColumn(QStringLiteral("YONTEM"), QStringLiteral("Haberleşime Yöntemi"), 104),
    });
    listGrid()->setFooter(QStringLiteral("UNVAN"), DataGrid::Summary::None,
                          [](const QVariant&) { return QString(); }); // shown, empty
    movementsGrid()->setColumns({
        listColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"), -1, false, orderDateText),
        listColumn(QStringLiteral("ADI"), QStringLiteral("Ürün Adı"), 200),
        listColumn(QStringLiteral("MIKTAR"), QStringLiteral("Sipariş Edilen Miktar"), 110),
        listColumn(QStringLiteral("BIRIM"), QStringLiteral("Sipariş Birimi"), 74),
        listColumn(QStringLiteral("SUBE"), QStringLiteral("Sipariş Şubesi"), 120),
        listColumn(QStringLiteral("DURUM"), QStringLiteral("Tedarikçiye Bildirildi"), 96, true),
    });
    movementsGrid()->setFooter(QStringLiteral("TARIH"), DataGrid::Summary::Count);

    connect(listGrid()->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The clicked column is compared with the position of ADRES among the query's fields, not
        // with its place in the setColumns list above.
        if (index.column() == Tedarikci->fieldIndex(QStringLiteral("ADRES")))
            showAddressPopup(index);
    });
}

void TTedarikciler::showAddressPopup(const QModelIndex& viewIndex)
{
    // The row clicked in the view is translated to its row in Tedarikci, as the two need not be
    // the same. A negative result means there is no such row.
    const int row = listGrid()->sourceRow(viewIndex.row());
    if (row < 0)
        return;
    // Created at the first double click and reused afterwards; the window owns it.
    if (!m_addressPopup) {
        m_addressPopup = new QPlainTextEdit(this);
        m_addressPopup->setObjectName(QStringLiteral("addressPopup"));
        // As a popup it is a window of its own despite its parent, closes on a click outside and
        // is placed in screen coordinates.
        m_addressPopup->setWindowFlags(Qt::Popup);
        m_addressPopup->setReadOnly(true);
    }
    QString text = Tedarikci->valueAt(row, Tedarikci->fieldIndex(QStringLiteral("ADRES"))).toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_addressPopup->setPlainText(text);
    QTableView* view = listGrid()->view();
    const QRect cell = view->visualRect(viewIndex);
    // As wide as the cell but at least 250: a cell of 320 gives 320, one narrowed to 90 gives 250.
    m_addressPopup->resize(qMax(cell.width(), 250), 120);
    // visualRect() counts from the viewport, so the viewport, not the view with its headers, must
    // do the mapping.
    m_addressPopup->move(view->viewport()->mapToGlobal(cell.bottomLeft()));
    m_addressPopup->show();
}

bool TTedarikciler::runDialog(TTdEkle& dialog)
{
    CentreOnScreen(&dialog);
    // The same dialog again, entries kept, until a usable title or "Vazgeç".
    return dialog.execUntilValid([&] {
        const SupplierEntries e = dialog.entries();
        if (isBlank(e.title)) {
            Prompts::instance().error(this, QStringLiteral("Tedarikçi ünvanı boş geçilemez."));
            return false;
        }
        // The chain stops at the first field that fails, so one round reports one field. The
        // number is not tested here because the dialog does not accept before its own check of it
        // passes.
        return checkField(this, fields::supplierTitle, e.title) && checkField(this, fields::mail, e.mail)
            && checkField(this, fields::mail2, e.mail2) && checkField(this, fields::address, e.address);
    });
}

// Sets the fields but neither starts nor posts the change; both callers leave that to postRow.
void TTedarikciler::assignRow(const TTdEkle& dialog)
{
    const SupplierEntries e = dialog.entries();
    Tedarikci->setValue(QStringLiteral("UNVAN"), storedText(e.title));
    Tedarikci->setValue(QStringLiteral("MAIL"), storedText(e.mail));
    Tedarikci->setValue(QStringLiteral("MAIL2"), storedText(e.mail2));
    Tedarikci->setValue(QStringLiteral("GSM"), storedText(e.gsm));
    Tedarikci->setValue(QStringLiteral("ADRES"), storedText(e.address));
    Tedarikci->setValue(QStringLiteral("YONTEM"), storedText(e.method));
}

void TTedarikciler::onNewClicked()
{
    TTdEkle dialog(this);
    dialog.setWindowTitle(QStringLiteral("Yeni Tedarikçi Ekleniyor"));
    // The callback refers to the dialog on the stack, so it is valid only while this call runs.
    if (runDialog(dialog))
        postRow(RowChange::Insert, [&] { assignRow(dialog); });
}

void TTedarikciler::onEditClicked()
{
    // Without a current supplier there is nothing to load.
    if (!Tedarikci->isActive() || Tedarikci->isEmpty())
        return;
    TTdEkle dialog(this);
    SupplierEntries e;
    e.title = Tedarikci->text(QStringLiteral("UNVAN"));
    e.mail = Tedarikci->text(QStringLiteral("MAIL"));
    e.mail2 = Tedarikci->text(QStringLiteral("MAIL2"));
    e.gsm = Tedarikci->text(QStringLiteral("GSM"));
    e.address = Tedarikci->text(QStringLiteral("ADRES"));
    e.method = Tedarikci->text(QStringLiteral("YONTEM"));
    // The dialog works on copies of the fields, so the row stays as it was if the user cancels.
    dialog.setEntries(e);
    dialog.setWindowTitle(captionFitting(QStringLiteral("Tedarikçi Düzenleniyor : "), e.title, dialog.width()));
    if (runDialog(dialog))
        postRow(RowChange::Edit, [&] { assignRow(dialog); });
}

} // namespace vt::masterdata
