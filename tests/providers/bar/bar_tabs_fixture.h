#pragma once

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/bar_tab_providers.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/till_sale_completion.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/platform_providers.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/shopify_fixture.h"
#include "shop_device_overrides.h"
#include "state/provider_container.h"
#include "support/listen_counting_store.h"
#include "support/refusing_store.h"

#include <QDir>
#include <QTemporaryDir>

namespace ravelin::test {

using ravelin::fakes::FakeShopifyStore;

// The shop's devices: each a container of its own with its own boxes and its own
// instance of the embedded store on one shared file, all on one fake online store.
struct BarTabs : ravelin::test::ShopifyFixture {
    using Fault = FakeShopifyStore::Fault;
    using Tabs = QList<DraftOrder>;

    struct Device {
        QString folder;
        std::shared_ptr<platform::Preferences> prefs;
        std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
        std::shared_ptr<platform::LocalDocumentStore> documents;
        // The device's view of the shared store, which a test can make refuse writes.
        std::shared_ptr<test::RefusingStore> refusing;
        // Counts the snapshots of the change signal the device has read.
        std::shared_ptr<test::ListenCountingStore> signalReads;
        std::unique_ptr<platform::BoxStore> boxes = std::make_unique<platform::BoxStore>();
        std::unique_ptr<state::ProviderContainer> container;
        state::Subscription keep;

        BarTabsNotifier& tabs() { return container->notifier(barTabsProvider); }
        TillSaleCompletionNotifier& tillSales() { return container->notifier(tillSaleCompletionProvider); }
        state::AsyncValue<Tabs> value() { return container->read(barTabsProvider); }
        Tabs list() { return value().valueOr({}); }
        platform::Box box() { return boxes->box(BarTabsNotifier::kBox); }
    };

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 3, 6), QTime(21, 0));
    QString bar = store.addLocation("Brindle's Bar");
    QString gin = variantOf(store.addProduct("Brindle's Bar Gin 25ml", {"4.50"}));
    QString rum = variantOf(store.addProduct("Brindle's Bar Rum 25ml", {"5.00"}));
    std::vector<std::unique_ptr<Device>> devices;
    // The store's draft orders as another device's client sees them.
    ShopifyDraftOrdersApi elsewhere{client};

    BarTabs() { platform::CrashLog::init(); }
    ~BarTabs() override
    {
        for (auto& device : devices) {
            if (device->container)
                device->tabs().waitForSaves();
            device->keep = {};
            device->container.reset();
        }
    }

    QString variantOf(const QString& product) { return store.product(product).variantIds[0]; }

    // A device of the shop: configured for the online store unless told otherwise,
    // with a box already holding `boxText` when given. A slow poll keeps it from seeing
    // the other devices' signals once it has read the signal document at start. Returned
    // once the store's tabs are loaded, or at once without `waitForLoad`.
    Device& device(bool configured = true, std::optional<QString> boxText = {}, std::chrono::milliseconds poll = std::chrono::milliseconds(50),
        bool waitForLoad = true)
    {
        auto d = std::make_unique<Device>();
        d->folder = dir.filePath(QString::number(devices.size()));
        QDir().mkpath(d->folder);
        d->prefs = std::make_shared<platform::Preferences>(d->folder + "/prefs.ini");
        if (configured) {
            d->prefs->setString("shopify_store_url", store.domain());
            await(d->secrets->write("shopify_access_token", store.accessToken()));
        }
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = poll;
        d->documents = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"), options);
        d->refusing = std::make_shared<test::RefusingStore>(d->documents);
        d->signalReads = std::make_shared<test::ListenCountingStore>(d->refusing,
            test::ListenCountingStore::Counted{
                .documentPath = FirestoreBarTabSyncRepository::kCollection + "/" + FirestoreBarTabSyncRepository::kSignal});
        d->boxes->init(d->folder);
        await(d->boxes->open(BarTabsNotifier::kBox));
        if (boxText)
            d->boxes->box(BarTabsNotifier::kBox).put(BarTabsNotifier::kDataKey, *boxText);
        d->container = std::make_unique<state::ProviderContainer>(
            test::shopDeviceOverrides(d->prefs, d->secrets, d->signalReads, d->boxes.get(), store.baseUrl(), [this] { return now; }));
        d->keep = d->container->listen(openBarTabsCountProvider, [](const auto&, const auto&) {});
        Device& made = *d;
        devices.push_back(std::move(d));
        if (configured) {
            EXPECT_TRUE(processUntil([&] { return made.container->read(shopifyClientProvider) != nullptr; }));
        }
        if (waitForLoad) {
            EXPECT_TRUE(processUntil([&] { return !made.value().isLoading(); }));
        }
        if (configured) {
            EXPECT_TRUE(processUntil([&] { return made.signalReads->delivered() > 0; }));
        }
        return made;
    }

    // A tab in the store with one line, opened on the device.
    DraftOrder openInStore(Device& d, const QString& name, const QString& variant)
    {
        const DraftOrder tab = await(d.tabs().openTab(name));
        await(d.tabs().addItem(tab.localId, variant));
        return tabOf(d, tab.localId);
    }
    static DraftOrder tabOf(Device& d, const QString& localId)
    {
        for (const DraftOrder& tab : d.list()) {
            if (tab.localId == localId)
                return tab;
        }
        ADD_FAILURE() << "no tab " << localId.toStdString();
        return {};
    }
    static QStringList names(const Tabs& tabs)
    {
        QStringList out;
        for (const DraftOrder& tab : tabs)
            out.append(tab.tabName.value_or("-"));
        return out;
    }
    // Each line of the tab in the store as "title ×quantity".
    QStringList storeLines(const QString& draftOrderId)
    {
        QStringList out;
        for (const auto& line : store.data().draftOrders[draftOrderId].lines)
            out.append(line.title + " x" + QString::number(line.quantity));
        return out;
    }
    template <typename T>
    QString failureOf(QCoro::Task<T>&& task)
    {
        return ShopifyFixture::failureOf(std::move(task));
    }
};

} // namespace ravelin::test
