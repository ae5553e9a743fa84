#include "orders/FSipSec.h"

#include "db/DateText.h"
#include "db/DbError.h"
#include "db/OdbcColumns.h"
#include "db/Query.h"
#include "masterdata/PickerBar.h"
#include "orders/FSipDetay.h"
#include "orders/OrderRights.h"
#include "schema/Codes.h"
#include "schema/SqlDialect.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vt::orders {

namespace {

QPushButton* barButton(QWidget* bar, const QString& name, const QString& caption, const QString& picture)
{
    auto* button = new QPushButton(vt::icon(picture), caption, bar);
    button->setObjectName(name);
    button->setFixedSize(100, 35);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The picker's order list. Its statement stays open after the first batch and
// the grid's model reads further batches from it as the user scrolls, so the
// first rows show without reading (and building) every order first.
//
// An open statement holds the embedded file's read lock (other workstations
// could not save) and keeps a server connection busy, so the statement is put
// aside when the list stands still for a moment and before any other statement
// of the picker; the next batch runs it again and goes on after the last order
// read (found by its ID).
class OrderRows final : public db::Query, public db::RowBatches {
public:
    OrderRows(const db::Connection& connection, QWidget* owner) : db::Query(connection, owner), m_owner(owner)
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(1500);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] { pause(); });
    }
    ~OrderRows() override { pause(); }

    // Runs the statement and reads its first `rows` rows.
    void openFirstRows(int rows);
    // Ends the statement for now; the rows read so far stay, the rest can follow.
    void pause()
    {
        m_idle.stop();
        m_cursor.reset();
        m_odbc.reset();
    }
    // No more rows: the list stays as read.
    void finish()
    {
        pause();
        m_more = false;
    }

    bool hasMoreRows() const override { return m_more; }
    void readMoreRows(int rows) override;
    void needRow(int row) override;
    // From now on every row stays whole (a sort compares them all).
    void keepAllRows() { m_keepAll = true; }

private:
    void execute();
    void resume();
    QVector<Row> readRows(int rows);
    db::DbError error() const;

    QVariant compact(int column, QVariant value);
    void keepWhole(int page);
    void readPageAgain(int page);
    bool isWhole(int page) { return !rowData(page * pageRows).isEmpty(); }

    // Only the pages last shown (and the current order's) are kept whole while
    // the user scrolls; the others keep their orders' IDs and are read again by
    // them when shown, so that the memory of a long list stays bounded.
    static constexpr int pageRows = db::RowSetModel::batchRows;
    static constexpr int wholePages = 8;
    QVector<qint64> m_ids; // each row's order ID
    QList<int> m_whole; // pages kept whole, the one used last at the end
    bool m_keepAll = false;

    QWidget* m_owner;
    // Rows are kept small, since a long history may be scrolled to its end: a
    // text that repeats from order to order (branch, saved by, note) shares one
    // copy, and the date is held as a date-time instead of its text.
    QHash<QString, QString> m_shared;
    QSet<int> m_sharedColumns;
    int m_dateColumn = -1;
    std::unique_ptr<QSqlQuery> m_cursor;
    std::unique_ptr<db::OdbcColumns> m_odbc;
    QTimer m_idle;
    int m_width = 0;
    bool m_more = false;
};

db::DbError OrderRows::error() const
{
    const QSqlError e = m_cursor->lastError();
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return connection().failure(e, text.trimmed());
}

void OrderRows::execute()
{
    // A lost connection is opened again first; the rows after the first ones
    // are read as the list is scrolled, outside this bound.
    const db::Connection::Statement statement(connection());
    m_cursor = std::make_unique<QSqlQuery>(connection().database());
    m_cursor->setForwardOnly(true);
    if (!m_cursor->prepare(sql())) {
        const db::DbError failure = error();
        finish();
        throw failure;
    }
    for (const QString& name : paramNames())
        m_cursor->bindValue(QLatin1Char(':') + name, connection().dialect().bind(param(name)));
    if (!m_cursor->exec()) {
        const db::DbError failure = error();
        finish();
        throw failure;
    }
    m_odbc = std::make_unique<db::OdbcColumns>(*m_cursor, m_cursor->record());
}

void OrderRows::openFirstRows(int rows)
{
    close();
    finish();
    m_more = true;
    execute();
    const QStringList fields = fieldNamesOf(m_cursor->record());
    m_width = int(fields.size());
    setFields(fields);
    // Field names by fieldIndex(): PostgreSQL gives them in lower case.
    m_shared.clear();
    m_sharedColumns.clear();
    for (const char* name : {"SUBE", "KAYDEDEN", "NOTLAR"}) {
        const int column = fieldIndex(QLatin1String(name));
        if (column >= 0)
            m_sharedColumns.insert(column);
    }
    m_dateColumn = fieldIndex(QStringLiteral("TARIH"));
    QVector<Row> first = readRows(rows);
    const int id = fieldIndex(QStringLiteral("ID"));
    m_ids.clear();
    for (const Row& row : first)
        m_ids.append(id >= 0 ? row.value(id).toLongLong() : 0);
    m_whole = {0};
    m_keepAll = false;
    setRows(std::move(first));
}

void OrderRows::resume()
{
    execute();
    const int read = recordCount();
    if (read == 0)
        return;
    // Goes on after the last order read; orders saved meanwhile above it are
    // not shown twice. When that order is gone, by position instead.
    const int id = fieldIndex(QStringLiteral("ID"));
    const qint64 last = m_ids.value(read - 1);
    for (int skipped = 0; id >= 0 && m_cursor->next(); ++skipped) {
        if (m_cursor->value(id).toLongLong() == last)
            return;
    }
    execute();
    for (int skipped = 0; skipped < read; ++skipped) {
        if (!m_cursor->next()) {
            finish();
            return;
        }
    }
}

QVector<db::RowSet::Row> OrderRows::readRows(int rows)
{
    QVector<Row> out;
    if (!m_more)
        return out;
    if (!m_cursor)
        resume();
    out.reserve(rows);
    while (m_cursor && out.size() < rows) {
        if (!m_cursor->next()) {
            if (m_cursor->lastError().isValid()) {
                const db::DbError failure = error();
                finish();
                throw failure;
            }
            finish();
            break;
        }
        Row row(m_width);
        for (int i = 0; i < m_width; ++i)
            row[i] = compact(i, m_odbc->any() ? m_odbc->value(*m_cursor, i) : m_cursor->value(i));
        out.append(std::move(row));
    }
    if (m_cursor)
        m_idle.start();
    return out;
}

QVariant OrderRows::compact(int column, QVariant value)
{
    if (value.isNull())
        return value;
    if (column == m_dateColumn && value.typeId() == QMetaType::QString) {
        const QDateTime at = SqlDialect::readDateTime(value);
        return at.isValid() ? QVariant(at) : value;
    }
    if (!m_sharedColumns.contains(column) || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const auto known = m_shared.constFind(text);
    if (known != m_shared.cend())
        return *known;
    // Notes may all differ; the table of shared texts stays small all the same.
    constexpr int sharedTexts = 4096;
    if (m_shared.size() < sharedTexts)
        m_shared.insert(text, text);
    return value;
}

void OrderRows::readMoreRows(int rows)
{
    // Called from the view while it scrolls: a failure is shown here, not thrown at Qt.
    guarded(m_owner, [&] {
        QVector<Row> batch = readRows(rows);
        if (batch.isEmpty())
            return;
        const int current = currentRow();
        const int before = recordCount();
        const int id = fieldIndex(QStringLiteral("ID"));
        disableControls();
        for (Row& row : batch) {
            m_ids.append(id >= 0 ? row.value(id).toLongLong() : 0);
            append();
            currentRowData() = std::move(row);
            post();
        }
        setCurrentRow(current);
        for (int page = before / pageRows; page <= (recordCount() - 1) / pageRows; ++page)
            keepWhole(page);
        enableControls();
    });
}

void OrderRows::needRow(int row)
{
    if (row < 0 || row >= recordCount() || row >= m_ids.size())
        return;
    const int page = row / pageRows;
    if (!isWhole(page)) {
        // Called while the view paints: a failure is shown here, not thrown at Qt.
        if (!guarded(m_owner, [&] { readPageAgain(page); }))
            return;
    }
    keepWhole(page);
}

void OrderRows::keepWhole(int page)
{
    if (!m_whole.isEmpty() && m_whole.last() == page)
        return;
    m_whole.removeOne(page);
    m_whole.append(page);
    if (m_keepAll)
        return;
    const int currentPage = currentRow() < 0 ? -1 : currentRow() / pageRows;
    for (int i = 0; m_whole.size() > wholePages && i < m_whole.size();) {
        const int aside = m_whole.at(i);
        if (aside == currentPage || aside == page) {
            ++i;
            continue;
        }
        m_whole.removeAt(i);
        const int end = std::min(recordCount(), (aside + 1) * pageRows);
        for (int r = aside * pageRows; r < end; ++r)
            rowData(r) = Row();
    }
}

void OrderRows::readPageAgain(int page)
{
    // The list's own statement steps aside, as before any other statement.
    pause();
    const int first = page * pageRows;
    const int end = std::min(recordCount(), first + pageRows);
    db::Query again(connection(), OrderRowsByIdStatement(end - first));
    for (int r = first; r < end; ++r)
        again.setParam(QStringLiteral("I%1").arg(r - first), m_ids.at(r));
    again.open();
    QHash<qint64, int> byId;
    const int againId = again.fieldIndex(QStringLiteral("ID"));
    for (int k = 0; k < again.recordCount(); ++k)
        byId.insert(again.valueAt(k, againId).toLongLong(), k);
    QVector<int> columns(m_width);
    for (int i = 0; i < m_width; ++i)
        columns[i] = again.fieldIndex(fieldName(i));
    const int id = fieldIndex(QStringLiteral("ID"));
    for (int r = first; r < end; ++r) {
        Row row(m_width);
        const auto found = byId.constFind(m_ids.at(r));
        if (found != byId.cend()) {
            for (int i = 0; i < m_width; ++i)
                row[i] = compact(i, again.valueAt(*found, columns[i]));
        } else if (id >= 0) {
            row[id] = m_ids.at(r); // deleted meanwhile: shown empty
        }
        rowData(r) = std::move(row);
    }
}

TSipSec::TSipSec(const db::Connection& data, const vt::CurrentLogin& login, QWidget* parent)
    : QDialog(parent), m_data(data), m_login(login)
{
    setObjectName(QStringLiteral("SipSec"));
    setWindowTitle(QStringLiteral("Sipariş Seçimi"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(807, 526);
    setModal(true);

    SipQ = new OrderRows(data, this);
    SipQ->setObjectName(QStringLiteral("SipQ"));
    SSorgu = new db::Query(data, this);
    SSorgu->setObjectName(QStringLiteral("SSorgu"));

    buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    buttonBar->setFixedHeight(41);
    detailsButton =
        barButton(buttonBar, QStringLiteral("detailsButton"), QStringLiteral("Detaylar"), QStringLiteral("details"));
    repeatButton =
        barButton(buttonBar, QStringLiteral("repeatButton"), QStringLiteral("Tekrarla"), QStringLiteral("repeat"));
    chooseButton = barButton(buttonBar, QStringLiteral("chooseButton"), QStringLiteral("Seç"), QStringLiteral("ok"));
    cancelButton =
        barButton(buttonBar, QStringLiteral("cancelButton"), QStringLiteral("Vazgeç"), QStringLiteral("cancel"));
    auto* bar = new QHBoxLayout(buttonBar);
    bar->setContentsMargins(3, 3, 3, 3);
    bar->addWidget(detailsButton);
    bar->addWidget(repeatButton);
    bar->addStretch(1);
    bar->addWidget(chooseButton);
    bar->addWidget(cancelButton);

    DataGrid::Column date = masterdata::gridColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 100);
    date.format = [](const QVariant& v) { return dateTextOf(v); };
    DataGrid::Column notes = masterdata::gridColumn(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), 100);
    notes.format = [](const QVariant& v) { return v.toString().simplified(); };
    DataGrid::Column sent = masterdata::gridColumn(QStringLiteral("ISLENDI"), QStringLiteral("Tamamı Bildirildi"), 100);
    sent.check = true;

    ordersGrid = new DataGrid(this);
    ordersGrid->setObjectName(QStringLiteral("ordersGrid"));
    ordersGrid->setRowSet(SipQ);
    ordersGrid->setColumns({
        masterdata::gridColumn(QStringLiteral("SUBE"), QStringLiteral("Şube"), 139),
        date,
        masterdata::gridColumn(QStringLiteral("SIPARISNO"), QStringLiteral("Sipariş No"), 155),
        notes,
        masterdata::gridColumn(QStringLiteral("TEKRARSAYI"), QStringLiteral("Tekrar Sayısı"), 100),
        sent,
        masterdata::gridColumn(QStringLiteral("KAYDEDEN"), QStringLiteral("Son İşlem Yapan"), 100),
    });
    setFooter();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonBar);
    layout->addWidget(ordersGrid, 1);

    connect(chooseButton, &QPushButton::clicked, this, [this] { chooseClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(detailsButton, &QPushButton::clicked, this, [this] { detailsClick(); });
    connect(repeatButton, &QPushButton::clicked, this, [this] { repeatClick(); });
    // A header click sorts the whole list, not the batches read so far.
    connect(ordersGrid->view()->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this] { readAllOrders(); });
    connect(ordersGrid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == SipQ->fieldIndex(QStringLiteral("NOTLAR")))
            ShowNotes(ordersGrid->sourceRow(index.row()));
    });

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSipSec::FormCreate()
{
    m_repeat = false;
    bool all = m_login.Role == codes::RoleAdministrator;
    if (!all) {
        SSorgu->close();
        SSorgu->setSql(QStringLiteral("SELECT BASKAGOR FROM SUBELER WHERE ID=:ID"));
        SSorgu->setParam(QStringLiteral("ID"), m_login.BranchId);
        SSorgu->open();
        all = ListsAllBranches(m_login, SSorgu->boolean(QStringLiteral("BASKAGOR")));
    }
    SSorgu->close();
    m_listsAll = all;
    m_orderCount = -1;
    SipQ->close();
    SipQ->setSql(OrderListStatement(all));
    if (!all)
        SipQ->setParam(QStringLiteral("SUBEID"), m_login.BranchId);
    // The first batch only; the grid reads on as it scrolls. Columns fit that batch.
    SipQ->openFirstRows(db::RowSetModel::batchRows);
    ordersGrid->fitToContent();
}

void TSipSec::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The footer's count of every order is not needed for the first rows: it is
    // asked once they are painted (the timer runs after the pending paint).
    if (m_orderCount < 0 && SipQ->hasMoreRows() && !m_countAsked) {
        m_countAsked = true;
        QTimer::singleShot(0, this, [this] { guarded(this, [this] { CountOrders(); }); });
    }
}

void TSipSec::CountOrders()
{
    if (!SipQ->hasMoreRows())
        return;
    // The list's statement steps aside, as before any other statement.
    SipQ->pause();
    SSorgu->close();
    SSorgu->setSql(OrderCountStatement(m_listsAll));
    if (!m_listsAll)
        SSorgu->setParam(QStringLiteral("SUBEID"), m_login.BranchId);
    SSorgu->open();
    m_orderCount = SSorgu->value(QStringLiteral("ADET")).toLongLong();
    SSorgu->close();
    setFooter();
}

void TSipSec::setFooter()
{
    // The number of orders in the list, not of the rows read so far (until the
    // count is known, of the rows read).
    ordersGrid->setFooter(QStringLiteral("SUBE"), DataGrid::Summary::Count, [this](const QVariant& rowsRead) {
        return QString::number(SipQ->hasMoreRows() && m_orderCount >= 0 ? m_orderCount : rowsRead.toLongLong());
    });
}

const db::Query& TSipSec::chosenOrder() const
{
    SipQ->needRow(SipQ->currentRow());
    return *SipQ;
}

void TSipSec::readAllOrders()
{
    SipQ->keepAllRows();
    QAbstractItemModel* model = ordersGrid->view()->model();
    while (SipQ->hasMoreRows() && model->canFetchMore({}))
        model->fetchMore({});
}

void TSipSec::done(int result)
{
    // The caller reads the chosen order's lines on the same connection next.
    SipQ->pause();
    QDialog::done(result);
}

void TSipSec::keyPressEvent(QKeyEvent* event)
{
    // No title-bar buttons: Escape does not close the picker either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSipSec::ShowNotes(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= SipQ->recordCount())
        return;
    SipQ->needRow(sourceRow);
    if (NotesPopup)
        NotesPopup->close();
    NotesPopup = new QFrame(this, Qt::Popup);
    NotesPopup->setObjectName(QStringLiteral("NotesPopup"));
    NotesPopup->setAttribute(Qt::WA_DeleteOnClose);
    NotesPopup->setFrameShape(QFrame::Box);
    auto* text = new QPlainTextEdit(NotesPopup);
    text->setObjectName(QStringLiteral("NotesText"));
    text->setReadOnly(true);
    text->setPlainText(SipQ->valueAt(sourceRow, SipQ->fieldIndex(QStringLiteral("NOTLAR"))).toString());
    auto* layout = new QVBoxLayout(NotesPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(text);
    NotesPopup->resize(300, 150);
    const QTableView* view = ordersGrid->view();
    const QModelIndex index =
        view->model()->index(ordersGrid->viewRow(sourceRow), SipQ->fieldIndex(QStringLiteral("NOTLAR")));
    NotesPopup->move(view->viewport()->mapToGlobal(view->visualRect(index).bottomLeft()));
    NotesPopup->show();
}

void TSipSec::chooseClick()
{
    guarded(this, [&] {
        m_repeat = false;
        // Nothing to choose in an empty list.
        if (SipQ->isEmpty())
            return;
        if (!CanEditOrder(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this,
                                        QStringLiteral("Başka şubenin siparişini düzenleme yetkiniz bulunmamaktadır."),
                                        titles::noRight, PromptIcon::Error, PromptButton::Ok);
            return;
        }
        accept();
    });
}

void TSipSec::cancelClick()
{
    reject();
}

void TSipSec::detailsClick()
{
    guarded(this, [&] {
        if (SipQ->isEmpty())
            return;
        if (!CanSeeOrderDetails(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this, QStringLiteral("Başka şubenin siparişini görme yetkiniz bulunmamaktadır"),
                                        QStringLiteral("İzin yok"), PromptIcon::Error, PromptButton::Ok);
            return;
        }
        // The details read on the same connection: the list's statement waits aside.
        SipQ->pause();
        auto details = std::make_unique<TSipDetay>(m_data, this);
        details->ShowOrder(SipQ->integer(QStringLiteral("ID")));
        Prompts::instance().execDialog(*details);
    });
}

void TSipSec::repeatClick()
{
    guarded(this, [&] {
        if (SipQ->isEmpty())
            return;
        if (!CanRepeatOrder(m_login, SipQ->integer(QStringLiteral("SUBEID")))) {
            Prompts::instance().message(this, QStringLiteral("Başka şubenin siparişini tekrarlama izniniz yok."),
                                        titles::error, PromptIcon::Error, PromptButton::Ok);
            return;
        }
        m_repeat = true;
        accept();
    });
}

} // namespace vt::orders
