/*
 * Builds the fixture the stock-take benches run on: a fake online store and a cached catalogue
 * seeded from one loop, so that both agree on ids and quantities, and devices wired to them
 * through provider overrides. Seeding calls the fake store directly, which is possible only until
 * the constructor's end moves it to its own thread; later access is queued there while the caller
 * blocks. A device copies the catalogue into its own cache and shares the shop's client, so the
 * shop is made first.
 */
#include "stock_take_shop.h"

#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "services/online_store/catalogue_cache.h"
#include "support/wait.h"

#include <QMetaObject>

namespace bench {

using namespace ravelin;

// Pads the index to eight digits, so 42 gives "7700000042".
QString StockTakeShop::barcodeOf(int i) { return QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0')); }

StockTakeShop::StockTakeShop(int items)
{
    shopify_.setBudget(1e12, 1e12);
    shop = shopify_.addLocation(QStringLiteral("Shop"));
    for (int i = 0; i < items; ++i) {
        const QString productId = shopify_.addProduct(QStringLiteral("Spirit %1").arg(i), {QStringLiteral("24.99")});
        const QString variantId = shopify_.product(productId).variantIds[0];
        const QString itemId = shopify_.variant(variantId).itemId;
        // Quantities cycle from 1 to 12: item 11 holds 12 and item 12 holds 1 again. The
        // catalogue's level below uses the same formula and must change with it.
        shopify_.stock(itemId, shop, 1 + i % 12);
        ShopifyProduct product;
        product.id = productId;
        product.title = QStringLiteral("Spirit %1").arg(i);
        product.status = QStringLiteral("ACTIVE");
        ProductVariant variant;
        variant.id = variantId;
        variant.price = QStringLiteral("24.99");
        variant.unitCost = 11.37;
        variant.barcode = barcodeOf(i);
        variant.inventoryItemId = itemId;
        variant.inventoryLevels = {{shop, QStringLiteral("Shop"), 1 + i % 12, 1 + i % 12}};
        product.variants = {variant};
        catalogue.append(makeProductRecord(std::move(product)));
        // Appended once per pass, so position i here is the item whose barcode is barcodeOf(i);
        // the scan bench relies on that.
        variantIds.append(variantId);
    }
    ShopifyTransport transport;
    transport.baseUrl = shopify_.baseUrl();
    // Returns at once, so a wait the client makes through this hook adds no time to a measurement.
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    client = std::make_shared<ShopifyClient>(shopify_.domain(), shopify_.accessToken(), ShopifyClient::kApiVersion, transport);
    thread_.setObjectName(QStringLiteral("fake-online-store"));
    shopify_.moveToThread(&thread_);
    thread_.start();
}

StockTakeShop::~StockTakeShop()
{
    // The store ends on the thread that made it, its connections with it.
    QThread* const home = QThread::currentThread();
    // Qt lets an object be pushed only from the thread it lives on, so the move runs there, while
    // that thread's event loop still turns. After it, onStore would deadlock when called from this
    // thread.
    onStore([home](fakes::FakeShopifyStore& store) { store.moveToThread(home); });
    thread_.quit();
    thread_.wait();
}

void StockTakeShop::onStore(const std::function<void(fakes::FakeShopifyStore&)>& work)
{
    // Blocking keeps the captured references valid until the work ends; a call from the store's
    // own thread would deadlock.
    QMetaObject::invokeMethod(&shopify_, [this, &work] { work(shopify_); }, Qt::BlockingQueuedConnection);
}

StockTakeDevice::StockTakeDevice(const QString& file, const QString& id, const StockTakeShop& shop)
{
    platform::LocalDocumentStoreOptions options;
    options.pollInterval = std::chrono::milliseconds(50);
    store = std::make_shared<platform::LocalDocumentStore>(file, options);
    boxes.init(home.path());
    for (const char* name : {"stock_take_draft", "products_cache", "device_info", "tab_prefs"})
        test::await(boxes.open(QString::fromLatin1(name)));
    // Needs its box opened above, and comes before the container so that providers find the
    // catalogue already cached.
    test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(shop.catalogue));
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(preferencesProvider,
            std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue(documentStoreProvider, store),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, StockTakeShop::kStoreId),
        state::overrideWithValue(deviceIdProvider, id),
        state::overrideWithValue(shopifyClientProvider, shop.client),
    });
}

} // namespace bench
