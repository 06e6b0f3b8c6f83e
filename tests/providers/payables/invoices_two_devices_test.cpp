#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

enum class Backend { Local, Cloud };

// Two devices of the shop with their invoice lists, on two instances of the embedded
// store over one file or on the fake cloud database.
class InvoicesTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == Backend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        b.stop();
        a.stop();
    }

    InvoicesNotifier& device(test::SecondDevice& slot)
    {
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        state::ProviderContainer& container = slot.start({store, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-2"))}});
        return container.notifier(invoicesProvider);
    }
    static bool holds(test::SecondDevice& slot, const QString& id)
    {
        const QList<Invoice>& list = slot.container().read(invoicesProvider);
        return std::any_of(list.begin(), list.end(), [&](const Invoice& invoice) { return invoice.id == id; });
    }
    static Invoice numbered(const QString& number)
    {
        return Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s1",
            .supplierName = "Acme", .amount = 120, .invoiceNumber = number});
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(InvoicesTwoDevices, ANewInvoiceReachesTheOtherDeviceWhichCannotCreateItAgainAndADeleteLeavesBoth)
{
    InvoicesNotifier& onA = device(a);
    const Invoice first = numbered("INV-1");
    await(onA.create(first));

    // B's list has not had its first delivery yet: the store's own check refuses it.
    InvoicesNotifier& onB = device(b);
    ASSERT_FALSE(holds(b, first.id));
    try {
        await(onB.create(numbered("INV-1")));
        FAIL() << "the second device created the invoice again";
    } catch (const DuplicateInvoiceException& e) {
        EXPECT_EQ(e.id(), first.id);
        EXPECT_EQ(e.message(), "Invoice INV-1 from Acme already exists.");
    }
    ASSERT_TRUE(processUntil([&] { return holds(b, first.id); }, 10000));

    // A's next invoice reaches B's list live.
    const Invoice second = numbered("INV-2");
    await(onA.create(second));
    ASSERT_TRUE(processUntil([&] { return holds(b, second.id); }, 10000));
    EXPECT_EQ(b.container().read(invoicesProvider).size(), 2);

    await(onA.remove(first.id));
    EXPECT_FALSE(holds(a, first.id));
    EXPECT_TRUE(processUntil([&] { return !holds(b, first.id); }, 10000));
    EXPECT_TRUE(holds(a, second.id) && holds(b, second.id));
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoicesTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud),
    [](const ::testing::TestParamInfo<Backend>& info) { return info.param == Backend::Local ? "Local" : "Cloud"; });

} // namespace
