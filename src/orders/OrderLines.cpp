/*
 * Keeps the lines of one order in a memory table and applies the entry window's edits to them.
 * Rows come from a stored order, from lines kept on the workstation, from a product button or from
 * picker rows, and each path goes through append or edit, setValue and post. Work that walks or
 * refills the table pauses the attached views first. The table's own signals are passed on as
 * changed(). drafts() and shown() read the rows back in the same order, so entry i of one belongs
 * to entry i of the other. The table needs its fields, from startEmpty or useFields, before lines
 * are added.
 */
#include "orders/OrderLines.h"

#include "db/MemTable.h"
#include "db/Query.h"

#include <QScopeGuard>

namespace vt::orders {

namespace {

QString f(const char* name)
{
    return QString::fromLatin1(name);
}

// The fields a loaded line takes from its stored row.
const QStringList copiedFields{
    QStringLiteral("ID"),      QStringLiteral("SIPARISID"), QStringLiteral("URUNID"),
    QStringLiteral("MIKTAR"),  QStringLiteral("TED_ID"),    QStringLiteral("DURUM"),
    QStringLiteral("URUNADI"), QStringLiteral("BIRIM"),     QStringLiteral("UNVAN"),
};

// Pauses the views attached to the table for a run of changes.
auto pauseViews(db::MemTable& table)
{
    table.disableControls();
    // The caller must hold the guard in a named variable: it resumes the views when it goes out of
    // scope, on early returns and exceptions too.
    return qScopeGuard([&table] { table.enableControls(); });
}

} // namespace

OrderLines::OrderLines(const db::Connection& data, QObject* parent) : QObject(parent), m_data(data)
{
    m_table = new db::MemTable(this);
    // Name, unit and title are subselects, so a line whose product or supplier row is gone still
    // comes back, with nulls there.
    m_stored =
        new db::Query(m_data,
                      QStringLiteral("SELECT H.*, (SELECT ADI FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS URUNADI, "
                                     "(SELECT BIRIM FROM URUNLER WHERE URUNLER.ID=H.URUNID) AS BIRIM, "
                                     "(SELECT UNVAN FROM TEDARIKCI WHERE TEDARIKCI.ID=H.TED_ID) AS UNVAN "
                                     "FROM SIPHAR H WHERE SIPARISID=:ID"),
                      this);
    connect(m_table, &db::RowSet::afterEdit, this, &OrderLines::changed);
    connect(m_table, &db::RowSet::afterPost, this, &OrderLines::changed);
    connect(m_table, &db::RowSet::afterDelete, this, &OrderLines::changed);
}

OrderLines::~OrderLines() = default;

db::Query& OrderLines::linesOf(int orderId)
{
    // There is one shared query, so the next call replaces the rows behind the returned reference;
    // read them before calling again.
    m_stored->close();
    m_stored->setParam(f("ID"), orderId);
    m_stored->open();
    return *m_stored;
}

void OrderLines::startEmpty()
{
    m_table->close();
    if (m_table->fieldCount() == 0)
        m_table->copyFieldsFrom(linesOf(-100));
    m_table->open();
}

void OrderLines::useFields(const QStringList& fields)
{
    // An empty list is ignored, which leaves startEmpty to read the columns from the database.
    if (m_table->fieldCount() == 0 && !fields.isEmpty())
        m_table->setFieldNames(fields);
}

bool OrderLines::holds(int productId) const
{
    const int product = m_table->fieldIndex(f("URUNID"));
    if (!m_table->isActive() || product < 0)
        return false;
    for (int r = 0; r < m_table->recordCount(); ++r) {
        const QVariant v = m_table->valueAt(r, product);
        // A null converts to 0, so without the null check a line with no product would count as
        // holding product 0.
        if (!v.isNull() && v.toInt() == productId)
            return true;
    }
    return false;
}

bool OrderLines::hasLine() const
{
    return m_table->isActive() && m_table->recordCount() > 0;
}

bool OrderLines::hasCurrentLine() const
{
    return hasLine() && m_table->currentRow() >= 0;
}

// True means only that no line was dropped; it is also returned when nothing was being edited.
bool OrderLines::postPending()
{
    if (m_table->state() == db::RowSet::State::Insert) {
        bool empty = true;
        // One filled field is enough to keep the line: a row with just a quantity is posted, not
        // dropped.
        for (int i = 0; i < m_table->fieldCount(); ++i)
            empty = empty && m_table->value(m_table->fieldName(i)).isNull();
        if (empty) {
            m_table->cancel();
            return false;
        }
    }
    m_table->post();
    return true;
}

void OrderLines::startLineWhenEmpty()
{
    // The new row stays in the Insert state, so postPending drops it again if nothing is entered.
    if (m_table->isActive() && m_table->recordCount() == 0)
        m_table->append();
}

void OrderLines::addProduct(int productId, const std::function<std::optional<double>()>& askQuantity,
                            const std::optional<Product>& known)
{
    // A line still being entered is settled before locate and append move away from it.
    postPending();
    const auto resume = pauseViews(*m_table);
    // The product alone decides here, whatever supplier the line has. A line of 3 becomes 4 and
    // askQuantity is not called.
    if (m_table->locate(f("URUNID"), productId)) {
        m_table->edit();
        m_table->setValue(f("MIKTAR"), m_table->number(f("MIKTAR")) + 1);
        m_table->post();
        return;
    }
    std::optional<Product> product = known;
    if (!product) {
        db::Query q(m_data,
                    QStringLiteral("SELECT ADI, BIRIM, TED_ID, (SELECT UNVAN FROM TEDARIKCI WHERE "
                                   "TEDARIKCI.ID=URUNLER.TED_ID) AS TEDARIKCISI FROM URUNLER WHERE ID=:ID"));
        q.setParam(f("ID"), productId);
        q.open();
        // When the product is not found, the line is still added, with its ID and quantity but no
        // name, unit or supplier.
        if (!q.isEmpty())
            product = Product{q.value(f("ADI")), q.value(f("BIRIM")), q.value(f("TED_ID")), q.value(f("TEDARIKCISI"))};
    }
    m_table->append();
    m_table->setValue(f("URUNID"), productId);
    if (product) {
        m_table->setValue(f("BIRIM"), product->unit);
        m_table->setValue(f("URUNADI"), product->name);
    }
    // The row is already open and the views are paused while the question runs, so a cancelled
    // answer only has to drop the row.
    const std::optional<double> quantity = askQuantity();
    if (!quantity) {
        m_table->cancel();
        return;
    }
    m_table->setValue(f("MIKTAR"), *quantity);
    if (product) {
        m_table->setValue(f("TED_ID"), product->supplierId);
        m_table->setValue(f("UNVAN"), product->supplierTitle);
    }
    m_table->setValue(f("DURUM"), false);
    m_table->post();
}

void OrderLines::addPicked(const QList<masterdata::PickedProduct>& rows,
                           const std::optional<masterdata::PickedSupplier>& singleSupplier)
{
    // An untouched empty line is dropped here, so it does not stay among the picked ones.
    if (m_table->state() == db::RowSet::State::Insert)
        postPending();
    const auto resume = pauseViews(*m_table);
    for (const masterdata::PickedProduct& p : rows) {
        const bool found = m_table->locate(f("URUNID;TED_ID"), QVariantList{p.id, p.supplierId});
        if (found)
            m_table->edit();
        else
            m_table->append();
        m_table->setValue(f("URUNID"), p.id);
        // Placeholder only: drafts() does not hand this field on, and saving binds the order's
        // real ID.
        m_table->setValue(f("SIPARISID"), -1);
        m_table->setValue(f("URUNADI"), p.name);
        m_table->setValue(f("BIRIM"), p.unit);
        // A line already there keeps its DURUM and goes from 2 to 3, say; a new one starts unsent.
        if (found) {
            m_table->setValue(f("MIKTAR"), m_table->number(f("MIKTAR")) + 1);
        } else {
            m_table->setValue(f("DURUM"), false);
            m_table->setValue(f("MIKTAR"), 1.0);
        }
        if (singleSupplier) {
            m_table->setValue(f("TED_ID"), singleSupplier->id);
            m_table->setValue(f("UNVAN"), singleSupplier->title);
        } else {
            m_table->setValue(f("TED_ID"), p.supplierId);
            m_table->setValue(f("UNVAN"), p.supplierTitle);
        }
        // Posted before the next row is looked up, so without a single supplier the same pick
        // given twice ends as one line of 2.
        m_table->post();
    }
}

double OrderLines::currentQuantity() const
{
    return m_table->number(f("MIKTAR"));
}

void OrderLines::setQuantity(double quantity)
{
    if (!hasCurrentLine())
        return;
    m_table->edit();
    m_table->setValue(f("MIKTAR"), quantity);
    m_table->post();
}

void OrderLines::increment()
{
    if (hasCurrentLine())
        setQuantity(currentQuantity() + 1);
}

void OrderLines::decrement()
{
    if (!hasCurrentLine())
        return;
    const double quantity = currentQuantity();
    // A line already at 0 or below is left as it is, not deleted.
    if (quantity <= 0)
        return;
    // Fractions go by the same rule: 2.5 becomes 1.5, then 0.5, and the next press removes the
    // line because -0.5 would be left.
    if (quantity - 1 <= 0) {
        m_table->remove();
        return;
    }
    setQuantity(quantity - 1);
}

void OrderLines::removeCurrent()
{
    if (hasCurrentLine())
        m_table->remove();
}

void OrderLines::applySingleSupplier(const masterdata::PickedSupplier& supplier)
{
    postPending();
    const auto resume = pauseViews(*m_table);
    for (int i = 0; i < m_table->recordCount(); ++i) {
        // setValue works on the current row, so each line is made current in turn; afterwards the
        // last line is the current one.
        m_table->setCurrentRow(i);
        m_table->edit();
        m_table->setValue(f("TED_ID"), supplier.id);
        m_table->setValue(f("UNVAN"), supplier.title);
        m_table->post();
    }
}

void OrderLines::revertSuppliers()
{
    postPending();
    const auto resume = pauseViews(*m_table);
    // Gives no row when the product has no supplier or that supplier no longer exists; such a line
    // keeps the supplier it has. The query is run once for each line with a product.
    db::Query own(m_data,
                  QStringLiteral("SELECT ID,UNVAN FROM TEDARIKCI WHERE ID=(SELECT TED_ID FROM URUNLER "
                                 "WHERE URUNLER.ID=:URUNID)"));
    for (int i = 0; i < m_table->recordCount(); ++i) {
        m_table->setCurrentRow(i);
        if (m_table->isNull(f("URUNID")))
            continue;
        own.close();
        own.setParam(f("URUNID"), m_table->value(f("URUNID")).toLongLong());
        own.open();
        if (own.isEmpty())
            continue;
        m_table->edit();
        m_table->setValue(f("TED_ID"), own.value(f("ID")));
        m_table->setValue(f("UNVAN"), own.value(f("UNVAN")));
        m_table->post();
    }
}

void OrderLines::loadOrder(int orderId, bool repeat)
{
    // Read before the table is touched: if this throws, the lines on screen are still there.
    db::Query& stored = linesOf(orderId);
    const auto resume = pauseViews(*m_table);
    // A pending change is discarded, not posted, since every row is about to go.
    if (m_table->state() == db::RowSet::State::Edit || m_table->state() == db::RowSet::State::Insert)
        m_table->cancel();
    m_table->emptyTable();
    for (bool more = stored.first(); more; more = stored.next()) {
        m_table->append();
        // Each name must exist both in the stored statement and in the table. ID and SIPARISID are
        // copied for a repeated order too, but drafts() leaves them out.
        for (const QString& field : copiedFields)
            m_table->setValue(field, stored.value(field));
        // Nothing of a repeated order has been sent yet.
        if (repeat)
            m_table->setValue(f("DURUM"), false);
        m_table->post();
    }
    // Appending leaves the last line current; this goes back to the top.
    m_table->first();
}

QVector<OrderLineDraft> OrderLines::drafts() const
{
    QVector<OrderLineDraft> out;
    for (int i = 0; m_table->isActive() && i < m_table->recordCount(); ++i) {
        // Reads by row index, so the user's current line does not move.
        const auto at = [&](const char* field) { return m_table->valueAt(i, m_table->fieldIndex(f(field))); };
        // The values must follow the member order of OrderLineDraft. A null quantity becomes 0 and
        // a null DURUM becomes false.
        out.append({at("URUNID"), at("MIKTAR").toDouble(), at("TED_ID"), at("DURUM").toBool()});
    }
    return out;
}

QVector<QVariantList> OrderLines::shown() const
{
    QVector<QVariantList> out;
    for (int i = 0; m_table->isActive() && i < m_table->recordCount(); ++i) {
        const auto at = [&](const char* field) { return m_table->valueAt(i, m_table->fieldIndex(f(field))); };
        // loadKept reads these by position 0, 1 and 2, so a change of order here must be made
        // there too.
        out.append({at("URUNADI"), at("BIRIM"), at("UNVAN")});
    }
    return out;
}

void OrderLines::loadKept(const QVector<OrderLineDraft>& lines, const QVector<QVariantList>& shown)
{
    // Sends a statement only while the table has no fields; calling useFields first lets kept
    // lines load without the database.
    startEmpty();
    const auto resume = pauseViews(*m_table);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // value() gives an empty list or a null when the index is out of range, so a line without
        // its shown entry loads with blank names.
        const QVariantList names = shown.value(i);
        m_table->append();
        m_table->setValue(f("URUNID"), lines[i].productId);
        m_table->setValue(f("MIKTAR"), lines[i].quantity);
        m_table->setValue(f("TED_ID"), lines[i].supplierId);
        m_table->setValue(f("DURUM"), lines[i].sent);
        m_table->setValue(f("URUNADI"), names.value(0));
        m_table->setValue(f("BIRIM"), names.value(1));
        m_table->setValue(f("UNVAN"), names.value(2));
        m_table->post();
    }
    m_table->first();
}

} // namespace vt::orders
