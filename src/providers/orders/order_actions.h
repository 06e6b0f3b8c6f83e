#pragma once

#include "models/online_store/shopify_location.h"
#include "models/online_store/shopify_order.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What an order action ends with, for the tile to show.
struct OrderNotice {
    enum class Tone { normal, success, error };

    QString text;
    Tone tone = Tone::normal;
    int durationMs = 4000;

    bool operator==(const OrderNotice&) const = default;
};

// The order tile's actions on one order in the online store. Each makes its store
// calls one after another, then reads that order again into the shared orders list
// (waited for), so the tile redraws from the store's own state, and the count of
// orders to fulfil again (not waited for). None fails: a failure is its notice, and
// what was done in the store before it stays done. Without a store connection each
// does nothing and shows nothing.
class OrderActions {
public:
    static inline const QString kReadyTag = QStringLiteral("ready-to-collect");
    static inline const QString kShelfTag = QStringLiteral("shelf-picked");

    explicit OrderActions(state::ProviderContainer& container) : container_(container) {}

    // Whether a store connection is configured.
    bool connected() const;

    // Fulfils the open fulfilment orders, telling the customer only for a shipped
    // order; a collected pick-up marked ready loses its "ready-to-collect" tag.
    QCoro::Task<std::optional<OrderNotice>> fulfil(ShopifyOrder order) const;
    // The store's ready-for-pickup notice to the customer, and the tag.
    QCoro::Task<std::optional<OrderNotice>> markReadyToCollect(ShopifyOrder order) const;
    // Adds the "shelf-picked" tag, or removes it when the order has it.
    QCoro::Task<std::optional<OrderNotice>> toggleShelfPicked(ShopifyOrder order) const;
    // Moves each open fulfilment order to the location in turn.
    QCoro::Task<std::optional<OrderNotice>> moveTo(ShopifyOrder order, ShopifyLocation location) const;
    // Releases each hold in turn.
    QCoro::Task<std::optional<OrderNotice>> releaseHold(ShopifyOrder order) const;
    // Holds each open fulfilment order in turn until the date, the note (when not
    // empty) and the date as the hold's notes.
    QCoro::Task<std::optional<OrderNotice>> schedule(ShopifyOrder order, QString note, QDate date) const;

private:
    state::ProviderContainer& container_;
};

} // namespace ravelin
