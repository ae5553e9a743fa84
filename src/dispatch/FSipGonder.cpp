/*
 * Shows one day's orders and suppliers in master and detail grids, lets the user delete or correct
 * order lines, and starts the sending runs for that day. A change of day rebinds and reopens the
 * queries, while the history, missing-branch and duplicate notes carry stale flags and are read
 * when their tab is in front. A run works on a connection of its own through runOffThread, and its
 * progress comes back to the window as queued calls. Both ways of sending hold m_running while
 * they work, then refresh the supplier list, and show boxes and the summary last, because a button
 * of the summary can start the next run. Errors inside the handlers are caught by guarded, so the
 * clean-up of a run sits in destructors rather than after the call.
 */
#include "dispatch/FSipGonder.h"

#include "db/DateText.h"
#include "db/DbError.h"
#include "db/Logging.h"
#include "db/Query.h"
#include "dispatch/ChangeNotices.h"
#include "dispatch/DayDuplicates.h"
#include "dispatch/DispatchClaims.h"
#include "dispatch/DispatchHistoryView.h"
#include "dispatch/DispatchRecord.h"
#include "dispatch/DispatchViews.h"
#include "dispatch/MailReport.h"
#include "dispatch/MissingBranchesView.h"
#include "dispatch/PhonedMark.h"
#include "dispatch/RunMessages.h"
#include "dispatch/RunProgressDialog.h"
#include "dispatch/RunSummaryDialog.h"
#include "dispatch/SmsTypes.h"
#include "dispatch/SupplierMail.h"
#include "dispatch/TransportFailure.h"
#include "orders/OrderDeletion.h"
#include "output/QuantityText.h"
#include "schema/Codes.h"
#include "schema/SqlDialect.h"
#include "ui/BackgroundTask.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/MiktarForm.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace vt::dispatch {

// Stands in for the title wherever supplierOrMissing meets a null one, so both the supplier list
// and the order lines show the same words.
QString TSipGonder::noSupplierCaption()
{
    return QStringLiteral("Tedarikçisi yok");
}

// Shown in place of the action when the user tries to send or mark the row of lines without a
// supplier, since that row has nobody to address.
QString TSipGonder::noSupplierAdvice()
{
    return QStringLiteral("Bu satırların tedarikçisi yok. Ürün kartında tedarikçi seçip yeniden deneyin.");
}

// A light background; NoSupplierRows sets the text to black along with it, so the row stays
// readable under a dark palette.
QColor TSipGonder::noSupplierColor()
{
    return QColor(255, 224, 130);
}

namespace {
const QString deleteTitle = QStringLiteral("Silme işlemi");
// The second of the two questions deleteCurrent asks; both must be answered with Yes before
// anything is removed.
const QString irreversible = QStringLiteral("Bu işlemin geri dönüşü yoktur. Devam etmek istediğinize emin misiniz?");
const QString done = QStringLiteral("İşlem tamamlandı.");

// Formats the SAAT column, which carries the same value as TARIH: a time of 14:07:30 shows as
// 14:07, and a value that cannot be read as a date and time leaves the cell blank.
QString timeOfDayText(const QVariant& v)
{
    const QDateTime dt = SqlDialect::readDateTime(v);
    return dt.isValid() ? dt.toString(QStringLiteral("HH:mm")) : QString();
}

// Any answer other than Yes counts as a refusal.
bool askYesNo(QWidget* parent, const QString& text, const QString& title, PromptIcon icon)
{
    return Prompts::instance().message(parent, text, title, icon, PromptButton::Yes | PromptButton::No)
        == PromptButton::Yes;
}

// The supplier tab's list: the day's suppliers in title order, then one row
// (TED_ID -1, UNVAN empty) for every line whose product has no supplier: TED_ID
// -1 or NULL, or a supplier deleted since. Such lines all have no TEDARIKCI row,
// so grouping by T.ID puts them together.
// With each supplier its changes waiting to be told (DEGISEN: unsent lines it
// has at another quantity; IPTALEDILEN: lines deleted after they went), and the
// suppliers whose only news of the day are cancellations (:DEGISIKLIKGUNU).
QString supplierListSql(const SqlDialect& dialect)
{
    // Every order line of the day gives one row with its change flag and 0, every untold
    // cancellation one row with 0 and 1, and the outer query adds them up. A supplier with five
    // lines, two of them changed, and one cancellation has six rows and ends with DEGISEN 2 and
    // IPTALEDILEN 1. It must be UNION ALL: a plain UNION would fold equal rows, so the two changed
    // lines would count once. The expression put in for %2 refers to the line as H, so that alias
    // must stay. The CASE in the ORDER BY puts the row without a supplier last.
    return QStringLiteral("SELECT COALESCE(T.ID,-1) AS TED_ID, T.UNVAN, T.GSM, T.MAIL, T.MAIL2, T.YONTEM, "
                          "SUM(X.DEGISTI) AS DEGISEN, SUM(X.IPTAL) AS IPTALEDILEN FROM (SELECT H.TED_ID AS TID, "
                          "%2 AS DEGISTI, 0 AS IPTAL FROM SIPARIS S INNER JOIN SIPHAR H ON H.SIPARISID=S.ID WHERE "
                          "S.TARIH>=:GUN AND S.TARIH<:ERTESI UNION ALL SELECT D.TED_ID AS TID, 0 AS DEGISTI, 1 AS "
                          "IPTAL FROM DEGISIKLIK D WHERE D.GUN=:DEGISIKLIKGUNU AND D.IPTAL=1 AND D.ILETIMID IS NULL) "
                          "X LEFT JOIN TEDARIKCI T ON T.ID=X.TID GROUP BY T.ID,T.UNVAN,T.GSM,T.MAIL,T.MAIL2,T.YONTEM "
                          "ORDER BY CASE WHEN T.ID IS NULL THEN 1 ELSE 0 END, %1, T.ID")
        .arg(dialect.textOrder(QStringLiteral("T.UNVAN")), ChangedLineSql());
}

// A count shown only when there is something to count.
QString countOrBlank(const QVariant& v)
{
    // A null converts to 0 and so is blank as well.
    return v.toInt() > 0 ? QString::number(v.toInt()) : QString();
}

// Turns the 0 or 1 of DEGISTI into a word, and leaves unchanged lines blank so that the changed
// ones stand out.
QString changedMark(const QVariant& v)
{
    return v.toInt() > 0 ? QStringLiteral("Değişti") : QString();
}

// Goes by null and not by emptiness: the title is null when the join or subquery finds no
// TEDARIKCI row, while an empty title is shown as it is.
QString supplierOrMissing(const QVariant& title)
{
    return title.isNull() ? TSipGonder::noSupplierCaption() : title.toString();
}

// Paints the row of the lines without a supplier in a warning colour, with a
// warning sign before its caption.
class NoSupplierRows : public QStyledItemDelegate {
public:
    // The row set is borrowed, not owned, and is read at each painting, so it has to live as long
    // as the view paints with this delegate.
    NoSupplierRows(const db::RowSet* rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows) { }

protected:
    // Runs for each cell painted, so the whole row is coloured cell by cell, each cell looking up
    // the supplier ID of its own row.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model first; done later, it would overwrite the
        // brush and the icon set below.
        QStyledItemDelegate::initStyleOption(option, index);
        // Field positions of the row set are used as column numbers of the model here and for
        // UNVAN below, so the two must keep the same order.
        const int idColumn = m_rows->fieldIndex(QStringLiteral("TED_ID"));
        // Without a TED_ID field, or for an ordinary supplier, the cell keeps its normal look.
        if (idColumn < 0 || index.siblingAtColumn(idColumn).data(Qt::EditRole).toInt() != TSipGonder::noSupplierId)
            return;
        option->backgroundBrush = TSipGonder::noSupplierColor();
        option->palette.setColor(QPalette::Text, Qt::black);
        if (index.column() == m_rows->fieldIndex(QStringLiteral("UNVAN"))) {
            // The style draws an icon only when this feature flag is set; setting the icon alone
            // would show nothing.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            // A square as high as one line of text, so that the icon does not make the row taller.
            option->decorationSize = QSize(option->fontMetrics.height(), option->fontMetrics.height());
        }
    }

private:
    const db::RowSet* m_rows;
};
} // namespace

// Only prepares the queries and the widgets. No query is opened here, because the day parameters
// are not bound yet; FormCreate does the first read through dayChanged.
TSipGonder::TSipGonder(const db::Connection& data, business::BusinessContext& business,
                       ConnectionFactory openConnection, QWidget* parent)
    : EmbeddedWindow(parent), m_data(data), m_business(business), m_openConnection(std::move(openConnection))
{
    setWindowTitle(QStringLiteral("SipGonder"));
    const SqlDialect& dialect = m_data.dialect();
    SipList = new db::Query(m_data, SipListSql(dialect), this);
    SipHar = new db::Query(m_data, SipHarSql(), this);
    // The SELECT mixes columns of SIPHAR with looked-up names, so the table that an edited row is
    // written to has to be named. changeQuantityClick relies on it when it posts.
    SipHar->setUpdateTable(QStringLiteral("SIPHAR"));
    // The current order supplies the :ID of SipHarSql, so moving in SipList or reopening it brings
    // the matching lines.
    SipHar->setMaster(SipList);
    TedList = new db::Query(m_data, supplierListSql(dialect), this);
    // The lines of the current row of that list: those of a supplier, or (TED_ID
    // -1) those without one.
    TedHar = new db::Query(m_data, TedHarSql(dialect, LinesOf::SupplierOrNone, true), this);
    // Supplies :TED_ID from the current supplier row. :GUN and :ERTESI are not fields of that row,
    // and dayChanged binds them separately.
    TedHar->setMaster(TedList);
    SipList->setObjectName(QStringLiteral("SipList"));
    SipHar->setObjectName(QStringLiteral("SipHar"));
    TedList->setObjectName(QStringLiteral("TedList"));
    TedHar->setObjectName(QStringLiteral("TedHar"));
    // Comes last because it hands the four queries to the grids and connects to TedList, so they
    // must exist by then.
    buildUi();
}

TSipGonder::~TSipGonder() = default;

// Builds the widgets, then the columns and menus, and connects the signals at the very end. The
// order matters: choosing the start tab would otherwise already trigger the reading of day notes
// before any day has been loaded.
void TSipGonder::buildUi()
{
    resize(986, 500);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(34);
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(6, 2, 6, 2);
    dayLabel = new QLabel(QStringLiteral("Sipariş Tarihi :"), topBar);
    dayLabel->setObjectName(QStringLiteral("dayLabel"));
    dayEdit = new QDateEdit(topBar);
    dayEdit->setObjectName(QStringLiteral("dayEdit"));
    dayEdit->setCalendarPopup(true);
    dayEdit->setDisplayFormat(dateFormat());
    dayEdit->setFixedWidth(140);
    sendNewButton = new QPushButton(icon(QStringLiteral("send")), QStringLiteral("Yeni Siparişleri İlet"), topBar);
    sendNewButton->setObjectName(QStringLiteral("sendNewButton"));
    sendNewButton->setMinimumWidth(130);
    sendNewHint = new QLabel(
        QStringLiteral("Sadece iletilmemiş siparişleri tedarikçi yöntemine göre gruplayıp gönderir."), topBar);
    sendNewHint->setObjectName(QStringLiteral("sendNewHint"));
    QFont italic = sendNewHint->font();
    italic.setItalic(true);
    sendNewHint->setFont(italic);
    phonedButton = new QPushButton(QStringLiteral("Telefonla İletildi"), topBar);
    phonedButton->setObjectName(QStringLiteral("phonedButton"));
    phonedButton->setAccessibleName(QStringLiteral("Seçili tedarikçiyi telefonla iletildi olarak işaretle"));
    phonedButton->setToolTip(QStringLiteral("Seçili tedarikçinin iletilmemiş satırlarını, telefonla bildirildiği için "
                                            "gönderilmiş olarak işaretler; hiçbir ileti gönderilmez."));
    closeButton = new QPushButton(icon(QStringLiteral("close")), QStringLiteral("Kapat"), topBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedWidth(75);
    top->addWidget(dayLabel);
    top->addWidget(dayEdit);
    top->addWidget(sendNewButton);
    top->addWidget(sendNewHint);
    top->addStretch(1);
    top->addWidget(phonedButton);
    top->addWidget(closeButton);
    root->addWidget(topBar);
    // Another workstation's (or the timer's) run of this day, while it lasts.
    otherRunsLabel = new QLabel(this);
    otherRunsLabel->setObjectName(QStringLiteral("otherRunsLabel"));
    otherRunsLabel->setWordWrap(true);
    otherRunsLabel->setStyleSheet(QStringLiteral("QLabel { background: #ffe082; color: black; padding: 4px; }"));
    otherRunsLabel->hide();
    root->addWidget(otherRunsLabel);
    otherRunsTimer = new QTimer(this);
    // Every 15 seconds, so the notice of another run can be that much out of date.
    otherRunsTimer->setInterval(15000);
    // Skipped while the window is hidden or is sending itself; runBatch reads the notice again
    // when it is through. showOtherRuns swallows database errors, so a failing connection does not
    // raise a box at each tick.
    connect(otherRunsTimer, &QTimer::timeout, this, [this] {
        if (isVisible() && !m_running)
            showOtherRuns();
    });
    otherRunsTimer->start();

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    root->addWidget(pages, 1);

    ordersPage = new QWidget(pages);
    ordersPage->setObjectName(QStringLiteral("ordersPage"));
    auto* sheet1 = new QHBoxLayout(ordersPage);
    sheet1->setContentsMargins(0, 0, 0, 0);
    ordersSplitter = new QSplitter(Qt::Horizontal, ordersPage);
    ordersSplitter->setObjectName(QStringLiteral("ordersSplitter"));
    sheet1->addWidget(ordersSplitter);
    ordersGrid = new DataGrid(ordersSplitter);
    ordersGrid->setObjectName(QStringLiteral("ordersGrid"));
    orderLinesGrid = new DataGrid(ordersSplitter);
    orderLinesGrid->setObjectName(QStringLiteral("orderLinesGrid"));
    ordersSplitter->addWidget(ordersGrid);
    ordersSplitter->addWidget(orderLinesGrid);
    // The two halves add up to 986, the width given to the window above; the supplier tab's 417
    // and 569 do the same.
    ordersSplitter->setSizes({513, 473});

    suppliersPage = new QWidget(pages);
    suppliersPage->setObjectName(QStringLiteral("suppliersPage"));
    auto* sheet2 = new QHBoxLayout(suppliersPage);
    sheet2->setContentsMargins(0, 0, 0, 0);
    suppliersSplitter = new QSplitter(Qt::Horizontal, suppliersPage);
    suppliersSplitter->setObjectName(QStringLiteral("suppliersSplitter"));
    sheet2->addWidget(suppliersSplitter);
    suppliersGrid = new DataGrid(suppliersSplitter);
    suppliersGrid->setObjectName(QStringLiteral("suppliersGrid"));
    supplierLinesPane = new QWidget(suppliersSplitter);
    supplierLinesPane->setObjectName(QStringLiteral("supplierLinesPane"));
    auto* linesColumn = new QVBoxLayout(supplierLinesPane);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(0);
    supplierLinesGrid = new DataGrid(supplierLinesPane);
    supplierLinesGrid->setObjectName(QStringLiteral("supplierLinesGrid"));
    // The current supplier's lines deleted after they went: the next run tells
    // them as cancellations ("İptal").
    cancellationsLabel = new QLabel(supplierLinesPane);
    cancellationsLabel->setObjectName(QStringLiteral("cancellationsLabel"));
    cancellationsLabel->setAccessibleName(QStringLiteral("Bildirilecek iptaller"));
    cancellationsLabel->setWordWrap(true);
    cancellationsLabel->setStyleSheet(QStringLiteral("QLabel { background: #fde2e2; color: black; padding: 4px; }"));
    cancellationsLabel->hide();
    linesColumn->addWidget(supplierLinesGrid, 1);
    linesColumn->addWidget(cancellationsLabel);
    suppliersSplitter->addWidget(suppliersGrid);
    suppliersSplitter->addWidget(supplierLinesPane);
    suppliersSplitter->setSizes({417, 569});

    historyPage = new DispatchHistoryView(pages);
    historyPage->setObjectName(QStringLiteral("historyPage"));

    pages->addTab(ordersPage, QStringLiteral("     Siparişler     "));
    pages->addTab(suppliersPage, QStringLiteral("Tedarikçi Gruplu"));
    pages->addTab(historyPage, DispatchHistoryView::caption());
    missingPage = new MissingBranchesView(pages);
    missingPage->setObjectName(QStringLiteral("missingPage"));
    pages->addTab(missingPage, MissingBranchesView::caption());
    // Starts on the supplier tab. The index follows the order of the addTab calls, so a tab
    // inserted before it would change which page opens.
    pages->setCurrentIndex(1);

    using Column = DataGrid::Column;
    ordersGrid->setRowSet(SipList);
    // TARIH and SAAT hold the same moment; one column formats its date and the other its time of
    // day.
    ordersGrid->setColumns({
        Column{QStringLiteral("SUBE"), QStringLiteral("Şube Adı"), 100},
        Column{QStringLiteral("TARIH"), QStringLiteral("Tarih"), 85, false, dateTextOf},
        Column{QStringLiteral("SAAT"), QStringLiteral("Saat"), 66, false, timeOfDayText},
        Column{QStringLiteral("NOTLAR"), QStringLiteral("Notlar")},
        Column{QStringLiteral("ISLENDI"), QStringLiteral("Tümü İletildi"), 70, true},
        Column{QStringLiteral("TEKRARSAYI"), QStringLiteral("Tekrar Sayısı"), 81},
        Column{QStringLiteral("SIPARISNO"), QStringLiteral("Sipariş No"), 77},
        Column{QStringLiteral("KAYDEDEN"), QStringLiteral("Kaydeden"), 89},
    });
    ordersGrid->setFooter(QStringLiteral("SUBE"), DataGrid::Summary::Count);

    orderLinesGrid->setRowSet(SipHar);
    // The last column takes the line's ID only as a key and shows what m_duplicates holds for it.
    // The map is looked up when the cell is formatted, so filling it later needs a repaint but no
    // new read of the lines.
    orderLinesGrid->setColumns({
        Column{QStringLiteral("URUNADI"), QStringLiteral("Ürün Adı"), 65},
        Column{QStringLiteral("MIKTAR"), QStringLiteral("Miktar")},
        Column{QStringLiteral("BIRIM"), QStringLiteral("Birim")},
        Column{QStringLiteral("TEDARIKCI"), QStringLiteral("Tedarikçi"), 59, false, supplierOrMissing},
        Column{QStringLiteral("YONTEM"), QStringLiteral("Yöntem")},
        Column{QStringLiteral("DURUM"), QStringLiteral("İetildi"), -1, true},
        // The branch's other orders of the day with the same product.
        Column{QStringLiteral("ID"), QStringLiteral("Aynı Gün Başka Siparişte"), -1, false,
               [this](const QVariant& id) { return m_duplicates.value(id.toLongLong()); }},
    });
    orderLinesGrid->setFooter(QStringLiteral("MIKTAR"), DataGrid::Summary::Sum);
    orderLinesGrid->setFooter(QStringLiteral("URUNADI"), DataGrid::Summary::Count);

    suppliersGrid->setRowSet(TedList);
    // The two counts come from supplierListSql and stay blank at zero, so a number appears just
    // where the next run has a change or a cancellation to tell.
    suppliersGrid->setColumns({
        Column{QStringLiteral("UNVAN"), QStringLiteral("Tedarikçi Ünvanı"), 100, false, supplierOrMissing},
        Column{QStringLiteral("YONTEM"), QStringLiteral("Yöntem")},
        Column{QStringLiteral("DEGISEN"), QStringLiteral("Değişen"), -1, false, countOrBlank},
        Column{QStringLiteral("IPTALEDILEN"), QStringLiteral("İptal"), -1, false, countOrBlank},
    });
    // The delegate gets the same row set as the grid, since it finds the warning row by the field
    // positions of that set.
    suppliersGrid->view()->setItemDelegate(new NoSupplierRows(TedList, suppliersGrid->view()));

    supplierLinesGrid->setRowSet(TedHar);
    // DEGISTI exists only because TedHar was made with changes switched on in the constructor;
    // without that the last column would have no field.
    supplierLinesGrid->setColumns({
        Column{QStringLiteral("SUBESI"), QStringLiteral("Şube"), 133},
        Column{QStringLiteral("DEPARTMAN"), QStringLiteral("Ürün Grubu"), 100},
        Column{QStringLiteral("URUNADI"), QStringLiteral("Ürün Adı"), 100},
        Column{QStringLiteral("MIKTAR"), QStringLiteral("Miktar")},
        Column{QStringLiteral("BIRIM"), QStringLiteral("Birim")},
        Column{QStringLiteral("SIPARISNO"), QStringLiteral("Sipariş No"), 100},
        Column{QStringLiteral("DURUM"), QStringLiteral("İletildi"), -1, true},
        Column{QStringLiteral("ILETIM_TARIHI"), QStringLiteral("Tedarikçiye İletildiği Tarih"), -1, false,
               dateTimeTextOf},
        Column{QStringLiteral("DEGISTI"), QStringLiteral("Değişiklik"), -1, false, changedMark},
    });

    // These grids share their width among their columns.
    for (DataGrid* grid : {orderLinesGrid, suppliersGrid, supplierLinesGrid})
        grid->setFitToWidth(true);

    orderMenu = new QMenu(this);
    orderMenu->setObjectName(QStringLiteral("orderMenu"));
    deleteOrderAction = orderMenu->addAction(QStringLiteral("Seçili Siparişi Sil"));
    deleteOrderAction->setObjectName(QStringLiteral("deleteOrderAction"));
    ordersGrid->setContextMenu(orderMenu);
    orderLineMenu = new QMenu(this);
    orderLineMenu->setObjectName(QStringLiteral("orderLineMenu"));
    changeQuantityAction = orderLineMenu->addAction(QStringLiteral("Miktar Değiştir"));
    changeQuantityAction->setObjectName(QStringLiteral("changeQuantityAction"));
    deleteLineAction = orderLineMenu->addAction(QStringLiteral("Ürünü Sil"));
    deleteLineAction->setObjectName(QStringLiteral("deleteLineAction"));
    orderLineMenu->addSeparator();
    orderLineHistoryAction = orderLineMenu->addAction(DispatchHistoryView::caption());
    orderLineHistoryAction->setObjectName(QStringLiteral("orderLineHistoryAction"));
    orderLinesGrid->setContextMenu(orderLineMenu);
    supplierMenu = new QMenu(this);
    supplierMenu->setObjectName(QStringLiteral("supplierMenu"));
    sendSupplierAction = supplierMenu->addAction(QStringLiteral("Siparişleri İlet"));
    sendSupplierAction->setObjectName(QStringLiteral("sendSupplierAction"));
    phonedAction = supplierMenu->addAction(QStringLiteral("Telefonla İletildi"));
    phonedAction->setObjectName(QStringLiteral("phonedAction"));
    suppliersGrid->setContextMenu(supplierMenu);
    supplierLineMenu = new QMenu(this);
    supplierLineMenu->setObjectName(QStringLiteral("supplierLineMenu"));
    supplierLineHistoryAction = supplierLineMenu->addAction(DispatchHistoryView::caption());
    supplierLineHistoryAction->setObjectName(QStringLiteral("supplierLineHistoryAction"));
    supplierLinesGrid->setContextMenu(supplierLineMenu);

    // One progress box serves both the batch and the single-supplier run, which cannot overlap
    // because of m_running.
    progressDialog = new RunProgressDialog(this);
    progressDialog->setObjectName(QStringLiteral("progressDialog"));

    // FormCreate blocks this signal for its own date change, so that its errors go to its caller
    // instead of ending in guarded here.
    connect(dayEdit, &QDateEdit::dateChanged, this, [this] { guarded(this, [this] { dayChanged(); }); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeClick(); });
    connect(sendNewButton, &QPushButton::clicked, this, [this] { sendNewClick(); });
    connect(deleteOrderAction, &QAction::triggered, this, [this] { deleteOrderClick(); });
    connect(changeQuantityAction, &QAction::triggered, this, [this] { changeQuantityClick(); });
    connect(deleteLineAction, &QAction::triggered, this, [this] { deleteLineClick(); });
    connect(sendSupplierAction, &QAction::triggered, this, [this] { sendSupplierClick(); });
    connect(phonedAction, &QAction::triggered, this, [this] { phonedClick(); });
    connect(phonedButton, &QPushButton::clicked, this, [this] { phonedClick(); });
    // The cancellations belong to the current supplier, so the label has to follow each move in
    // the list.
    connect(TedList, &db::RowSet::currentChanged, this, [this] { guarded(this, [this] { showCancellations(); }); });
    connect(orderLineHistoryAction, &QAction::triggered, this, [this] { orderLineHistoryClick(); });
    connect(supplierLineHistoryAction, &QAction::triggered, this, [this] { supplierLineHistoryClick(); });
    connect(historyPage, &DispatchHistoryView::resendRequested, this,
            [this](const QList<int>& supplierIds) { resendFailed(supplierIds); });
    // Catches up on what was marked stale while its tab was in the background. The two reads are
    // guarded separately, so a history that fails to load does not keep the other notes from being
    // read.
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        if (pages->currentWidget() == historyPage && m_historyStale)
            guarded(this, [this] { readHistory(); });
        guarded(this, [this] { readDayNotes(); });
    });
}

// To be called after anything that may add attempts to the record. The history is read at once if
// its tab is in front; otherwise the flag waits for the tab change, which spares the read when
// nobody looks.
void TSipGonder::historyChanged()
{
    m_historyStale = true;
    if (pages->currentWidget() == historyPage)
        readHistory();
}

void TSipGonder::readHistory()
{
    // Cleared before the read, so a read that throws is not repeated at each tab change but waits
    // for the next historyChanged.
    m_historyStale = false;
    // A database made before the record existed gets its tables here.
    if (!m_recordReady) {
        EnsureRecordTables(m_data);
        // Set only once the tables are there; if creating them throws, the next read tries again.
        m_recordReady = true;
    }
    // Taken once, so that the day handed to the view and the day of the attempts are the same.
    const QDate day = dayEdit->date();
    historyPage->setAttempts(day, ReadDayAttempts(m_data, day));
}

// Serves both line grids; the caller's query decides which line is meant and where the order
// number comes from.
void TSipGonder::showLineHistory(db::Query& rows)
{
    guarded(this, [&] {
        if (!rows.isActive() || rows.isEmpty())
            return;
        // SipHarSql does not select the order number, so for its lines it is taken from the
        // current order in SipList, while TedHarSql brings it with each line. The four texts are
        // filled in by one call, so a product name that happens to contain %4 is not itself
        // replaced.
        const QString caption = QStringLiteral("%1 %2 %3 (Sipariş No %4)")
                                    .arg(rows.text(QStringLiteral("URUNADI")),
                                         output::SupplierQuantityText(rows.number(QStringLiteral("MIKTAR"))),
                                         rows.text(QStringLiteral("BIRIM")),
                                         &rows == SipHar ? SipList->text(QStringLiteral("SIPARISNO"))
                                                         : rows.text(QStringLiteral("SIPARISNO")));
        LineHistoryDialog dialog(caption, ReadLineAttempts(m_data, rows.value(QStringLiteral("ID")).toLongLong()),
                                 this);
        Prompts::instance().execDialog(dialog);
    });
}

void TSipGonder::orderLineHistoryClick()
{
    showLineHistory(*SipHar);
}

void TSipGonder::supplierLineHistoryClick()
{
    showLineHistory(*TedHar);
}

// Loads today exactly once on either path. If the editor already stands on today, setting the date
// would emit no signal, so the load is called directly. Otherwise the signal is blocked and the
// load is called by hand, which lets an exception travel to the caller.
void TSipGonder::FormCreate()
{
    const QDate today = m_business.today();
    if (dayEdit->date() == today) {
        dayChanged();
    } else {
        // A failing date change must reach the caller's error box, not a second one.
        const QSignalBlocker block(dayEdit);
        dayEdit->setDate(today);
        dayChanged();
    }
}

// Builds one line of text for each run that holds suppliers of the shown day, and hides the label
// when there is none.
void TSipGonder::showOtherRuns()
{
    QList<ClaimHolder> runs;
    try {
        // If this throws, the list stays empty, so a notice from an earlier read disappears rather
        // than staying up unconfirmed.
        runs = OtherRuns(m_data, dayEdit->date());
    } catch (const db::DbError& e) {
        // Only a notice: the window goes on without it.
        qCWarning(lcDispatch, "Süren iletimler okunamadı: %s", qUtf8Printable(e.message()));
    }
    QStringList lines;
    for (const ClaimHolder& run : std::as_const(runs))
        lines << QStringLiteral("%1 (%2 tedarikçi). Bu tedarikçiler o iletim bitene kadar buradan gönderilmez.")
                     .arg(run.text())
                     .arg(run.suppliers);
    otherRunsLabel->setText(lines.join(QLatin1Char('\n')));
    otherRunsLabel->setVisible(!lines.isEmpty());
}

// The single path for loading a day. Each query gets its day before it is opened, the lines of a
// master follow its opening, and the views of the other tabs are only marked stale until
// readDayNotes or a tab change reads them.
void TSipGonder::dayChanged()
{
    const QDate day = dayEdit->date();
    showOtherRuns();
    SipList->close();
    SipList->setSql(SipListSql(m_data.dialect()));
    // Both ends of the half-open range are bound together: the start of this day and the start of
    // the next, so an order at 23:59 belongs to this day and one at midnight to the next.
    BindDay(*SipList, day);
    SipList->open(); // reads SipHar for its first order
    orderLinesGrid->fitToContent();
    // TedHar reads once, when TedList is read; its day is bound before.
    BindDay(*TedHar, day);
    TedList->close();
    BindDay(*TedList, day);
    // Cancellations are found by equality on DEGISIKLIK.GUN, not by a range, so the value must be
    // the day's start in the form of this dialect.
    TedList->setParam(QStringLiteral("DEGISIKLIKGUNU"), m_data.dialect().dayStart(day));
    // The read itself tells whether the database has the record's tables (no
    // catalogue read on the way): an older one is given them and read again.
    try {
        TedList->open();
    } catch (const db::DbError& e) {
        // Creating tables helps only if they may be missing. A lost connection or a busy database
        // is a different trouble, and once m_recordReady is set the tables are known to exist, so
        // the error goes on to the caller.
        if (e.isConnectionLost() || e.isBusy() || m_recordReady)
            throw;
        TedList->close();
        EnsureRecordTables(m_data);
        // Shared with readHistory, which then skips its own check of the tables.
        m_recordReady = true;
        // A second failure is not caught and reaches the caller.
        TedList->open();
    }
    supplierLinesGrid->fitToContent();
    showCancellations();
    historyChanged();
    m_missingStale = m_duplicatesStale = true;
    // Emptied at once, because the new notes are read only when the orders tab is in front; until
    // then no remark of the previous day may be looked up.
    m_duplicates.clear();
    readDayNotes();
}

// Reads at most one of the two notes, the one whose tab is in front, and only if it is stale. With
// the supplier or history tab in front it does nothing and the flags stay set for the next tab
// change.
void TSipGonder::readDayNotes()
{
    const QDate day = dayEdit->date();
    if (pages->currentWidget() == missingPage && m_missingStale) {
        m_missingStale = false;
        missingPage->setBranches(day, ReadMissingBranches(m_data, day));
    }
    if (pages->currentWidget() == ordersPage && m_duplicatesStale) {
        m_duplicatesStale = false;
        m_duplicates = ReadDayDuplicates(m_data, day);
        // The remarks come from a map and not from the rows, so no row change tells the grid to
        // redraw; without this the old text would stay until the next repaint.
        orderLinesGrid->view()->viewport()->update();
    }
}

// Rebuilds the label under the supplier's lines from scratch, so it ends up hidden when the
// current supplier has no cancellation or the list is empty.
void TSipGonder::showCancellations()
{
    QStringList lines;
    // The count already read with the list decides whether the notices are fetched, which saves a
    // database read at each move to a supplier without cancellations.
    if (TedList->isActive() && !TedList->isEmpty() && TedList->value(QStringLiteral("IPTALEDILEN")).toInt() > 0) {
        const int supplierId = TedList->integer(QStringLiteral("TED_ID"));
        // Each line names the quantity before the deletion. A branch Merkez with 5 kg of Domates
        // gives "İptal: Merkez, Domates 5 kg"; without a unit the blank left at the end is
        // trimmed.
        for (const CarriedLine& c : ReadDayNotices(m_data, dayEdit->date()).cancellations.value(supplierId))
            lines << QStringLiteral("İptal: %1, %2 %3 %4")
                         .arg(c.branch, c.product, output::SupplierQuantityText(c.before), c.unit)
                         .trimmed();
    }
    // The heading is added only to a non-empty list, because the visibility below is judged by
    // that same list.
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("Gönderildikten sonra silinen satırlar; sonraki iletimde tedarikçiye iptal olarak "
                                     "bildirilecek:"));
    cancellationsLabel->setText(lines.join(QLatin1Char('\n')));
    cancellationsLabel->setVisible(!lines.isEmpty());
}

// Marks the supplier's unsent lines as told by telephone, in three steps: count them, ask with
// that count, then mark. A refusal can come at the count as well as at the marking, since the
// state may change while the question is open.
void TSipGonder::phonedClick()
{
    if (m_running)
        return;
    guarded(this, [this] {
        if (!TedList->isActive() || TedList->isEmpty())
            return;
        const Supplier supplier = Supplier::fromCurrentRow(*TedList);
        // The row with ID -1 gathers lines of products that have no supplier, so there is nobody
        // who could have been phoned.
        if (supplier.id == noSupplierId) {
            Prompts::instance().message(this, noSupplierAdvice(), titles::warning, PromptIcon::Warning,
                                        PromptButton::Ok);
            return;
        }
        const QDate day = dayEdit->date();
        const PhonedMark count = CountPhonedLines(m_data, day, supplier);
        if (!count.refused.isEmpty()) {
            Prompts::instance().warning(this, count.refused, titles::warning);
            return;
        }
        // Stops before the question, so the user is not asked to confirm the marking of zero
        // lines.
        if (count.lines == 0) {
            Prompts::instance().information(
                this,
                QStringLiteral("%1 için iletilecek satır yok; işaretlenecek bir şey kalmadı.").arg(supplier.unvan),
                titles::info);
            return;
        }
        if (!Prompts::instance().confirm(this,
                                         QStringLiteral("%1 tedarikçisinin %2 satırı telefonla iletildi olarak "
                                                        "işaretlenecek; hiçbir ileti gönderilmeyecek. "
                                                        "Onaylıyor musunuz?")
                                             .arg(supplier.unvan)
                                             .arg(count.lines)))
            return;
        // Returns a count of its own, and the closing message uses that one rather than the number
        // from the question, as lines may have been added or sent in between.
        const PhonedMark mark = MarkPhoned(m_data, day, supplier, m_user);
        // Done before the refusal is looked at, so the grid shows the present state in either
        // case; the supplier stays selected.
        reopenSuppliers(supplier.id);
        historyChanged();
        if (!mark.refused.isEmpty()) {
            Prompts::instance().warning(this, mark.refused, titles::warning);
            return;
        }
        Prompts::instance().information(
            this, QStringLiteral("%1 satır telefonla iletildi olarak işaretlendi.").arg(mark.lines), titles::info);
    });
}

void TSipGonder::closeClick()
{
    Kapat();
}

// Shared by the deletion of an order and of a line: two questions, the removal by ID, then a fresh
// read. An exception from remove ends in guarded, so neither the read nor the message of
// completion follows.
void TSipGonder::deleteCurrent(db::Query& rows, const QString& question,
                               const std::function<void(qlonglong id)>& remove)
{
    guarded(this, [&] {
        if (!rows.isActive() || rows.isEmpty())
            return;
        if (!askYesNo(this, question, deleteTitle, PromptIcon::Question))
            return;
        if (!askYesNo(this, irreversible, titles::warning, PromptIcon::Warning))
            return;
        // The ID is taken from the row current after both questions, and it is all that remove
        // gets, so the row itself is not edited.
        remove(rows.value(QStringLiteral("ID")).toLongLong());
        // After an order is gone its list is read again and brings the lines along. After a line
        // is gone only the lines are read, so the selected order stays where it was.
        if (&rows == SipList) {
            SipList->close();
            SipList->open(); // SipHar follows
        } else {
            SipHar->close();
            SipHar->open();
        }
        // What is left of the day may no longer be ordered twice, or a branch may have no order now.
        m_missingStale = m_duplicatesStale = true;
        // These menus sit on the orders tab, so the duplicates are read at once, while the missing
        // branches wait for their own tab.
        readDayNotes();
        Prompts::instance().information(this, done, titles::info);
    });
}

void TSipGonder::deleteOrderClick()
{
    deleteCurrent(*SipList, QStringLiteral("Seçili sipariş ve tüm satırları silinecektir. Onaylıyor musunuz?"),
                  [this](qlonglong id) { orders::DeleteOrder(m_data, id); });
}

void TSipGonder::deleteLineClick()
{
    deleteCurrent(*SipHar, QStringLiteral("Seçili ürün satırı silinecektir. Onaylıyor musunuz?"),
                  [this](qlonglong id) { orders::DeleteOrderLine(m_data, id); });
}

// Writes a new quantity into the current order line through the query's own edit and post. Leaving
// the quantity box without a value changes nothing.
void TSipGonder::changeQuantityClick()
{
    guarded(this, [this] {
        if (!SipHar->isActive() || SipHar->isEmpty())
            return;
        const std::optional<double> quantity = AskQuantity(this, SipHar->number(QStringLiteral("MIKTAR")), false);
        if (!quantity)
            return;
        SipHar->edit();
        SipHar->setValue(QStringLiteral("MIKTAR"), *quantity);
        try {
            SipHar->post();
        } catch (...) {
            // Takes the row out of edit mode, so that the grid does not go on showing a quantity
            // the database did not accept; the error then goes on to guarded.
            SipHar->cancel();
            throw;
        }
    });
}

// Locks what would disturb a run: starting another, marking or changing lines, and switching the
// day, which the refresh after the run reads again from the editor. The handlers that start runs
// also test m_running, because they can be reached from code as well as from a button.
void TSipGonder::setRunning(bool running)
{
    m_running = running;
    sendNewButton->setEnabled(!running);
    sendSupplierAction->setEnabled(!running);
    phonedAction->setEnabled(!running);
    phonedButton->setEnabled(!running);
    historyPage->setEnabled(!running);
    deleteOrderAction->setEnabled(!running);
    changeQuantityAction->setEnabled(!running);
    deleteLineAction->setEnabled(!running);
    dayEdit->setEnabled(!running);
}

// Runs body with a DispatchRun on another thread and returns when it has ended. A failure is
// handed back instead of thrown, so the caller can first hide the progress box and refresh the
// lists; a null pointer means success. The count of e-mails without mail settings is filled in
// either way. The body executes off the window's thread, so it must touch no widget.
std::exception_ptr TSipGonder::runOffThread(const std::function<void(DispatchRun&)>& body, int* mailSettingsMissing)
{
    // The widgets are read here, on the window's thread; the run gets copies of the values.
    const QDate day = dayEdit->date();
    const QString dayText = dayEdit->text();
    RunSettings settings = m_runSettings();
    // The accounts as they are now, copied for the run's thread.
    settings.business = m_business.refresh();
    const ConnectionFactory factory = m_openConnection;

    // Progress reaches the dialog through this window's event queue.
    std::atomic<int> missing{0};
    // The observer is called from the run's thread. Each progress callback copies its argument and
    // queues the update, so the dialog is touched only by the thread that owns it.
    RunObserver observer;
    // Replaces the range of 0 to 0 set by the caller with the real number of steps: with 12
    // announced, the bar runs from 0 to 12.
    observer.started = [this](int count) {
        QMetaObject::invokeMethod(
            this,
            [this, count] {
                progressDialog->setRange(0, count);
                progressDialog->setPosition(0);
            },
            Qt::QueuedConnection);
    };
    observer.supplier = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { progressDialog->setText(text); }, Qt::QueuedConnection);
    };
    observer.advanced = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { progressDialog->setPosition(position); }, Qt::QueuedConnection);
    };
    // Told when the run has ended: the run asks nothing of the user meanwhile.
    observer.mailSettingsMissing = [&missing] { ++missing; };

    std::exception_ptr error;
    try {
        // The progress box is the modal wait; the cursor stays as it is.
        BackgroundTask task(nullptr, BackgroundTask::Cursor::Unchanged);
        task.runOnOwnConnection(factory, [&](const db::Connection& connection) {
            // Built inside the task, since the connection belongs to that thread and lives only
            // for this call.
            DispatchRun run(connection, day, dayText, settings);
            run.setObserver(observer);
            body(run);
        });
    } catch (...) {
        // Kept together with its type, so that rethrowing it on the window's thread gives the
        // caller the same exception.
        error = std::current_exception();
    }
    // Let the last progress updates land before the dialog goes.
    QCoreApplication::sendPostedEvents(this);
    *mailSettingsMissing = missing;
    return error;
}

// Reads the supplier list again and returns to the given supplier. Zero means that no row is to be
// found again; it is free for this because the row without a supplier has the ID -1.
void TSipGonder::reopenSuppliers(int keepSupplierId)
{
    // One read of TedHar, for the supplier current at the end.
    TedList->disableControls();
    try {
        TedList->close();
        TedList->open();
        if (keepSupplierId != 0)
            TedList->locate(QStringLiteral("TED_ID"), keepSupplierId);
    } catch (...) {
        // Each disableControls needs its enableControls, also when the read throws; otherwise the
        // grid would stay frozen.
        TedList->enableControls();
        throw;
    }
    TedList->enableControls();
}

void TSipGonder::showMessage(const RunMessage& message)
{
    // Also the icon for any kind that is neither a warning nor an error.
    PromptIcon icon = PromptIcon::Information;
    if (message.kind == RunMessage::Kind::Warning)
        icon = PromptIcon::Warning;
    else if (message.kind == RunMessage::Kind::Error)
        icon = PromptIcon::Error;
    Prompts::instance().message(this, message.text, message.title, icon,
                                message.yesNo ? PromptButton::Yes | PromptButton::No : PromptButton::Ok);
}

namespace {
// The box of missing mail settings, once per e-mail that found no server.
void showMailSettingsMissing(int times)
{
    for (int i = 0; i < times; ++i)
        Prompts::instance().plain(nullptr, SupplierMail::settingsMissingText());
}
} // namespace

// Default options name no supplier, which means a run without restriction to certain ones.
void TSipGonder::sendNewClick()
{
    runBatch(RunOptions());
}

void TSipGonder::resendFailed(const QList<int>& supplierIds)
{
    // An empty list must stop here: passed on, it would mean no restriction, and a click meant for
    // failed suppliers would start a run for the whole day.
    if (supplierIds.isEmpty())
        return;
    RunOptions options;
    options.suppliers = supplierIds;
    options.resend = true;
    runBatch(options);
}

// Sends for the suppliers named in the request, or without restriction if none is named. In order:
// lock the window, run off the thread, unlock, refresh, show the boxes, and only then offer the
// summary.
void TSipGonder::runBatch(const RunOptions& request)
{
    const QList<int>& only = request.suppliers;
    if (m_running)
        return;
    setRunning(true);
    // Stays empty if anything in the guarded part throws, and then no summary is shown.
    std::optional<RunSummary> finished;
    guarded(this, [&] {
        // Undoes the lock in its destructor, so the grids come back and the buttons are enabled
        // even if an exception leaves the block.
        struct Resume {
            TSipGonder* w;
            ~Resume()
            {
                w->TedList->enableControls();
                w->TedHar->enableControls();
                w->progressDialog->hide();
                w->setRunning(false);
            }
        };
        TedList->disableControls();
        TedHar->disableControls();
        std::exception_ptr error;
        RunSummary summary;
        int mailSettingsMissing = 0;
        {
            // Its block ends before the refresh and the message boxes, so the progress box is gone
            // and the controls work by the time the user is asked to read anything.
            Resume resume{this};
            progressDialog->setText(QString());
            // Until the run has planned its work the number of steps is unknown; observer.started
            // sets the real range.
            progressDialog->setRange(0, 0);
            progressDialog->setPosition(0);
            progressDialog->show();
            RunOptions options;
            options.suppliers = only;
            options.retry = request.retry;
            options.user = m_user;
            error = runOffThread([&](DispatchRun& run) { summary = run.Batch(options); }, &mailSettingsMissing);
        }
        // No supplier is kept here, as a batch concerns many of them.
        if (TedList->isActive())
            reopenSuppliers(0);
        historyChanged();
        showOtherRuns();
        showMailSettingsMissing(mailSettingsMissing);
        // Rethrown only after the refresh, because a run that broke off may already have marked
        // lines, and the window should show them.
        if (error)
            std::rethrow_exception(error);
        // A run limited to named suppliers is reported as a repetition, whichever button asked for
        // it.
        if (!only.isEmpty())
            summary.kind = RunSummary::Kind::Resend;
        QList<SupplierFailure> failures;
        const QStringList notNotified = NotNotifiedOf(summary, &failures);
        for (const RunMessage& message : BatchMessages(notNotified, failures))
            showMessage(message);
        finished = summary;
    });
    // Emitted after a failed run as well, so a listener cannot take it as a sign of success.
    Q_EMIT runFinished();
    // Stands outside guarded and after the unlock on purpose: the summary can start another run,
    // and runBatch returns at once while m_running is set.
    if (finished)
        showSummary(*finished);
}

// True as soon as there is one thing to tell. A day without suppliers to send to but with three
// lines lacking a supplier still gets its summary.
bool TSipGonder::worthASummary(const RunSummary& summary)
{
    return !summary.suppliers.isEmpty() || summary.linesWithoutSupplier > 0 || summary.journalLinesApplied > 0
        || !summary.recordProblem.isEmpty();
}

// Shows the result and carries out the button chosen in it. A repetition goes through runBatch and
// ends in a summary of its own, so the rounds continue until the user closes one without choosing
// to send again.
void TSipGonder::showSummary(const RunSummary& summary, const std::optional<RunMessage>& outcome)
{
    // An empty day keeps its single box ("Gönderim tamamlandı.").
    if (!worthASummary(summary))
        return;
    RunSummaryDialog dialog(summary, this);
    // Only the single-supplier run passes an outcome; a batch has shown its boxes before.
    if (outcome)
        dialog.showOutcome(*outcome);
    switch (Prompts::instance().execDialog(dialog)) {
    case RunSummaryDialog::Resend: {
        // Only what failed: a supplier told by one channel gets that other channel alone.
        RunOptions again = RunOptions::resendFailed(summary);
        again.suppliers = dialog.failedSupplierIds();
        runBatch(again);
        break;
    }
    case RunSummaryDialog::ResendUnknown:
    case RunSummaryDialog::CountAsSent: {
        const SupplierOutcome decided = dialog.decided();
        // Two buttons share this branch, and the dialog's result tells which one closed it.
        const bool resend = dialog.result() == RunSummaryDialog::ResendUnknown;
        decideUnknown(decided, resend ? UnknownDecision::Resend : UnknownDecision::CountAsSent);
        break;
    }
    default:
        break;
    }
}

// Settles messages of which nobody knows whether they arrived. The user decides for the supplier
// as a whole, and the decision is recorded for each such attempt, for example once for the SMS and
// once for the e-mail.
void TSipGonder::decideUnknown(const SupplierOutcome& supplier, UnknownDecision decision)
{
    if (supplier.unknown.isEmpty())
        return;
    const bool resend = decision == UnknownDecision::Resend;
    // Each text names the risk of its choice: sending again may deliver the order twice, while
    // counting it as sent means it will not go out again.
    const QString question = resend
        ? QStringLiteral("%1 için sonucu bilinmeyen iletinin satırları yeniden gönderilecek. Tedarikçi önceki "
                         "iletiyi aldıysa siparişi iki kez almış olur. Onaylıyor musunuz?")
        : QStringLiteral("%1 için sonucu bilinmeyen iletinin satırları gönderildi olarak işaretlenecek ve "
                         "yeniden gönderilmeyecek. Tedarikçi iletiyi aldıysa onaylayınız. Onaylıyor musunuz?");
    if (!Prompts::instance().confirm(this, question.arg(supplier.title)))
        return;
    int marked = 0;
    // The result is needed here: after a failure neither the new run nor the message of success
    // may follow.
    const bool ok = guarded(this, [&] {
        for (const ChannelAttempt& a : supplier.unknown)
            marked += ResolveUnknown(m_data, a.recordId, decision, m_user);
    });
    if (!ok)
        return;
    // The decision must be recorded before this run, since a supplier with an unknown outcome is
    // held back. runBatch does its own refresh, hence the early return.
    if (resend) {
        RunOptions again;
        again.suppliers = {supplier.supplierId};
        runBatch(again);
        return;
    }
    // Guarded apart from the marking: the decision is stored by now, so an error in the refresh
    // gets its own box and the number of marked lines is still reported.
    guarded(this, [&] {
        if (TedList->isActive())
            reopenSuppliers(supplier.supplierId);
        historyChanged();
    });
    Prompts::instance().information(this, QStringLiteral("%1 satır gönderildi olarak işaretlendi.").arg(marked),
                                    titles::info);
}

// Sends to the current supplier only, with the same lock and the same off-thread run as runBatch.
// Its outcome is placed at the head of the summary instead of in a box of its own.
void TSipGonder::sendSupplierClick()
{
    if (m_running)
        return;
    if (!TedList->isActive() || TedList->isEmpty())
        return;
    const Supplier supplier = Supplier::fromCurrentRow(*TedList);
    if (supplier.id == noSupplierId) {
        Prompts::instance().message(this, noSupplierAdvice(), titles::warning, PromptIcon::Warning, PromptButton::Ok);
        return;
    }
    const QStringList methods{codes::methodSms, codes::methodMail, codes::methodBoth};
    // Any other method has no channel a message could leave by, so the click does nothing.
    if (!methods.contains(supplier.yontem))
        return;
    setRunning(true);
    std::optional<RunSummary> finished;
    std::optional<RunMessage> outcome;
    guarded(this, [&] {
        RunSummary summary;
        std::exception_ptr error;
        int mailSettingsMissing = 0;
        {
            // Unlike in runBatch there are no grid controls to switch back on, because none were
            // switched off.
            struct Resume {
                TSipGonder* w;
                ~Resume()
                {
                    w->progressDialog->hide();
                    w->setRunning(false);
                }
            } resume{this};
            // Not a batch, but the window waits all the same and nothing else may start.
            progressDialog->setText(QString());
            progressDialog->setRange(0, 0);
            progressDialog->setPosition(0);
            progressDialog->show();
            RunOptions options;
            options.user = m_user;
            // Goes with ThrowIfSmsCallFailed below, which turns the failed gateway call into the
            // error shown at the head of the summary.
            options.stopAfterSmsCallError = true;
            error =
                runOffThread([&](DispatchRun& run) { summary = run.Single(supplier, options); }, &mailSettingsMissing);
        }
        // Lines marked before an error are shown marked too.
        reopenSuppliers(supplier.id);
        historyChanged();
        // Leaves finished empty, so a run that broke off shows guarded's box and no summary.
        if (error)
            std::rethrow_exception(error);
        summary.kind = RunSummary::Kind::Single;
        // Set before the early return below, so a supplier that was held back still gets a
        // summary, only without a heading outcome.
        finished = summary;
        // Held back (an earlier message's outcome unknown, or another run has
        // the supplier): the summary says why and what to do.
        if (summary.anyUnknown() || summary.anyClaimed())
            return;
        // One window: what the run's box said (a gateway call that failed
        // ends the run with its error) heads the summary instead of a box before it.
        try {
            // Throws if the run recorded a failed gateway call, and the catch below turns that
            // into the heading; other exceptions pass on to guarded.
            ThrowIfSmsCallFailed(summary);
            outcome = SingleOutcomeMessage(SingleOutcomeOf(summary, supplier.yontem));
            // Joined to the heading as its cause, where a batch shows a separate box for each such
            // e-mail.
            if (outcome && mailSettingsMissing > 0)
                outcome->text = withCause(outcome->text, SupplierMail::settingsMissingText());
        } catch (const sms::SmsError&) {
            // The description is taken from the exception being handled, so it has to be built
            // inside this catch block.
            outcome = RunMessage{describeCurrentException(), applicationTitle(), RunMessage::Kind::Error};
        }
    });
    Q_EMIT runFinished();
    if (finished)
        showSummary(*finished, outcome);
}

} // namespace vt::dispatch
