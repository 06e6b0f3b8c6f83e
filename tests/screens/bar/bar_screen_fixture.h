#pragma once

#include "models/online_store/catalogue.h"
#include "providers/online_store/products_provider.h"
#include "providers/store_id_provider.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QWidget>

namespace ravelin::test {

// A signed-in device whose cached catalogue is the one the test gives, and a window
// for the bar's screens and dialogs.
class BarScreenFixture : public SignedInStore {
protected:
    // The screens and dialogs go before the container they follow.
    void TearDown() override
    {
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        SignedInStore::TearDown();
    }

    // One product with a variant per price, each with the unit cost given.
    static ShopifyProduct product(const QString& id, const QString& title, const QStringList& prices,
        std::optional<double> cost = std::nullopt, std::optional<QString> type = std::nullopt)
    {
        ShopifyProduct p;
        p.id = "gid://shopify/Product/" + id;
        p.title = title;
        p.productType = std::move(type);
        for (qsizetype i = 0; i < prices.size(); ++i) {
            ProductVariant v;
            v.id = QStringLiteral("gid://shopify/ProductVariant/%1-%2").arg(id).arg(i);
            v.title = QStringLiteral("Variant %1").arg(i);
            v.price = prices[i];
            v.unitCost = cost;
            v.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1-%2").arg(id).arg(i);
            p.variants.append(v);
        }
        return p;
    }

    // Starts the device with the products as its whole cached catalogue, the bar's own
    // among them as its bar products.
    void startWith(const QList<ShopifyProduct>& products, std::vector<state::ProviderOverride> extra = {})
    {
        start(catalogueOverrides(products, std::move(extra)));
        signIn();
        window.resize(900, 900);
        window.show();
    }
    // A new container on the same device, as startWith gives it.
    void restartWith(const QList<ShopifyProduct>& products, std::vector<state::ProviderOverride> extra)
    {
        container.reset();
        start(catalogueOverrides(products, std::move(extra)));
        ASSERT_TRUE(processUntil([&] { return !container->read(storeIdProvider).isEmpty(); }));
    }

    static std::vector<state::ProviderOverride> catalogueOverrides(
        const QList<ShopifyProduct>& products, std::vector<state::ProviderOverride> extra)
    {
        Catalogue all;
        Catalogue bar;
        for (const ShopifyProduct& p : products) {
            all.append(makeProductRecord(p));
            if (p.title.startsWith("Brindle's Bar"))
                bar.append(all.last());
        }
        extra.push_back(state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(all)));
        extra.push_back(state::overrideWithValue(barProductsProvider, state::AsyncValue<Catalogue>::data(bar)));
        return extra;
    }

    QWidget window;
};

} // namespace ravelin::test
