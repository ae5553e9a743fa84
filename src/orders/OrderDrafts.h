#pragma once

#include "orders/OrderSaving.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace vt::orders {

// An order the server could not take (it did not answer) kept on this
// workstation until it is saved: one file per order in a folder of the user's
// data folder, readable and writable by its owner only (it holds the user's
// order and the save key).
struct KeptOrder {
    OrderDraft order; // with its save key; id above 0 for an edited stored order
    int branchId = 0; // the login's branch and user the order was made under
    QString userName;
    // What the lines show besides their stored fields, in line order: product
    // name, unit, supplier title (OrderLines::shown).
    QVector<QVariantList> shown;
};

class OrderDrafts {
public:
    // <AppDataLocation>/kaydedilmemis-siparisler
    static QString defaultFolder();
    explicit OrderDrafts(const QString& folder = defaultFolder());

    // Writes (or replaces) the order kept under its save key; false with
    // `error` set when the file cannot be written.
    bool keep(const KeptOrder& kept, QString* error = nullptr) const;
    // The oldest order kept for this branch and user; none when there is none.
    std::optional<KeptOrder> first(int branchId, const QString& userName) const;
    // Forgets the order kept under `saveKey` (it was saved).
    void forget(const QString& saveKey) const;

private:
    QString fileOf(const QString& saveKey) const;
    QString m_folder;
};

} // namespace vt::orders
