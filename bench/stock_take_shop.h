#pragma once

#include "fakes/fake_shopify_store.h"
#include "models/online_store/catalogue.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "providers/stock/stock_take_active_provider.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// The stock-take benches' shop: the fake online store holding `items` one-variant
// products at "Shop" (each with its barcode, see barcodeOf), the same catalogue as the
// devices cache it, and a client of the store; its budget does not hold the run.
struct StockTakeShop {
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    explicit StockTakeShop(int items);
    static QString barcodeOf(int i);

    ravelin::fakes::FakeShopifyStore shopify;
    QString shop;
    ravelin::Catalogue catalogue;
    QStringList variantIds;
    std::shared_ptr<ravelin::ShopifyClient> client;
};

// One device of the shop: its own store instance on the shared file, boxes and container.
struct StockTakeDevice {
    StockTakeDevice(const QString& file, const QString& id, const StockTakeShop& shop);
    ravelin::StockTakeActiveNotifier& engine() { return container->notifier(ravelin::stockTakeActiveProvider); }
    const ravelin::StockTakeActiveState& held() { return *engine().held(); }

    QTemporaryDir home;
    ravelin::platform::BoxStore boxes;
    std::shared_ptr<ravelin::platform::DocumentStore> store;
    std::unique_ptr<ravelin::state::ProviderContainer> container;
};

} // namespace bench
