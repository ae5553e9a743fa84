#pragma once

#include "db/Connection.h"
#include "masterdata/Picked.h"
#include "orders/OrderSaving.h"

#include <QObject>
#include <QVector>

#include <functional>
#include <optional>

namespace vt::db {
class MemTable;
class Query;
} // namespace vt::db

namespace vt::orders {

// The lines of the order on the entry window: a memory table with the fields of
// a stored line (SIPHAR) and its product name, unit and supplier title, and the
// editing rules the window's buttons apply to it. Reads products and suppliers
// through bound queries; writes nothing to the database (StoreOrder does).
class OrderLines : public QObject {
    Q_OBJECT
public:
    explicit OrderLines(const db::Connection& data, QObject* parent = nullptr);
    ~OrderLines() override;

    // The table the grid shows.
    db::MemTable& table() { return *m_table; }
    const db::MemTable& table() const { return *m_table; }

    // An empty, active table (the fields are read from SIPHAR once, unless
    // given before by useFields).
    void startEmpty();
    // The table's fields as a statement of the same columns gave them (a stored
    // line's: SIPHAR's own, URUNADI, BIRIM, UNVAN); ignored once it has fields.
    void useFields(const QStringList& fields);
    // A line holds this product.
    bool holds(int productId) const;
    // The table is active and holds at least one row.
    bool hasLine() const;
    // A line being added or changed is stored; an empty line started by a press
    // on the grid is dropped instead (false).
    bool postPending();
    // A new empty line, started when the grid is pressed while the table is empty.
    void startLineWhenEmpty();

    // What the window read with its product buttons: no statement is sent for
    // a press then.
    struct Product {
        QVariant name, unit, supplierId, supplierTitle;
    };
    // A product button: one more of the product when a line holds it; otherwise
    // a new line with the quantity `askQuantity` gives (nothing on Cancel) and
    // the product's own supplier (`known`, else read from the database).
    void addProduct(int productId, const std::function<std::optional<double>()>& askQuantity,
                    const std::optional<Product>& known = std::nullopt);
    // The product picker's rows: one more on the line of the same product and
    // supplier, else a new line of 1; the single supplier, when one is chosen,
    // takes every line.
    void addPicked(const QList<masterdata::PickedProduct>& rows,
                   const std::optional<masterdata::PickedSupplier>& singleSupplier);

    // The current line: "+1", "-1" (a line reaching 0 goes), "Satır Sil", a new quantity.
    void increment();
    void decrement();
    void removeCurrent();
    void setQuantity(double quantity);
    double currentQuantity() const;
    bool hasCurrentLine() const;

    // Every line goes to one supplier.
    void applySingleSupplier(const masterdata::PickedSupplier& supplier);
    // Every line with a product goes back to its product's own supplier.
    void revertSuppliers();

    // A stored order's lines replace the table, in the order they are stored; a
    // repeated order's lines are marked as not sent.
    void loadOrder(int orderId, bool repeat);

    // The lines as StoreOrder takes them.
    QVector<OrderLineDraft> drafts() const;
    // What each line shows of its product and supplier (name, unit, title).
    QVector<QVariantList> shown() const;
    // Lines kept on this workstation replace the table (`shown` as given by shown()).
    void loadKept(const QVector<OrderLineDraft>& lines, const QVector<QVariantList>& shown);

Q_SIGNALS:
    // A line was changed, stored or deleted.
    void changed();

private:
    db::Query& linesOf(int orderId);

    db::Connection m_data;
    db::MemTable* m_table = nullptr;
    db::Query* m_stored = nullptr;
};

} // namespace vt::orders
