/*
 * Prepares a shop that has something to reorder and suppliers to order it from, for tests of the
 * restocking screens. Sales and stock go to the fake online store, suppliers and price rows
 * straight to the document store, and only then does the app start, with its document store
 * replaced by a wrapper that can refuse writes. The helpers read and write the store underneath
 * that wrapper, so they keep working while the app's own writes are refused and show what was
 * really stored.
 */
#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "platform/auth/embedded_auth_service.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_list_provider.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QHash>
#include <QPushButton>

namespace ravelin::test {

// The fake online store with a gin, a sloe gin and a rum that sold in the last days,
// and two suppliers (one ordered by the case, one by the bottle) whose price lists offer
// both gins, on a signed-in device whose store writes can be refused.
class SupplierRestockFixture : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        // Wraps the same store that the helpers use, so whatever the app writes through it can be
        // read back directly.
        refusing = std::make_shared<RefusingStore>(store);
        for (const char* name : {"supplier_catalogue", "suggestion_cache"})
            await(boxes.open(QString::fromLatin1(name)));
        // The variants have to exist before the price rows, because putRow looks up the product
        // that addSold recorded for each. The rum gets no row below, which leaves it sold out with
        // no supplier offering it.
        gin = addSold("Hedgerow Gin 70cl", 0, 2);
        sloe = addSold("Sloe Gin 70cl", 1, 1);
        rum = addSold("Dark Rum 70cl", 0, 1);
        putSupplier("s1", "Speyside Traders", CasePolicy::fullCasesOnly);
        putSupplier("s2", "Lowland Wines", CasePolicy::splitCase);
        putRow("s1", gin, 60, 6); // 10 a bottle: the cheapest
        // 66 for a pack of 6 is 11 a bottle, so the first supplier wins on the gin.
        putRow("s2", gin, 66, 6);
        // 72 for a pack of 6 is 12 a bottle, so here the second supplier wins; each supplier is
        // the cheapest for one of the gins.
        putRow("s1", sloe, 72, 6);
        putRow("s2", sloe, 60, 6); // 10 a bottle: the cheapest
        // Taken before the client may be dropped, so a device without a connection still starts
        // with the full catalogue.
        const Catalogue catalogue = onlineCatalogue();
        if (!connected)
            client.reset();
        startWith(catalogue, {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(
                                 documentStoreProvider, refusing)});
        // Suppliers and offers reach the providers some time after the start. The rum is not
        // waited for, since no offer for it will come.
        ASSERT_TRUE(processUntil([&] {
            const RestockOffers offers = container->read(restockOffersProvider);
            return container->read(suppliersProvider).size() == 2 && offers.contains(gin) && offers.contains(sloe);
        }));
        await(container->notifier(restockListProvider).delivered());
    }

    // A product of one variant stocked at the shop, sold in an order three days ago.
    QString addSold(const QString& title, qint64 stock, qint64 sold)
    {
        // The online store files stock under the variant's inventory item and sales under the
        // variant, while price rows also need the product. The variant id is what gets returned,
        // so gin, sloe and rum hold variant ids.
        const QString product = online.addProduct(title);
        const QString variant = online.product(product).variantIds[0];
        online.stock(online.variant(variant).itemId, shop, stock);
        fakes::FakeShopifyData::Order order;
        // A fixed date, which is three days back only when the clock stands at 2 June 2025.
        order.createdAt = QStringLiteral("2025-05-30T09:00:00Z");
        order.lines.append({QString(), title, variant, sold});
        online.addOrder(order, shop);
        productOf.insert(variant, product);
        return variant;
    }
    void putSupplier(const QString& id, const QString& name, CasePolicy policy)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        supplier.casePolicy = policy;
        await(store->set(collection("suppliers") + "/" + id, supplier.toMap()));
    }
    void putRow(const QString& supplier, const QString& variant, double price, qint64 pack)
    {
        // The price is for the whole pack, so 60 with a pack of 6 means 10 a bottle. The row's id
        // comes from create() and becomes the document's key.
        SupplierProduct row = SupplierProduct::create(
            {supplier, QStringLiteral("pl1"), "Row " + variant, variant, price, pack, QStringLiteral("70cl")});
        row.shopifyProductId = productOf.value(variant);
        row.shopifyVariantId = variant;
        await(store->set(collection("supplier_catalogue") + "/" + row.id, row.toMap()));
    }
    QPushButton* button(QWidget* in, const QString& text)
    {
        // Accepting null lets a test pass in the result of a search for a dialog and get a plain
        // "not found" when there is none.
        if (!in)
            return nullptr;
        for (QPushButton* each : in->findChildren<QPushButton*>())
            if (each->text() == text)
                return each;
        return nullptr;
    }
    const QList<RestockItem>& lines() { return container->notifier(restockListProvider).state(); }
    static QString lineOf(const QString& variant, const char* supplier)
    {
        // Rebuilds the id from the variant and the supplier, so a test can name a line without
        // searching the list for it.
        return RestockItem::stableId(variant, QString::fromLatin1(supplier));
    }
    QStringList storedIds()
    {
        QStringList ids;
        // Reads the stored documents and not the provider's state, so a line that the app shows
        // but failed to store does not appear here.
        for (const platform::DocumentSnapshot& doc :
            await(store->get(platform::Query(collection("restock_list")))).documents)
            ids.append(doc.id);
        return ids;
    }
    QList<SupplierOrder> storedOrders()
    {
        const platform::QuerySnapshot snapshot = await(store->get(platform::Query(collection("supplier_orders"))));
        QList<SupplierOrder> orders;
        for (const platform::DocumentSnapshot& doc : snapshot.documents)
            orders.append(SupplierOrder::fromMap(doc.data));
        return orders;
    }

    // SetUp reads this once, so a derived fixture has to change it before calling SetUp.
    bool connected = true;
    // Null until SetUp has run; afterwards the app and the test share the same object, so a test
    // can change its behaviour while the app is running.
    std::shared_ptr<RefusingStore> refusing;
    // From variant id to product id, filled by addSold and read by putRow.
    QHash<QString, QString> productOf;
    QString gin;
    QString sloe;
    QString rum;
};

} // namespace ravelin::test
