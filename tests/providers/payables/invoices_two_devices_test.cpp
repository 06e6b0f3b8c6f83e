#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/gate_store.h"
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

    // The device's store; `gated`, behind the gate, which can hold one of its writes.
    InvoicesNotifier& device(test::SecondDevice& slot, bool gated = false)
    {
        std::shared_ptr<platform::DocumentStore> store = newStore();
        if (gated) {
            gate = std::make_shared<test::GateStore>(store);
            store = gate;
        }
        state::ProviderContainer& container = slot.start({store, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-2"))}});
        return container.notifier(invoicesProvider);
    }
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        return test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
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
    std::shared_ptr<test::GateStore> gate;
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

// Both devices inside the create of one supplier invoice at once: A is held at its
// invoice's write, having checked the list and the store and found nothing, while B
// adds the same number (in other letters); B is refused as a duplicate of A's invoice,
// and one invoice is stored. Once that invoice is deleted, the number can be added again.
TEST_P(InvoicesTwoDevices, OneInvoiceAddedOnBothDevicesAtOnceIsMadeOnceAndTheOtherIsToldItExists)
{
    InvoicesNotifier& onA = device(a, true);
    InvoicesNotifier& onB = device(b);
    const Invoice first = numbered("INV-9");
    gate->holdNext("/invoices/");
    QCoro::Task<> creating = onA.create(first);
    ASSERT_TRUE(processUntil([&] { return gate->holding(); }, 10000));
    try {
        await(onB.create(numbered("inv-9")));
        FAIL() << "the second device created the invoice as well";
    } catch (const DuplicateInvoiceException& e) {
        EXPECT_EQ(e.id(), first.id);
        EXPECT_EQ(e.message(), "Invoice inv-9 from Acme already exists.");
    }
    gate->release();
    await(std::move(creating));
    const FirestoreInvoiceRepository shared(newStore(), kStoreId);
    const QList<Invoice> stored = await(shared.getAll());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).id, first.id);

    // The number's claim outlives its invoice without keeping the number out.
    await(onA.remove(first.id));
    ASSERT_TRUE(processUntil([&] { return !holds(b, first.id); }, 10000));
    const Invoice again = numbered("INV-9");
    await(onB.create(again));
    EXPECT_TRUE(holds(b, again.id));
}

TEST_P(InvoicesTwoDevices, APaymentRecordedOnBothDevicesAtOnceFromTheSamePaymentsIsMadeOnceAndTheOtherIsToldSo)
{
    InvoicesNotifier& onA = device(a);
    const Invoice invoice = numbered("INV-7");
    await(onA.create(invoice));
    InvoicesNotifier& onB = device(b);
    ASSERT_TRUE(processUntil([&] { return holds(b, invoice.id); }, 10000));

    // Both dialogs showed the invoice with no payment, so both payments are named alike.
    const auto recorded = [&](const QString& reference) {
        InvoicePayment payment = InvoicePayment::create({.amount = 120,
            .paymentDate = QDateTime(QDate(2025, 3, 5), QTime(0, 0)), .method = PaymentMethod::bacs, .reference = reference});
        payment.id = InvoicePayment::idWorkedOutFrom(invoice.id, {});
        return payment;
    };
    const auto failureOf = [](QCoro::Task<> task) {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return QString();
    };
    QCoro::Task<> fromA = onA.addPayment(invoice.id, recorded("from A"), 120);
    QCoro::Task<> fromB = onB.addPayment(invoice.id, recorded("from B"), 120);
    const QString failedOnA = failureOf(std::move(fromA));
    const QString failedOnB = failureOf(std::move(fromB));
    ASSERT_NE(failedOnA.isEmpty(), failedOnB.isEmpty()) << failedOnA.toStdString() << " / " << failedOnB.toStdString();
    const QString refusal = failedOnA.isEmpty() ? failedOnB : failedOnA;
    EXPECT_EQ(refusal,
        "Another device recorded a payment of £120.00 dated 05/03/2025 on this invoice meanwhile, so this one was not "
        "recorded. Close this, look at the invoice's payments, then record what is still owed.");

    const std::shared_ptr<FirestoreInvoiceRepository> repository = a.container().read(invoiceRepositoryProvider);
    QList<InvoicePayment> stored = await(repository->getPayments(invoice.id));
    ASSERT_EQ(stored.size(), 1);
    const QString madeBy = failedOnA.isEmpty() ? QStringLiteral("from A") : QStringLiteral("from B");
    EXPECT_EQ(stored[0].reference, madeBy);

    // The device that made it, trying again (its answer lost), goes on and makes no second.
    InvoicesNotifier& maker = failedOnA.isEmpty() ? onA : onB;
    await(maker.addPayment(invoice.id, recorded(madeBy), 120));
    stored = await(repository->getPayments(invoice.id));
    EXPECT_EQ(stored.size(), 1);
    const std::optional<Invoice> listed = await(repository->getInvoice(invoice.id));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, InvoiceStatus::paid);
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoicesTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud),
    [](const ::testing::TestParamInfo<Backend>& info) { return info.param == Backend::Local ? "Local" : "Cloud"; });

} // namespace
