/*
 * Builds the shop and the devices that the stock take tests run on. The shop owns one fake Shopify
 * store and one backing for the records, a local file or a fake Firestore chosen by the test
 * parameter. Every device gets its own store object over that backing, plus its own boxes,
 * preferences and provider container, so devices see each other's writes only through the stored
 * records. Tests drive a device's engine and read the result through held() and item().
 */
#include "providers/stock/stock_take_fixture.h"

#include "platform/cloud/firestore_rest_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/stock_take_item_watch.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/cloud/cloud_test_support.h"
#include "support/listen_counting_store.h"

namespace ravelin::test {

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Local ? "local" : "cloud";
}

// The boxes are opened and the catalogue is written before the container exists, so a provider
// finds them ready on its first read. The catalogue is a snapshot: variants added to the shop
// later do not reach this device.
StockTakeDevice::StockTakeDevice(std::shared_ptr<platform::DocumentStore> documents, QString deviceId,
    std::shared_ptr<ShopifyClient> client, const Catalogue& catalogue, std::function<QDateTime()> clock)
    : id(std::move(deviceId)), store(std::move(documents))
{
    boxes.init(home.path());
    for (const char* name : {"stock_take_draft", "products_cache", "device_info"})
        await(boxes.open(QString::fromLatin1(name)));
    await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
    prefs = std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")));
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue(documentStoreProvider, store),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, StockTakeShop::kStoreId),
        state::overrideWithValue(deviceIdProvider, id),
        state::overrideWithValue(clockProvider, std::move(clock)),
        state::overrideWithValue(shopifyClientProvider, std::move(client)),
    });
}

// The container holds a plain pointer to boxes, so it is torn down here, before any member is
// destroyed.
StockTakeDevice::~StockTakeDevice() { container.reset(); }

const StockTakeActiveState& StockTakeDevice::held()
{
    const StockTakeActiveState* state = engine().held();
    if (!state) {
        ADD_FAILURE() << id.toStdString() << " holds no session: " << engine().state().error().toStdString();
        // Static, because the function returns a reference that has to outlive the call. The
        // failure is already recorded, so the test can run on to its other checks.
        static const StockTakeActiveState none;
        return none;
    }
    return *state;
}

// The reference points into the held state; a test that needs the item's earlier values has to
// copy it. Without a session, the empty state from held() makes this report a second failure.
const StockTakeItem& StockTakeDevice::item(const QString& variantId)
{
    const StockTakeItem* found = held().items.find(variantId);
    if (!found) {
        ADD_FAILURE() << id.toStdString() << " holds no item " << variantId.toStdString();
        static const StockTakeItem none;
        return none;
    }
    return *found;
}

void StockTakeDevice::open(const QString& sessionId)
{
    // Taken before loading starts. Read afterwards, the number could already include the awaited
    // delivery, and the wait below would run until it timed out.
    const qsizetype before = changeReads ? changeReads() : 0;
    await(engine().loadSession(sessionId));
    // An error also ends the wait, so a test can open an unknown id and look at the error state.
    EXPECT_TRUE(processUntil([&] { return engine().held() || engine().state().hasError(); }));
    // Once the whole list is read, the live list follows what changes from its newest
    // stamp: until that read is answered, another device's write still shows here.
    if (changeReads && engine().held()) {
        EXPECT_TRUE(processUntil([&] { return changeReads() > before; }));
    }
}

bool StockTakeDevice::until(const std::function<bool(const StockTakeActiveState&)>& condition, int timeoutMs)
{
    return processUntil(
        [&] {
            // While a session is loading or after one is closed there is no state, which counts as
            // not yet met, so the condition never sees a null.
            const StockTakeActiveState* state = engine().held();
            return state && condition(*state);
        },
        timeoutMs);
}

StockTakeShop::StockTakeShop(std::optional<std::chrono::milliseconds> cloudRequestTimeout) : cloudRequestTimeout(cloudRequestTimeout)
{
    platform::CrashLog::init();
    shop = store.addLocation(QStringLiteral("Shop Floor"));
    bar = store.addLocation(QStringLiteral("Bar"));
    // The parameter is already set when the fixture is constructed, so the backing can be chosen
    // here.
    if (GetParam() == Backend::Cloud)
        cloud = makeFakeFirestore(dir.path());
}

StockTakeShop::~StockTakeShop() = default;

std::shared_ptr<platform::DocumentStore> StockTakeShop::newStore(std::chrono::milliseconds poll)
{
    if (GetParam() == Backend::Local) {
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = poll;
        // Each call opens the same file, which is how separate devices, and a test's own
        // repository, share records.
        return std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite")), options);
    }
    platform::FirestoreRestOptions options = fastOptions(cloud->baseUrl());
    options.pollInterval = poll;
    // With both intervals equal, polling has no room to slow down, and a test can rely on the
    // interval it asked for.
    options.longestPollInterval = poll;
    if (cloudRequestTimeout)
        options.requestTimeoutMs = int(cloudRequestTimeout->count());
    return std::make_shared<platform::FirestoreRestStore>(options, testNetwork(), signedOut());
}

std::unique_ptr<StockTakeDevice> StockTakeShop::device(const QString& deviceId, std::chrono::milliseconds poll)
{
    // Counts the deliveries of listens filtered on the change stamp, which open() waits for. The
    // lambda below shares ownership of the counter, so it stays valid as long as the device keeps
    // it.
    auto counting = std::make_shared<ListenCountingStore>(newStore(poll), ListenCountingStore::Counted{.filteredField = StockTakeItemWatch::kChangedAt});
    auto made = std::make_unique<StockTakeDevice>(counting, deviceId, client, catalogue(), clock);
    made->changeReads = [counting] { return counting->delivered(); };
    return made;
}

Catalogue StockTakeShop::catalogue()
{
    ShopifyCatalogueApi api(client);
    return await(api.getProducts({}));
}

QString StockTakeShop::addVariant(const QString& title, qint64 atShop, const QString& price, qint64 atBar, const QString& status)
{
    const QString product = store.addProduct(title, {price}, status);
    const QString variant = store.product(product).variantIds[0];
    store.stock(itemOf(variant), shop, atShop);
    // The shop's level is set even for 0 or a negative quantity, but the bar's only above 0.
    if (atBar > 0)
        store.stock(itemOf(variant), bar, atBar);
    return variant;
}

} // namespace ravelin::test
