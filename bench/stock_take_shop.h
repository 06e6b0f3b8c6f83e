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
#include <QThread>

#include <functional>
#include <memory>

namespace bench {

// The stock-take benches' shop: the fake online store holding `items` one-variant
// products at "Shop" (each with its barcode, see barcodeOf), the same catalogue as the
// devices cache it, and a client of the store; its budget does not hold the run.
// Once seeded, the fake store answers from a thread of its own, as a real store answers
// from another machine: its work is never counted against the window's thread. From
// then on it is read or changed only through onStore.
class StockTakeShop {
public:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    explicit StockTakeShop(int items);
    ~StockTakeShop();
    StockTakeShop(const StockTakeShop&) = delete;
    StockTakeShop& operator=(const StockTakeShop&) = delete;
    static QString barcodeOf(int i);

    // Runs `work` on the store's thread, between two of its requests, and waits for it.
    void onStore(const std::function<void(ravelin::fakes::FakeShopifyStore&)>& work);

    QString shop;
    ravelin::Catalogue catalogue;
    QStringList variantIds;
    std::shared_ptr<ravelin::ShopifyClient> client;

private:
    ravelin::fakes::FakeShopifyStore shopify_;
    QThread thread_;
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
