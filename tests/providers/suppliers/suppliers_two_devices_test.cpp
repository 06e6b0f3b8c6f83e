#include "platform/auth/embedded_auth_service.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/stock/stock_take_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::Backend;
using ravelin::test::processUntil;

namespace {

// Two devices of the shop with their supplier lists, on two instances of the embedded
// store over one file or on the fake cloud database, and one fake online store.
class SuppliersTwoDevices : public test::ShopifyFixture, public ::testing::WithParamInterface<Backend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        if (GetParam() == Backend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        b.stop();
        a.stop();
    }

    std::shared_ptr<platform::DocumentStore> newStore()
    {
        constexpr std::chrono::milliseconds poll(200);
        if (GetParam() == Backend::Local) {
            platform::LocalDocumentStoreOptions options;
            options.pollInterval = poll;
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite")), options);
        }
        platform::FirestoreRestOptions options = test::fastOptions(cloud->baseUrl());
        options.pollInterval = poll;
        options.longestPollInterval = poll;
        return std::make_shared<platform::FirestoreRestStore>(options, test::testNetwork(), test::signedOut());
    }
    // A signed-in device whose supplier list has had its first delivery.
    SuppliersNotifier& device(test::SecondDevice& slot)
    {
        state::ProviderContainer& container = slot.start({newStore(), kStoreId, [] { return QDateTime::currentDateTime(); },
            client, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-2"))}});
        SuppliersNotifier& suppliers = container.notifier(suppliersProvider);
        await(suppliers.listed());
        return suppliers;
    }
    static std::optional<Supplier> held(test::SecondDevice& slot, const QString& id)
    {
        for (const Supplier& s : slot.container().read(suppliersProvider)) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(SuppliersTwoDevices, EditsOnEitherDeviceReachTheOtherAndConcurrentFieldChangesBothSurvive)
{
    SuppliersNotifier& onA = device(a);
    SuppliersNotifier& onB = device(b);

    // A supplier the online store's products name, made on A, reaches B.
    const QString gin = store.addProduct(QStringLiteral("Harbour Gin"), {QStringLiteral("30.00")});
    store.setMetafield(gin, "suppliers", "list.single_line_text_field", R"(["Ward Wines"])");
    await(onA.syncFromProducts(await(ShopifyCatalogueApi(client).getProducts({}))));
    // A snapshot of the list read before the write may still arrive: the list holds the
    // supplier once the store's own delivery follows.
    ASSERT_TRUE(processUntil([&] { return a.container().read(suppliersProvider).size() == 1; }, 10000));
    const Supplier made = a.container().read(suppliersProvider).value(0);
    EXPECT_EQ(made.name, "Ward Wines");
    ASSERT_TRUE(processUntil([&] { return held(b, made.id).has_value(); }, 10000));

    // A edits it; B sees the edit live.
    Supplier edited = made;
    edited.moq = 6;
    await(onA.update(made, edited));
    ASSERT_TRUE(processUntil([&] { return held(b, made.id) == edited; }, 10000));

    // Both start from what they hold: A changes the lead time, B adds a price list.
    Supplier onATime = edited;
    onATime.leadTimeDays = 3;
    Supplier onBList = *held(b, made.id);
    onBList.priceLists = {PriceListRef{"pl1", "Spring", "/lists/spring.csv"}};
    auto writeA = onA.update(edited, onATime);
    auto writeB = onB.update(edited, onBList);
    await(std::move(writeA));
    await(std::move(writeB));
    Supplier both = onATime;
    both.priceLists = onBList.priceLists;
    EXPECT_TRUE(processUntil([&] { return held(a, made.id) == both && held(b, made.id) == both; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Backends, SuppliersTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), test::backendName);

} // namespace
