#pragma once

#include "fakes/fake_shopify_store.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/alert_sound_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "providers/store_id_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/recording_alert_sounds.h"
#include "support/core/second_device.h"
#include "support/manual_timers.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace ravelin::test {

// The shop's online store with a shop floor, a warehouse and the bar, and the devices
// of the shop running the sales monitor on the test's clock (Wednesday 10 June 2026,
// 09:30 in London: in the default hours) with timers it drives and sounds it records.
struct MonitorShop : ::testing::Test, ShopifyStandIn {
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    using Line = fakes::FakeShopifyStore::OrderLine;

    struct Device {
        SecondDevice slot;
        std::shared_ptr<RecordingAlertSounds> sounds = std::make_shared<RecordingAlertSounds>();
        state::Subscription keep;
        int pollsEnded = 0;
        state::ProviderContainer& container() { return slot.container(); }
        SalesMonitorNotifier& monitor() { return container().notifier(salesMonitorProvider); }
        const SalesMonitorState& state() { return monitor().state(); }
    };

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 6, 10), QTime(9, 30));
    ManualTimers timers{now};
    QString shop = store.addLocation(QStringLiteral("Shop Floor"));
    QString warehouse = store.addLocation(QStringLiteral("Warehouse"));
    QString bar = store.addLocation(QStringLiteral("Brindle's Bar"));
    std::unique_ptr<fakes::FakeFirestore> cloud;
    Device a;
    Device b;
    int orderCount = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        store.setBudget(1e7, 1e6);
    }
    void TearDown() override
    {
        b.slot.stop();
        a.slot.stop();
    }

    // The device on the embedded store over the shop's file, or on the fake cloud
    // database when there is one; `before` runs on its container before the monitor is
    // first read (its settings).
    state::ProviderContainer& startDevice(Device& d, const std::function<void(state::ProviderContainer&)>& before = {},
        const std::function<std::shared_ptr<platform::DocumentStore>(std::shared_ptr<platform::DocumentStore>)>& wrap = {})
    {
        std::shared_ptr<platform::DocumentStore> documents =
            deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(100));
        if (wrap)
            documents = wrap(std::move(documents));
        const QString deviceId = &d == &a ? QStringLiteral("device-a") : QStringLiteral("device-b");
        state::ProviderContainer& c = d.slot.start({documents, kStoreId, [this] { return now; }, client,
            {QStringLiteral("products_cache"), OperationJournal::kBox},
            {state::overrideWithValue(timerFactoryProvider, timers.factory()),
                state::overrideWithValue<std::shared_ptr<AlertSoundService>>(alertSoundServiceProvider, d.sounds),
                state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), deviceId))}});
        c.notifier(shopLocationIdProvider).set(shop);
        if (before)
            before(c);
        d.keep = c.listen(salesMonitorProvider, [&d](const std::optional<SalesMonitorState>& prev, const SalesMonitorState& next) {
            if (prev && prev->isPolling && !next.isPolling)
                ++d.pollsEnded;
        });
        return c;
    }
    static void enable(state::ProviderContainer& c) { c.notifier(salesMonitorEnabledProvider).set(true); }
    // Waits until the device has ended that many polls or reveals since it started.
    static bool polled(Device& d, int count) { return processUntil([&] { return d.pollsEnded >= count; }, 20'000); }
    void advance(int seconds) { timers.advance(std::chrono::seconds(seconds)); }

    // A product with one variant stocked at the shop (none: not stocked there); gives
    // the variant id.
    QString product(const QString& title, std::optional<qint64> atShop = std::nullopt, qint64 atBar = 10)
    {
        const QString variant = store.product(store.addProduct(title)).variantIds[0];
        if (atShop)
            store.stock(itemOf(variant), shop, *atShop);
        store.stock(itemOf(variant), bar, atBar);
        return variant;
    }
    QString itemOf(const QString& variant) { return store.variant(variant).itemId; }
    qint64 at(const QString& variant, const QString& location)
    {
        const auto& levels = store.item(itemOf(variant)).levels;
        return levels.contains(location) ? levels[location].available : -999;
    }
    bool stockedAt(const QString& variant, const QString& location)
    {
        const auto& item = store.item(itemOf(variant));
        return item.levels.contains(location) && item.levels[location].active;
    }
    static Line line(const QString& title, const QString& variant, qint64 quantity = 1, const QString& variantTitle = {})
    {
        return Line{{}, title, variant, quantity, QStringLiteral("10.00"), variantTitle};
    }
    // An order made `minutesAgo` before now, shipped from the location (none: it has no
    // fulfilment orders), online or rung up at the shop's till.
    QString sale(QList<Line> lines, const QString& location, bool online = true, int minutesAgo = 5, const QString& total = "21.50")
    {
        fakes::FakeShopifyStore::Order o;
        o.name = QStringLiteral("#%1").arg(1001 + orderCount++);
        o.createdAt = now.addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODate);
        o.totalPrice = total;
        o.lines = std::move(lines);
        o.channelInformation = QJsonObject{
            {"channelDefinition", QJsonObject{{"handle", online ? "online_store" : "point_of_sale"}}}};
        return store.addOrder(o, location);
    }
    int requests(const QString& operation) const { return int(store.operations().count(operation)); }
    // The search of the n-th orders read.
    QString search(int n) const
    {
        int seen = 0;
        for (qsizetype i = 0; i < store.operations().size(); ++i) {
            if (store.operations()[i] == QLatin1String("GetOrdersSince") && seen++ == n)
                return store.graphqlBodies()[i].value("variables").toObject().value("query").toString();
        }
        return {};
    }
    static const SaleAlert* alertOf(Device& d, const QString& orderId)
    {
        const auto& alerts = d.state().alerts;
        const auto it = std::find_if(alerts.begin(), alerts.end(), [&](const SaleAlert& x) { return x.orderId == orderId; });
        return it == alerts.end() ? nullptr : &*it;
    }
    void loadCatalogue(Device& d)
    {
        await(d.container().notifier(productsProvider).downloadAll());
        ASSERT_TRUE(processUntil([&] { return !d.container().read(allProductsUnfilteredProvider).valueOr({}).isEmpty(); }));
    }
};

} // namespace ravelin::test
