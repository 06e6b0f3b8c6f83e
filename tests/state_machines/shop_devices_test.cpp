// The state machines' devices themselves: work a kill left waiting for the online store
// ends when the devices go, on the container it was started on, which is still there.
#include "fakes/fake_shopify_store.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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
