#include "masterdata/FSubeler.h"

#include "db/DateText.h"
#include "masterdata/BranchName.h"
#include "masterdata/DeleteFlow.h"
#include "masterdata/FKullanicilar.h"
#include "masterdata/FSubeEkle.h"
#include "masterdata/FieldEditors.h"
#include "ui/Captions.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vt::masterdata {

namespace {

DataGrid::Column gridColumn(const QString& field, const QString& caption, int width, bool check = false,
                            db::RowSetModel::Formatter format = {})
{
    return DataGrid::Column{field, caption, width, check, std::move(format), {}};
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString orderDateText(const QVariant& value)
{
    return dateTimeTextOf(value);
}

} // namespace

TSubeler::TSubeler(const db::Connection& data, QWidget* parent)
    : EmbeddedWindow(parent), Sube(data), Hareket(data), m_data(data)
{
    setObjectName(QStringLiteral("Subeler"));
    setWindowTitle(QStringLiteral("Subeler"));

    Sube.setSql(QStringLiteral("SELECT * FROM SUBELER ORDER BY ID"));
    Sube.setUpdateTable(QStringLiteral("SUBELER"));
    const SqlDialect& dialect = data.dialect();
    Hareket.setSql(QStringLiteral("SELECT ID, SUBEID, TARIH, TEKRARSAYI, NOTLAR, (CASE WHEN ISLENDI=0 THEN ")
                   + dialect.textLiteral(QStringLiteral("Aktarılmadı")) + QStringLiteral(" else ")
                   + dialect.textLiteral(QStringLiteral("Aktarıldı"))
                   + QStringLiteral(" END) as DURUM FROM SIPARIS WHERE SUBEID=:ID"));
    Hareket.setMaster(&Sube);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    auto button = [this](const QString& text, const QString& picture, int width) {
        auto* b = new QPushButton(icon(picture), text, Panel1);
        // The captions decide the width where the font is larger than the designer's.
        b->setMinimumWidth(width);
        b->setFixedHeight(33);
        b->setAutoDefault(false);
        return b;
    };
    cxButton2 = button(QStringLiteral("Yeni Şube"), QStringLiteral("add"), 75);
    cxButton3 = button(QStringLiteral("Düzenle"), QStringLiteral("edit"), 75);
    cxButton4 = button(QStringLiteral("Sil"), QStringLiteral("delete"), 75);
    cxButton5 = button(QStringLiteral("Kullanıcı Tanımla"), QStringLiteral("users"), 114);
    cxButton1 = button(QStringLiteral("Kapat"), QStringLiteral("close"), 75);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(2);
    for (QPushButton* b : {cxButton2, cxButton3, cxButton4, cxButton5})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);

    Panel2 = new QWidget(this);
    cxSplitter1 = new QSplitter(Qt::Horizontal, Panel2);
    cxSplitter1->setHandleWidth(8);
    cxSplitter1->setChildrenCollapsible(false);

    cxGroupBox1 = new QGroupBox(QStringLiteral("Şubeler"), cxSplitter1);
    cxGroupBox1->setAlignment(Qt::AlignHCenter);
    cxGrid1 = new DataGrid(cxGroupBox1);
    cxGrid1->setRowSet(&Sube);
    cxGrid1->setColumns({
        gridColumn(QStringLiteral("SUBE"), QStringLiteral("Şube Adı"), 100),
        gridColumn(QStringLiteral("BASKAGOR"), QStringLiteral("Başka Şubenin Siparişlerini Görebilir"), 183, true),
        gridColumn(QStringLiteral("BASKATEKRAR"), QStringLiteral("Başka Şubenin Siparişlerini Kopyalayabilir"), 199, true),
    });
    auto* box1 = new QVBoxLayout(cxGroupBox1);
    box1->setContentsMargins(2, 2, 2, 2);
    box1->addWidget(cxGrid1);

    cxGroupBox2 = new QGroupBox(QStringLiteral("Hareketler"), cxSplitter1);
    cxGroupBox2->setAlignment(Qt::AlignHCenter);
    cxGrid2 = new DataGrid(cxGroupBox2);
    cxGrid2->setRowSet(&Hareket);
    cxGrid2->setColumns({
        gridColumn(QStringLiteral("TARIH"), QStringLiteral("Sipariş Tarihi"), -1, false, orderDateText),
        gridColumn(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), 132),
        gridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), -1),
        gridColumn(QStringLiteral("TEKRARSAYI"), QStringLiteral("Tekrarlanma Sayısı"), 105),
    });
    cxGrid2->setFooter(QStringLiteral("TARIH"), DataGrid::Summary::Count);
    auto* box2 = new QVBoxLayout(cxGroupBox2);
    box2->setContentsMargins(2, 2, 2, 2);
    box2->addWidget(cxGrid2);

    cxSplitter1->addWidget(cxGroupBox1);
    cxSplitter1->addWidget(cxGroupBox2);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({501, 500});
    auto* panel2 = new QVBoxLayout(Panel2);
    panel2->setContentsMargins(0, 0, 0, 0);
    panel2->addWidget(cxSplitter1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);

    Sube.setParent(this);
    Hareket.setParent(this);
    const QList<QPair<QObject*, const char*>> names{
        {&Sube, "Sube"}, {&Hareket, "Hareket"}, {Panel1, "Panel1"}, {cxButton1, "cxButton1"},
        {cxButton2, "cxButton2"}, {cxButton3, "cxButton3"}, {cxButton4, "cxButton4"}, {cxButton5, "cxButton5"},
        {Panel2, "Panel2"}, {cxGroupBox1, "cxGroupBox1"}, {cxGrid1, "cxGrid1"}, {cxSplitter1, "cxSplitter1"},
        {cxGroupBox2, "cxGroupBox2"}, {cxGrid2, "cxGrid2"}};
    for (const auto& [object, objectName] : names)
        object->setObjectName(QString::fromLatin1(objectName));

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { cxButton3Click(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
    connect(cxButton5, &QPushButton::clicked, this, [this] { cxButton5Click(); });
}

void TSubeler::FormCreate()
{
    Sube.close();
    Sube.open(); // Hareket follows
    fitBranchList();
}

// The branch list is as wide as its columns (501 pixels at least), so the two
// long permission captions show whole; the orders take the rest.
void TSubeler::fitBranchList()
{
    constexpr int designWidth = 501;
    const QMargins box = cxGroupBox1->contentsMargins() + cxGroupBox1->layout()->contentsMargins();
    const int left = qMax(designWidth, cxGrid1->fullWidth() + box.left() + box.right());
    const int total = qMax(cxSplitter1->width(), left + designWidth);
    cxSplitter1->setSizes({left, total - left});
}

bool TSubeler::nameClashes(const QString& name, std::optional<int> editedId) const
{
    // Read by position so that neither the current row nor the orders list moves.
    const QString reduced = NormalizeBranchName(name);
    const int idColumn = Sube.fieldIndex(QStringLiteral("ID"));
    const int nameColumn = Sube.fieldIndex(QStringLiteral("SUBE"));
    for (int r = 0; r < Sube.recordCount(); ++r) {
        if (editedId && Sube.valueAt(r, idColumn).toInt() == *editedId)
            continue;
        if (NormalizeBranchName(Sube.valueAt(r, nameColumn).toString()) == reduced)
            return true;
    }
    return false;
}

bool TSubeler::runDialog(TSubeEkle& dialog, std::optional<int> editedId)
{
    // A failed check shows its message and the same dialog again, entries kept.
    for (;;) {
        if (Prompts::instance().execDialog(dialog) != QDialog::Accepted)
            return false;
        if (withoutSpaces(dialog.cxTextEdit1->text()).isEmpty()) {
            Prompts::instance().error(this, QStringLiteral("Şube adı boş geçilemez"));
            continue;
        }
        if (!checkField(this, fields::branchName, dialog.cxTextEdit1->text()))
            continue;
        if (nameClashes(dialog.cxTextEdit1->text(), editedId)) {
            Prompts::instance().error(this, QStringLiteral("Şube adı uygun değil"));
            continue;
        }
        return true;
    }
}

void TSubeler::assignRow(const TSubeEkle& dialog)
{
    Sube.setValue(QStringLiteral("SUBE"), dialog.cxTextEdit1->text());
    Sube.setValue(QStringLiteral("BASKAGOR"), dialog.cxCheckBox1->isChecked());
    Sube.setValue(QStringLiteral("BASKATEKRAR"), dialog.cxCheckBox2->isChecked());
}

void TSubeler::cxButton1Click()
{
    Kapat();
}

void TSubeler::cxButton2Click()
{
    guarded(this, [this] {
        TSubeEkle dialog(this);
        dialog.setWindowTitle(QStringLiteral("Yeni şube ekleniyor"));
        if (!runDialog(dialog, std::nullopt))
            return;
        if (!Sube.isActive())
            Sube.open();
        Sube.insert();
        assignRow(dialog);
        Sube.post();
        Prompts::instance().information(this, QStringLiteral("Şube eklendi."), titles::success);
    });
}

void TSubeler::cxButton3Click()
{
    guarded(this, [this] {
        if (!Sube.isActive() || Sube.isEmpty())
            return;
        const int id = Sube.integer(QStringLiteral("ID"));
        TSubeEkle dialog(this);
        dialog.cxTextEdit1->setText(Sube.text(QStringLiteral("SUBE")));
        dialog.cxCheckBox1->setChecked(Sube.boolean(QStringLiteral("BASKAGOR")));
        dialog.cxCheckBox2->setChecked(Sube.boolean(QStringLiteral("BASKATEKRAR")));
        dialog.setWindowTitle(captionFitting(QStringLiteral("Şube Düzenleniyor : "), Sube.text(QStringLiteral("SUBE")), dialog.width()));
        if (!runDialog(dialog, id))
            return;
        Sube.edit();
        assignRow(dialog);
        Sube.post();
        Prompts::instance().information(this, QStringLiteral("Şube düzenlendi."), titles::success);
    });
}

void TSubeler::cxButton4Click()
{
    guarded(this, [this] {
        DeleteCurrentRow(this, Sube, ReferencedRowFlow(m_data, Referrer::OrdersOfBranch));
    });
}

void TSubeler::cxButton5Click()
{
    guarded(this, [this] {
        if (!Sube.isActive() || Sube.isEmpty())
            return;
        const int id = Sube.integer(QStringLiteral("ID"));
        TKullanicilar users(m_data, this);
        users.showBranch(id, Sube.text(QStringLiteral("SUBE")));
        Prompts::instance().execDialog(users);
    });
}

} // namespace vt::masterdata
