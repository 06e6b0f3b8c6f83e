/*
 * Checks what happens when two devices link bank ledger lines to invoices at the same time, on the
 * embedded store and on a fake cloud database. Each device writes through its own gate, which can
 * stop a commit after the device has read the line but before its write lands. The tests hold A
 * there, let B change the same line, then release A and look at the stored payments, line and
 * invoice. A rival link must make A fail, while an unrelated change must only make it read again.
 */
#include "models/payables/bank_ledger_entry.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/payables/bank_providers.h"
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

enum class LinkBackend { Local, Cloud };

// Two devices of the shop linking bank ledger lines to invoices by hand, on two instances
// of the embedded store over one file or on the fake cloud database, each device's store
// able to hold a commit so that both are inside one link at once.
class BankLinkTwoDevices : public ::testing::TestWithParam<LinkBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    static inline const QDateTime kPaidOn = QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC);

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        // The fake cloud has to exist before the devices start, because start hands its pointer to
        // each store.
        if (GetParam() == LinkBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.filePath("cloud"));
        gateA = start(a, "device-a");
        gateB = start(b, "device-b");
    }
    void TearDown() override
    {
        // The gates open first, so that a test ended early by a failed assertion does not leave a
        // commit held while its device is being stopped.
        gateA->release();
        gateB->release();
        b.stop();
        a.stop();
    }
    std::shared_ptr<test::GateStore> start(test::SecondDevice& slot, const QString& name)
    {
        // The gate wraps the device's store and is returned as well as installed, so a test can
        // hold the very writes that the device's providers make.
        auto gate = std::make_shared<test::GateStore>(
            test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200)));
        // The store id is fixed for the listeners, so the invoice lists follow the shop without a
        // sign-in step. The sign-in file is named after the device and is separate for each,
        // unlike store.sqlite, which both share.
        slot.start({gate, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath(name + ".sqlite"), name))}});
        return gate;
    }
    static InvoicesNotifier& invoices(test::SecondDevice& slot) { return slot.container().notifier(invoicesProvider); }
    static bool lists(test::SecondDevice& slot, const QString& id)
    {
        const QList<Invoice>& list = slot.container().read(invoicesProvider);
        return std::any_of(list.begin(), list.end(), [&](const Invoice& invoice) { return invoice.id == id; });
    }
    Invoice created(const QString& number, double amount)
    {
        const Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s1",
            .supplierName = "Acme", .amount = amount, .invoiceNumber = number});
        await(invoices(a).create(invoice));
        // A creates the invoice, but B learns of it through its own listener. Waiting here lets a
        // test act on B straight afterwards.
        EXPECT_TRUE(processUntil([&] { return lists(b, invoice.id); }, 10000));
        return invoice;
    }
    BankLedgerEntry storedLine(const QString& id, double amount)
    {
        BankLedgerEntry line;
        line.id = id;
        line.date = kPaidOn;
        line.description = "ACME WINES BACS";
        line.amount = amount;
        line.sourceStatementId = "st1";
        line.categoryId = BankCategory::supplierPayment;
        line.suggestedSupplierId = "s1";
        line.importedAt = kPaidOn;
        // The line is written as a raw map, without a repository, and starts with a suggested
        // supplier and no matched invoice, so a test can see both change when it is linked.
        await(gateA->set(ledgerPath(id), line.toMap()));
        return line;
    }
    QString ledgerPath(const QString& id) const { return "stores/" + kStoreId + "/bank_ledger/" + id; }
    static InvoicePayment linkPayment(const BankLedgerEntry& line)
    {
        // Money out is negative on the ledger but a payment is positive: a line of -120 gives a
        // payment of 120. The line's id is what ties the two together.
        return InvoicePayment::create({.amount = std::abs(line.amount), .paymentDate = line.date, .bankTransactionId = line.id});
    }
    qsizetype paymentsOf(const QString& invoiceId)
    {
        // Counts the payments through the repository, not from a notifier's list.
        return await(a.container().read(invoiceRepositoryProvider)->getPayments(invoiceId)).size();
    }
    // Gives an empty string when the task succeeds, so one comparison can check for success or for
    // an exact message.
    static QString failureOf(QCoro::Task<> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
    std::shared_ptr<test::GateStore> gateA;
    std::shared_ptr<test::GateStore> gateB;
};

TEST_P(BankLinkTwoDevices, OneLineLinkedToTwoInvoicesAtOnceMakesOnePaymentAndTheOtherDeviceIsTold)
{
    const Invoice first = created("INV-1", 120);
    const Invoice second = created("INV-2", 120);
    const BankLedgerEntry line = storedLine("line-1", -120);

    // A has read the free line and is held at its write; B links the same line meanwhile.
    gateA->holdNext(QStringLiteral("/payments/"));
    // The outcome lives in shared pointers because the task goes on after this statement. The
    // lambda captures nothing and takes everything as parameters, which the coroutine copies;
    // captures would die with the temporary lambda.
    auto heldDone = std::make_shared<bool>(false);
    auto heldFailure = std::make_shared<QString>();
    QCoro::Task<> onA = [](InvoicesNotifier* notifier, QString invoiceId, InvoicePayment payment,
                            std::shared_ptr<bool> done, std::shared_ptr<QString> failure) -> QCoro::Task<> {
        try {
            co_await notifier->addPayment(std::move(invoiceId), std::move(payment), 120);
        } catch (const std::exception& e) {
            *failure = errorMessage(e);
        }
        *done = true;
    }(&invoices(a), first.id, linkPayment(line), heldDone, heldFailure);
    // B may act only once A is stopped at its write. Any earlier, A could still read the line
    // after B's link and the overlap would not be tested.
    ASSERT_TRUE(processUntil([&] { return gateA->holding(); }, 10000));
    EXPECT_EQ(failureOf(invoices(b).addPayment(second.id, linkPayment(line), 120)), QString());

    gateA->release();
    // The wrapper has caught any std::exception from addPayment, so the outcome is read from the
    // two flags and not from this await.
    await(std::move(onA));
    ASSERT_TRUE(*heldDone);
    EXPECT_EQ(*heldFailure, "This payment was linked on another device.");

    // The losing link must leave nothing behind: no payment, no match on the line and no change to
    // the first invoice.
    EXPECT_EQ(paymentsOf(first.id), 0);
    EXPECT_EQ(paymentsOf(second.id), 1);
    const QVariantMap stored = await(gateA->get(ledgerPath(line.id))).data;
    EXPECT_EQ(stored.value("matchedInvoiceId").toString(), second.id);
    // Linking also clears the supplier suggestion that storedLine had put on the line.
    EXPECT_FALSE(stored.contains("suggestedSupplierId"));
    const std::optional<Invoice> firstNow = await(a.container().read(invoiceRepositoryProvider)->getInvoice(first.id));
    ASSERT_TRUE(firstNow);
    EXPECT_EQ(firstNow->status, InvoiceStatus::outstanding);
    EXPECT_FALSE(firstNow->bankLinked);

    // Linking the line, now matched, again on either device is refused before anything is written.
    EXPECT_EQ(failureOf(invoices(a).addPayment(first.id, linkPayment(line), 120)),
        "This bank transaction is already matched to another invoice.");
    EXPECT_EQ(paymentsOf(first.id), 0);
}

TEST_P(BankLinkTwoDevices, ALineChangedMeanwhileWithoutALinkIsReadAgainAndLinked)
{
    const Invoice invoice = created("INV-3", 100);
    const BankLedgerEntry line = storedLine("line-2", -50);

    // B books the line's VAT while A is held at its write: A reads the line again and links it.
    gateA->holdNext(QStringLiteral("/payments/"));
    // No wrapper is needed, since this link should succeed; an exception would come out of the
    // await below and fail the test.
    QCoro::Task<> onA = invoices(a).addPayment(invoice.id, linkPayment(line), 100);
    ASSERT_TRUE(processUntil([&] { return gateA->holding(); }, 10000));
    // This changes the stored line but matches it to no invoice, so when A reads it again the line
    // is still free.
    await(b.container().read(bankRepositoryProvider)->batchUpdateLedgerVat({{line.id, 8.33}}));
    gateA->release();
    await(std::move(onA));

    // One payment, not two: the attempt that met the changed line must not leave its own behind.
    EXPECT_EQ(paymentsOf(invoice.id), 1);
    const QVariantMap stored = await(gateA->get(ledgerPath(line.id))).data;
    EXPECT_EQ(stored.value("matchedInvoiceId").toString(), invoice.id);
    // Both changes survive. Had A written back the line as it first read it, B's VAT amount would
    // be lost.
    EXPECT_DOUBLE_EQ(stored.value("vatAmount").toDouble(), 8.33);
    const std::optional<Invoice> now = await(a.container().read(invoiceRepositoryProvider)->getInvoice(invoice.id));
    ASSERT_TRUE(now);
    // The payment is 50 against an invoice of 100.
    EXPECT_EQ(now->status, InvoiceStatus::partiallyPaid);
}

INSTANTIATE_TEST_SUITE_P(Backends, BankLinkTwoDevices, ::testing::Values(LinkBackend::Local, LinkBackend::Cloud),
    [](const ::testing::TestParamInfo<LinkBackend>& info) { return info.param == LinkBackend::Local ? "Local" : "Cloud"; });

} // namespace
