#pragma once

#include "models/purchasing/supplier_order.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>
#include <QMap>
#include <QString>

namespace ravelin {

// The lines put aside for each supplier's next order, by supplier id; at most one line
// per variant in a supplier's list, and no supplier without lines.
using ReorderCart = QMap<QString, QList<SupplierOrderLine>>;

// The reorder cart: held in memory for the program's run, empty at start and never
// stored.
class ReorderCartNotifier : public state::Notifier<ReorderCart> {
    Q_OBJECT
public:
    ReorderCart build(state::Ref&) override { return {}; }

    // Replaces the supplier's line of the same variant, or appends the line.
    void addOrUpdate(const QString& supplierId, const SupplierOrderLine& line);
    // Empties the supplier's list; the cart is published also when it had none.
    void clearSupplier(const QString& supplierId);
    // Takes the variant's lines out of the supplier's list; a supplier left without
    // lines leaves the cart. The cart is published also when nothing went.
    void remove(const QString& supplierId, const QString& variantId);
    // A quantity of 0 or less removes the line; without the line nothing happens and
    // nobody is told.
    void updateQty(const QString& supplierId, const QString& variantId, int quantity);

    // Whether the supplier's list holds a line of the variant.
    static bool holds(const ReorderCart& cart, const QString& supplierId, const QString& variantId);

private:
    void republish();
};

extern const state::NotifierProvider<ReorderCartNotifier> reorderCartProvider;

} // namespace ravelin
