/*
 * Prepares a store with three locations and four products for tests of draft orders and sales. The
 * members fill the store in the order they are declared, then the constructor adds stock, so a
 * test starts with known counts. Helpers build lines, run a whole sale through the drafts API, and
 * read back stock, fulfilment orders and the requests that were sent.
 */
#pragma once

#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_fixture.h"

#include <tuple>

namespace ravelin::test {

// The store routes each new order's lines to the first location that stocks them,
// the warehouse, so a sale's lines have to be moved to the shop or the bar they left.
struct DraftsFixture : ShopifyFixture {
    std::shared_ptr<ShopifyDraftOrdersApi> drafts = std::make_shared<ShopifyDraftOrdersApi>(client);
    // The warehouse has to be added first: that is what makes the store route new orders there,
    // and so makes a missing move visible in the tests.
    QString warehouse = store.addLocation("Warehouse");
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Brindle's Bar");
    QString gin = variantOf(store.addProduct("Kestrel Gin", {"32.00"}));
    QString rum = variantOf(store.addProduct("Harbour Rum", {"28.50"}));
    QString whisky = variantOf(store.addProduct("Brindle's Bar Whisky 25ml", {"4.50"}));
    QString giftCard = variantOf(store.addProduct("Kestrel Gift Card", {"25.00"}));

    DraftsFixture()
    {
        // The gift card is left out, so it has no stock level anywhere and is marked untracked
        // below.
        for (const QString& v : {gin, rum, whisky}) {
            store.stock(itemOf(v), warehouse, 20);
            store.stock(itemOf(v), shop, 10);
            store.stock(itemOf(v), bar, 10);
        }
        store.item(itemOf(giftCard)).tracked = false;
    }

    QString variantOf(const QString& product) { return store.product(product).variantIds[0]; }
    QString itemOf(const QString& variant) { return store.variant(variant).itemId; }
    // Asking for a location without a level gives a default-made level and adds nothing to the
    // store.
    qint64 onHand(const QString& variant, const QString& location) { return store.item(itemOf(variant)).levels.value(location).onHand; }
    qint64 committed(const QString& variant, const QString& location)
    {
        return store.item(itemOf(variant)).levels.value(location).committed;
    }

    // The price is in pounds. A line made without a location leaves the choice to whatever
    // completes the order.
    static DraftOrderLineItem line(const QString& variantId, const QString& title, qint64 quantity, double price,
        std::optional<QString> locationId = {})
    {
        return DraftOrderLineItem{"pending", title, quantity, variantId, price, "GBP", locationId};
    }

    // A till sale: the draft order created, then completed as paid.
    CompletedOrder sell(const QList<DraftOrderLineItem>& lines, const QString& defaultLocation)
    {
        NewBarTabOptions options;
        options.tags = {"pos-sale"};
        // The lines are used twice: to create the draft, and again at completion, where their
        // location ids and the default location are passed along.
        const DraftOrder draft = await(drafts->createBarTab("POS Sale", lines, options));
        return await(drafts->completeDraftOrderWithPayment(draft.id, defaultLocation, lines));
    }
    // An unknown id would add an empty order to the store, so pass an id that the store itself
    // gave.
    fakes::FakeShopifyData::Order& order(const QString& id) { return store.data().orders[id]; }
    // Each fulfilment order of the order: its location, status and remaining units.
    QList<std::tuple<QString, QString, qint64>> fulfillmentOrders(const QString& orderId)
    {
        QList<std::tuple<QString, QString, qint64>> out;
        for (const QString& id : order(orderId).fulfillmentOrderIds) {
            const fakes::FakeShopifyData::FulfillmentOrder& fo = store.data().fulfillmentOrders[id];
            qint64 remaining = 0;
            // Units left are summed over the lines, so a fully fulfilled order shows 0.
            for (const auto& l : fo.lines)
                remaining += l.remainingQuantity;
            out.append({store.data().findLocation(fo.locationId)->name, fo.status, remaining});
        }
        return out;
    }
    QList<QJsonObject> variablesOf(const QString& operation) const
    {
        QList<QJsonObject> out;
        // Operation names and request bodies are two lists read by the same index, so entry i of
        // both must belong to one request.
        for (qsizetype i = 0; i < store.operations().size(); ++i) {
            if (store.operations()[i] == operation)
                out.append(store.graphqlBodies()[i].value("variables").toObject());
        }
        return out;
    }
};

} // namespace ravelin::test
