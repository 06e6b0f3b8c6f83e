#pragma once

#include "fakes/fake_shopify_store.h"
#include "models/suppliers/supplier_product.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/online_store/shopify_client.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <memory>

namespace ravelin::test {

// One device of the shop for the catalogue: its own boxes, which outlive its
// container, so that it can start again on what its cache holds.
class CatalogueDevice {
public:
    struct Setup {
        std::shared_ptr<platform::DocumentStore> store;
        QString storeId;
        std::shared_ptr<ShopifyClient> client; // none: no online store
        std::vector<state::ProviderOverride> extra;
    };

    CatalogueDevice()
    {
        boxes_.init(home_.path());
        await(boxes_.open(QStringLiteral("supplier_catalogue")));
        await(boxes_.open(QStringLiteral("products_cache")));
        await(boxes_.open(QStringLiteral("suggestion_cache")));
        await(boxes_.open(OperationJournal::kBox));
    }

    state::ProviderContainer& start(Setup setup)
    {
        stop();
        std::vector<state::ProviderOverride> overrides{
            state::overrideWithValue(preferencesProvider,
                std::make_shared<platform::Preferences>(home_.filePath(QStringLiteral("prefs.ini")))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue(documentStoreProvider, std::move(setup.store)),
            state::overrideWithValue(boxStoreProvider, &boxes_),
            state::overrideWithValue(storeIdProvider, std::move(setup.storeId)),
            state::overrideWithValue(shopifyClientProvider, std::move(setup.client)),
            // Signed out unless the setup brings its own: the supplier list stays empty.
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(home_.filePath(QStringLiteral("accounts.sqlite")), "device")),
        };
        std::move(setup.extra.begin(), setup.extra.end(), std::back_inserter(overrides));
        container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
        container_->read(supplierCatalogueProvider);
        return *container_;
    }
    // Ends the container and waits until its cache has written what it was given.
    void stop()
    {
        if (!container_)
            return;
        std::weak_ptr<SupplierCatalogueCache> cache = container_->read(supplierCatalogueCacheProvider);
        container_.reset();
        processUntil([&] { return cache.expired(); });
    }

    state::ProviderContainer& container() { return *container_; }
    SupplierCatalogueNotifier& catalogue() { return container_->notifier(supplierCatalogueProvider); }
    const QList<SupplierProduct>& rows() { return catalogue().state(); }
    OperationJournal& journal() { return *container().read(operationJournalProvider); }
    platform::Box box() { return boxes_.box(QStringLiteral("supplier_catalogue")); }
    platform::Box suggestionBox() { return boxes_.box(QStringLiteral("suggestion_cache")); }
    // Waits until the first load has written the cache (a load from the cache alone
    // does not write it: wait for its rows instead).
    bool loadedFromStore() { return processUntil([&] { return catalogue().cachedAt().has_value(); }); }

private:
    QTemporaryDir home_;
    platform::BoxStore boxes_;
    std::unique_ptr<state::ProviderContainer> container_;
};

// The fake online store and a client of it whose waits return at once.
struct CatalogueShop {
    fakes::FakeShopifyStore shop;
    std::shared_ptr<ShopifyClient> client;

    CatalogueShop()
    {
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        client = std::make_shared<ShopifyClient>(shop.domain(), shop.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    // The product's backup text; empty when it has none.
    QString backupOf(const QString& productId)
    {
        return shop.product(productId).metafields.value(QStringLiteral("custom.supplierMappings")).value;
    }
};

// A row of a price list, imported now.
inline SupplierProduct catalogueRow(const QString& supplierId, const std::optional<QString>& code, const QString& name,
    const QString& priceListId = QStringLiteral("pl1"), double price = 10)
{
    return SupplierProduct::create(
        {.supplierId = supplierId, .priceListId = priceListId, .supplierName = name, .supplierCode = code, .price = price});
}

} // namespace ravelin::test
