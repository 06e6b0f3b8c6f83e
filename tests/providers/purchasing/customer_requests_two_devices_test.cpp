/*
 * Runs two devices of one shop side by side on a shared store and checks that what both do at the
 * same moment is either merged or done once. A test starts the devices with device(), acts through
 * their notifiers or containers, and then waits with processUntil, since a change made on one
 * device reaches the other's list only some time later. held() looks into one device's own list,
 * so a wait on it shows what that device has received. The whole set runs once for each backend.
 */
#include "platform/auth/embedded_auth_service.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/customer_request_ordering.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "providers/stock/stock_take_fixture.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"
#include "utils/purchasing/request_sheet.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::Backend;
using ravelin::test::processUntil;

namespace {

// Two devices of the shop keeping customer requests, on two instances of the embedded
// store over one file or on the fake cloud database.
class CustomerRequestsTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        if (GetParam() == Backend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        // Both devices are stopped here, while the directory and the fake cloud they work on still
        // exist; the members themselves are destroyed only after TearDown.
        b.stop();
        a.stop();
    }

    // Starts one device over the store file that both share, with its own device id for signing
    // in. On the local backend cloud.get() is null, and the file is then the only thing the two
    // have in common. The clock is handed over as a function reading `now`, so moving that member
    // moves the time of both devices.
    CustomerRequestsNotifier& device(test::SecondDevice& slot, const QString& deviceId)
    {
        state::ProviderContainer& container = slot.start({test::deviceStore(dir.filePath(QStringLiteral("store.sqlite")), cloud.get(), std::chrono::milliseconds(150)), kStoreId, [this] { return now; }, {}, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), deviceId))}});
        container.read(customerRequestsProvider);
        return container.notifier(customerRequestsProvider);
    }
    static std::optional<CustomerRequest> held(test::SecondDevice& slot, const QString& id)
    {
        // Gives back a copy of the request as this device's list has it, or nothing while it has
        // not arrived, which lets the tests use it as a waiting condition.
        for (const CustomerRequest& r : slot.container().read(customerRequestsProvider)) {
            if (r.id == id)
                return r;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    QDateTime now = QDateTime(QDate(2025, 8, 31), QTime(10, 0));
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(CustomerRequestsTwoDevices, ANoteAndAContactMadeAtOnceOnTwoDevicesAreBothKept)
{
    CustomerRequestsNotifier& onA = device(a, "device-a");
    CustomerRequestsNotifier& onB = device(b, "device-b");

    // A's new request shows on B live, and once arrived in B's badge.
    NewCustomerRequest given{.productText = "Talisker 18", .customerName = "Bob Hay"};
    const CustomerRequest request = await(onA.add(given));
    ASSERT_TRUE(processUntil([&] { return held(b, request.id).has_value(); }, 10000));
    // A changes only what its own list holds, and just after the devices start that list
    // may be read again from the store (empty until it has been).
    ASSERT_TRUE(processUntil([&] { return held(a, request.id).has_value(); }, 10000));
    await(onA.setStatus(request.id, RequestStatus::arrived));
    ASSERT_TRUE(processUntil([&] { return b.container().read(requestsNeedingContactCountProvider) == 1; }, 10000));
    ASSERT_TRUE(processUntil([&] { return held(b, request.id) == held(a, request.id); }, 10000));

    // Neither has seen the other's change when making its own.
    now = now.addSecs(60);
    // Both changes are started before either is awaited. Awaiting the note first would give B time
    // to receive it, and the two writes would no longer compete.
    auto note = onA.addAction(request.id, "rang, no answer");
    auto contact = onB.markContacted(request.id);
    await(std::move(note));
    await(std::move(contact));
    const auto settled = [&](test::SecondDevice& slot) {
        const std::optional<CustomerRequest> r = held(slot, request.id);
        // Three actions are the note, the contact and one that was there before them. If one
        // device's write replaced the other's, only two would be left and the wait would run out.
        return r && r->actions.size() == 3 && r->contactedAt.has_value();
    };
    EXPECT_TRUE(processUntil([&] { return settled(a) && settled(b); }, 10000));
    const CustomerRequest onStore = *held(a, request.id);
    QStringList texts;
    for (const RequestAction& action : onStore.actions)
        texts.append(action.text);
    EXPECT_TRUE(texts.contains("rang, no answer"));
    EXPECT_TRUE(texts.contains("Customer contacted"));
    // The badge counted this request as 1 once it had arrived; the contact recorded by B takes it
    // off again.
    EXPECT_TRUE(processUntil([&] { return b.container().read(requestsNeedingContactCountProvider) == 0; }, 10000));
}

TEST_P(CustomerRequestsTwoDevices, OneSheetImportedOnBothDevicesMakesEachRowOnce)
{
    CustomerRequestsNotifier& onA = device(a, "device-a");
    CustomerRequestsNotifier& onB = device(b, "device-b");
    QStringList lines{"Sales\tDate\tProduct / enquiry\tNotes\tPrice\tStatus\tName\tContact\tEmail\tAction taken"};
    // Each row fills the first eight of the ten columns and leaves out the last two. arg()
    // replaces every %1, so row 3 reads Bottle 3, Customer 3 and 07773, and no two rows are alike.
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("Ann\t05/08/25\tBottle %1\t\t\t\tCustomer %1\t0777%1").arg(i));
    const RequestSheetParse parse = parseRequestSheet(lines.join('\n'), now);
    ASSERT_EQ(parse.requests.size(), 12);

    auto onFirst = onA.importAll(parse.requests);
    auto onSecond = onB.importAll(parse.requests);
    const int byA = await(std::move(onFirst));
    const int byB = await(std::move(onSecond));
    // How the rows are shared out depends on timing: 12 and 0 is as good as 7 and 5. Only the sum
    // is fixed, because a row made by both devices would be counted twice.
    EXPECT_EQ(byA + byB, 12);
    const auto countOn = [&](test::SecondDevice& slot) { return slot.container().read(customerRequestsProvider).size(); };
    EXPECT_TRUE(processUntil([&] { return countOn(a) == 12 && countOn(b) == 12; }, 10000));
    // With all the rows in A's list, a further import of the same sheet finds nothing new to add.
    EXPECT_EQ(await(onA.importAll(parse.requests)), 0);
}

// Both devices press "Add to order" on one request at the same moment: the request's
// claim lets one of them put it on an order, and the other is refused, told who does it
// or that it is on an order already.
TEST_P(CustomerRequestsTwoDevices, ARequestPutOnAnOrderFromTwoDevicesAtOnceIsOrderedOnce)
{
    CustomerRequestsNotifier& onA = device(a, "device-a");
    device(b, "device-b");
    NewCustomerRequest given{.productText = "Talisker 18", .customerName = "Bob Hay"};
    CustomerRequest request = await(onA.add(given));
    ASSERT_TRUE(processUntil([&] { return held(b, request.id).has_value(); }, 10000));
    // The card as both screens show it, its supplier chosen.
    request.supplierId = QStringLiteral("ward");

    // The inner lambda is a coroutine and takes all it needs as parameters, which are copied into
    // its frame. Captures would belong to the lambda object, which is gone at the end of this
    // statement while the coroutine may still be running. The failure text goes out through a
    // shared pointer for the same reason.
    const auto press = [&](test::SecondDevice& slot, std::shared_ptr<QString> failure) {
        return [](state::ProviderContainer& on, CustomerRequest request, std::shared_ptr<QString> failure) -> QCoro::Task<> {
            try {
                co_await putRequestOnOrder(on, request, std::nullopt);
            } catch (const std::exception& e) {
                *failure = QString::fromUtf8(e.what());
            }
        }(slot.container(), request, failure);
    };
    auto failedOnA = std::make_shared<QString>();
    auto failedOnB = std::make_shared<QString>();
    auto onFirst = press(a, failedOnA);
    auto onSecond = press(b, failedOnB);
    await(std::move(onFirst));
    await(std::move(onSecond));
    // Exactly one text must be empty. Two successes and two refusals both make the sides equal and
    // stop the test here.
    ASSERT_NE(failedOnA->isEmpty(), failedOnB->isEmpty()) << failedOnA->toStdString() << " / " << failedOnB->toStdString();
    const QString refused = failedOnA->isEmpty() ? *failedOnB : *failedOnA;
    EXPECT_TRUE(refused == kRequestOrderedAlready || refused.startsWith(QStringLiteral("Putting this request on an order is being done on ")))
        << refused.toStdString();
    const QList<platform::DocumentSnapshot> orders =
        await(a.container().read(documentStoreProvider)->get(platform::Query("stores/" + kStoreId + "/supplier_orders"))).documents;
    ASSERT_EQ(orders.size(), 1);
    // The line count matters beside the order count: two presses landing on one and the same order
    // would still give one order, but with two lines.
    EXPECT_EQ(SupplierOrder::fromMap(orders[0].data).lines.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, CustomerRequestsTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), test::backendName);

} // namespace
