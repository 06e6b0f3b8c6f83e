#pragma once

#include "fakes/fake_firestore.h"
#include "models/online_store/catalogue.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/preferences.h"
#include "providers/stock/stock_take_active_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin::test {

// Where the shop's records live: the embedded file that two store instances share, or
// the fake cloud database.
enum class Backend { Local, Cloud };
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// One device of the shop: its own store instance, boxes, preferences and container,
// with its own device id, on the shop's database and online store.
class StockTakeDevice {
public:
    StockTakeDevice(std::shared_ptr<platform::DocumentStore> store, QString deviceId, std::shared_ptr<ShopifyClient> client,
        const Catalogue& catalogue, std::function<QDateTime()> clock);
    ~StockTakeDevice();

    StockTakeActiveNotifier& engine() { return container->notifier(stockTakeActiveProvider); }
    // The session held; fails the test without one.
    const StockTakeActiveState& held();
    // The held item of the variant; fails the test without one.
    const StockTakeItem& item(const QString& variantId);
    // Opens the session and waits until the engine holds it with its items as the live
    // list first read them (or holds its failure), and, on a device that counts them,
    // until the list's first read of what changed since: what other devices write from
    // then on is seen only after this device's poll.
    void open(const QString& sessionId);
    // Runs the event loop until the held state meets the condition.
    bool until(const std::function<bool(const StockTakeActiveState&)>& condition, int timeoutMs = 10000);

    QString id;
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::Preferences> prefs;
    std::shared_ptr<platform::DocumentStore> store;
    std::unique_ptr<state::ProviderContainer> container;
    // How many snapshots of changes to a live list the store has delivered, on a device
    // whose store counts them.
    std::function<qsizetype()> changeReads;
};

// The online store with two locations and a few products, and the shop's database on
// the backend of the test's parameter.
struct StockTakeShop : ShopifyFixture, ::testing::WithParamInterface<Backend> {
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    // A cloud store's request waits the suite's short limit unless a test that moves
    // megabytes gives a longer one.
    explicit StockTakeShop(std::optional<std::chrono::milliseconds> cloudRequestTimeout = std::nullopt);
    ~StockTakeShop() override;

    // A store instance of one more device, which sees the other devices' writes only
    // after the poll interval (a device that must not see them has a long one).
    std::shared_ptr<platform::DocumentStore> newStore(std::chrono::milliseconds poll = std::chrono::milliseconds(200));
    // A device on a new store instance that sees other devices' writes after the poll,
    // with the catalogue as the online store holds it now.
    std::unique_ptr<StockTakeDevice> device(
        const QString& deviceId, std::chrono::milliseconds poll = std::chrono::milliseconds(200));
    // The online store's catalogue, downloaded.
    Catalogue catalogue();
    // Adds a product with one variant at the price, stocked at the shop (and the bar);
    // gives the variant's id.
    QString addVariant(const QString& title, qint64 atShop, const QString& price = QStringLiteral("10.00"),
        qint64 atBar = 0, const QString& status = QStringLiteral("ACTIVE"));
    QString itemOf(const QString& variantId) { return store.variant(variantId).itemId; }
    qint64 availableAtShop(const QString& variantId) { return store.item(itemOf(variantId)).levels.value(shop).available; }
    QString collection(const QString& name) const { return "stores/" + kStoreId + "/" + name; }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::optional<std::chrono::milliseconds> cloudRequestTimeout;
    QString shop;
    QString bar;
    QDateTime now = QDateTime::currentDateTime();
    std::function<QDateTime()> clock = [this] { return now; };
};

} // namespace ravelin::test
