#pragma once

#include "models/online_store/catalogue.h"
#include "models/pricing/price_label_change.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// One shop variant whose price is set from a catalogue row's RRP.
struct RrpUpdateLine {
    double oldPrice = 0; // the variant's price now, 0 when its text is not a number
    ProductRecord product;
    SupplierProduct row;
    ProductVariant variant;
};

// The lines for the selected rows, in their order: rows with an RRP of a penny or more whose
// product and variant the cached catalogue holds. Rows naming one variant make one
// line, with the later row's RRP, so the store and the label queue agree.
QList<RrpUpdateLine> rrpUpdateLines(const QList<SupplierProduct>& rows, const Catalogue& products);

// What an update did: the lines the online store took (each patched into the cached
// catalogue), the labels queued for them, and the failure that stopped it.
struct RrpUpdateOutcome {
    int pricesUpdated = 0;
    int labelsQueued = 0;
    std::optional<QString> failure;

    // "2 prices updated. 2 labels queued." on success, else "Error updating prices: "
    // and the failure, with those counts when the store took some of the prices.
    QString message() const;
};

QString rrpUpdatedMessage(int prices, int labels);

// Sets each line's selling or compare-at price to its RRP in the online store, one
// product after another, then patches the cached catalogue and queues a shelf label for
// the products the store updated, also when a later product failed.
QCoro::Task<RrpUpdateOutcome> applyRrpPrices(
    state::ProviderContainer& container, QString supplierId, QList<RrpUpdateLine> lines, PriceUpdateMode mode);

} // namespace ravelin::suppliers
