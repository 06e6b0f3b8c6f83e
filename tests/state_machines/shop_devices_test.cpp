// The state machines' devices themselves: work a kill left waiting for the online store,
// or for a commit of the shared store, ends when the devices go, on the container it was
// started on, which is still there, and lets go of what it held.
#include "fakes/fake_shopify_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/platform_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace ravelin;
using test::processUntil;

TEST(ShopDevices, WorkAKillLeftWaitingEndsOnItsContainerWhenTheDevicesGo)
{
    auto devices = std::make_unique<test::ShopDevices>(test::ShopDevices::Options{});
    const QString product = devices->shop().addProduct(QStringLiteral("Glen Dorran 12"), {QStringLiteral("45.00")});
    const QString variant = devices->shop().product(product).variantIds[0];
    const QDateTime now = devices->now();
    devices->killAt(QStringLiteral("GetVariantPrices"), false);
    // How the read ended, and what the work read of its container afterwards.
    struct After {
        std::optional<QString> failure;
        std::optional<QDateTime> clock;
    };
    auto after = std::make_shared<After>();
    const std::shared_ptr<const bool> ended = devices->start(
        [](state::ProviderContainer& device, QString variant, std::shared_ptr<After> after) -> QCoro::Task<> {
            // Named first: g++ 12 mishandles a temporary of a co_await expression.
            QStringList ids{variant};
            try {
                co_await device.read(shopifyCatalogueApiProvider)->getVariantPrices(std::move(ids));
            } catch (const std::exception& e) {
                after->failure = errorMessage(e);
            }
            after->clock = device.read(clockProvider)();
        }(devices->device(0), variant, after));
    ASSERT_TRUE(processUntil([&] { return devices->killed(); }));
    devices->restart(0);
    EXPECT_FALSE(*ended);

    devices.reset();
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(after->failure.has_value());
    EXPECT_EQ(after->clock, std::optional(now));
}

// A kill at a commit of the shared store (as every state machine's own kills are) leaves
// the work waiting while the test runs; as the devices go it ends, and the store, with
// its file's connections, is let go: a run of many cases keeps none of earlier cases'.
TEST(ShopDevices, WorkAStoreKillLeftWaitingEndsAndLetsItsStoreGoWhenTheDevicesGo)
{
    auto killed = std::make_shared<bool>(false);
    // Only the devices hold the stores.
    auto stores = std::make_shared<std::vector<std::shared_ptr<test::CommitFaultStore>>>();
    test::ShopDevices::Options options;
    options.wrapStore = [stores, killed](std::shared_ptr<platform::DocumentStore> own, const QString&) {
        stores->push_back(std::make_shared<test::CommitFaultStore>(std::move(own), killed));
        return std::shared_ptr<platform::DocumentStore>(stores->back());
    };
    options.endKills = [stores] {
        for (const auto& store : *stores)
            store->stop();
    };
    auto devices = std::make_unique<test::ShopDevices>(std::move(options));
    const std::weak_ptr<test::CommitFaultStore> killedStore = stores->front();
    stores->front()->arm(QStringLiteral("/counts/"), test::CommitFault::killBefore);
    const QDateTime now = devices->now();
    struct After {
        std::optional<QString> failure;
        std::optional<QDateTime> clock;
    };
    auto after = std::make_shared<After>();
    const std::shared_ptr<const bool> ended = devices->start(
        [](state::ProviderContainer& device, QString path, std::shared_ptr<After> after) -> QCoro::Task<> {
            const std::shared_ptr<platform::DocumentStore> store = device.read(documentStoreProvider);
            platform::WriteBatch batch;
            batch.set(path, {{QStringLiteral("bottles"), 3}});
            try {
                co_await store->commit(std::move(batch));
            } catch (const std::exception& e) {
                after->failure = errorMessage(e);
            }
            after->clock = device.read(clockProvider)();
        }(devices->device(0), devices->collection(QStringLiteral("counts")) + QStringLiteral("/shelf-1"), after));
    ASSERT_TRUE(processUntil([&] { return *killed; }));
    devices->restart(0);
    EXPECT_FALSE(*ended);
    stores.reset();

    devices.reset();
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(after->failure.has_value());
    EXPECT_EQ(after->clock, std::optional(now));
    EXPECT_TRUE(killedStore.expired());
}
