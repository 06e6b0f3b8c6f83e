/*
 * Builds several devices that share one document and account file in a temporary folder, so that a
 * write by one can reach another as it would in a shop. A device's settings, stores, boxes and
 * sign-in are ready before its provider container is made, because the container receives them as
 * overrides. Signing in then ties the device to the shop through a membership document and starts
 * the reading of the sets. The devices of a test share one clock and one area registry, and
 * teardown ends their containers while the folder and the fake online store still exist.
 */
#pragma once

#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/bar/shop_device_overrides.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/pricing/advent_config_notifier.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_repository.h"
#include "repositories/pricing/recording_store.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace ravelin::test {

// Devices of one shop on the embedded store (one file), each signed in to the store
// of the fake online store, with the areas the test registers.
struct AdventDevices : ShopifyFixture {
    struct Device {
        std::shared_ptr<platform::Preferences> prefs;
        std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
        std::shared_ptr<RecordingStore> documents;
        std::shared_ptr<platform::EmbeddedAuthService> auth;
        std::unique_ptr<platform::BoxStore> boxes = std::make_unique<platform::BoxStore>();
        // Declared last so that it is destroyed before the stores and boxes it was built on; the
        // boxes reach its overrides as a raw pointer.
        std::unique_ptr<state::ProviderContainer> container;

        AdventSetsNotifier& sets() { return container->notifier(adventSetsProvider); }
        QList<AdventSet> list() { return container->read(adventSetsProvider); }
        // Returns a copy, so the result stays as it was read even when the list changes later; an
        // unknown id gives nullopt.
        std::optional<AdventSet> set(const QString& id)
        {
            for (const AdventSet& set : list()) {
                if (set.id == id)
                    return set;
            }
            return std::nullopt;
        }
    };

    static inline const QString kEmail = QStringLiteral("ann@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    // Comes before the devices, so the folder outlives them and the files they have open.
    QTemporaryDir dir;
    // The devices' clock callback reads this field, so a test that changes it moves the time for
    // devices already made.
    QDateTime now = QDateTime(QDate(2026, 11, 2), QTime(9, 0));
    QString storeId = FirestoreRepository::sanitiseStoreId(store.domain());
    std::shared_ptr<AreaRegistry> areas;
    // Held by pointer so that the references handed to tests stay valid when a further device
    // makes the vector grow.
    std::vector<std::unique_ptr<Device>> devices;
    bool registered = false;

    explicit AdventDevices(std::function<void(AreaRegistry&)> registerAreas)
        : areas([&] {
            auto registry = std::make_shared<AreaRegistry>();
            registerAreas(*registry);
            return registry;
        }())
    {
        platform::CrashLog::init();
    }
    ~AdventDevices() override
    {
        for (auto& device : devices) {
            // Lets a product load that is still running finish before its container is taken away.
            processUntil([&] { return !device->container->read(productsProvider).isLoading(); });
            device->container.reset();
        }
    }

    Device& device(std::vector<state::ProviderOverride> extra = {})
    {
        auto d = std::make_unique<Device>();
        // The count before this device is added: 0 for the first, which gives the folder "0" and
        // the name "device-0", then 1, and so on.
        const QString folder = dir.filePath(QString::number(devices.size()));
        QDir().mkpath(folder);
        d->prefs = std::make_shared<platform::Preferences>(folder + "/prefs.ini");
        d->prefs->setString("shopify_store_url", store.domain());
        await(d->secrets->write("shopify_access_token", store.accessToken()));
        d->documents = std::make_shared<RecordingStore>(
            std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")));
        d->auth = std::make_shared<platform::EmbeddedAuthService>(
            dir.filePath("store.sqlite"), QStringLiteral("device-%1").arg(devices.size()));
        d->boxes->init(folder);
        await(d->boxes->open("products_cache"));
        await(d->boxes->open("device_info"));
        await(d->boxes->open(OperationJournal::kBox));
        auto overrides =
            shopDeviceOverrides(d->prefs, d->secrets, d->documents, d->boxes.get(), store.baseUrl(), [this] { return now; });
        overrides.push_back(state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, d->auth));
        overrides.push_back(state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, areas));
        for (auto& o : extra)
            overrides.push_back(std::move(o));
        d->container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // Taken before the move, which empties the local pointer but leaves the Device at the same
        // address.
        Device& made = *d;
        devices.push_back(std::move(d));
        return made;
    }

    void signIn(Device& d)
    {
        // exchange sets the flag and returns its old value, so the first device creates the
        // account and its membership, and later ones sign in to that account.
        if (!std::exchange(registered, true)) {
            const auto user = await(d.auth->registerAccount(kEmail, kPassword));
            await(FirestoreMembershipRepository(d.documents).save(user.uid, {storeId, StoreMembership::kAdmin, kEmail}));
        } else {
            await(d.auth->signIn(kEmail, kPassword));
        }
        d.container->notifier(authNotifierProvider).refresh();
        // A failed ASSERT leaves this function alone, which must return void for it, so
        // signedInDevice would still hand back the device.
        ASSERT_TRUE(processUntil([&] { return d.container->read(listenerStoreIdProvider) == storeId; }));
        d.container->read(adventSetsProvider); // kept live from here
    }

    Device& signedInDevice(std::vector<state::ProviderOverride> extra = {})
    {
        Device& d = device(std::move(extra));
        signIn(d);
        return d;
    }

    QString collection() const { return "stores/" + storeId + "/advent_sets"; }

    AdventSet newSet(const QString& name, AdventPreset preset = AdventPreset::advent25, int minutes = 0)
    {
        // The minutes shift the creation time from 09:00, so 2 gives 09:02; tests pass different
        // values where the order of the list matters.
        return AdventSet::create(name, preset, QStringLiteral("Ann"), preset == AdventPreset::flight ? 6 : 25,
            now.addSecs(60 * minutes));
    }

    static AdventSetLine line(const QString& variantId, AdventSource source = AdventSource::shopBottle)
    {
        AdventSetLine line;
        line.variantId = variantId;
        line.productTitle = "Bottle " + variantId;
        line.source = source;
        return line;
    }
};

} // namespace ravelin::test
