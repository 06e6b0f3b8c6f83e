// One supplier invoice paid from two devices as a state machine: each records part
// payments, bulk-pays the invoice's balance, deletes a payment or starts again, and one
// device is held inside its bulk payment, or inside its dialog's payment of the balance
// (at its payment's write, before the store sees it), while the other pays the same
// invoice the same way. After every command the stored
// payments never come to more than the invoice's amount, and a bulk payment that ended
// without a failure leaves the invoice paid in full and stored as paid.
#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/payables/payment_status.h"
#include "platform/auth/auth_service.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kPayers = 2;
constexpr qint64 kInvoicePence = 12000;
constexpr qint64 kPartPence = 2500;
const QString kPaidInvoice = QStringLiteral("inv-1");

struct PaymentModel {};

struct Paying {
    std::unique_ptr<test::ShopDevices> devices;

    Paying()
    {
        test::ShopDevices::Options options;
        // The invoices' list followed live, as on a signed-in till.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        Invoice invoice = Invoice::create({.invoiceDate = devices->now(), .supplierId = "s1", .supplierName = "Speyside Traders",
            .amount = double(kInvoicePence) / 100, .invoiceNumber = QStringLiteral("INV-1")});
        invoice.id = kPaidInvoice;
        await(devices->documents().set(devices->collection("invoices/") + kPaidInvoice, invoice.toMap()));
        for (int i = 0; i < kPayers; ++i)
            awaitListed(i);
    }
    // The device's list shows the invoice's status as stored, as staff see it before they
    // act: a payment's status is worked out against the list.
    void awaitSettled(int i)
    {
        RC_ASSERT(processUntil([&] { return listed(i) && listed(i)->status == storedStatus(); }));
    }
    // The device's list holds the invoice once its sign-in has been restored, which
    // starts the list again from empty.
    void awaitListed(int i)
    {
        const std::shared_ptr<platform::AuthService> auth = devices->device(i).read(authServiceProvider);
        RC_ASSERT(processUntil([&] { return auth->hasInitialState(); }));
        RC_ASSERT(processUntil([&] { return listed(i).has_value(); }));
    }
    std::optional<Invoice> listed(int i)
    {
        for (const Invoice& invoice : devices->device(i).read(invoicesProvider)) {
            if (invoice.id == kPaidInvoice)
                return invoice;
        }
        return std::nullopt;
    }
    InvoicesNotifier& invoices(int i) { return devices->device(i).notifier(invoicesProvider); }
    QList<InvoicePayment> stored()
    {
        const QList<platform::DocumentSnapshot> docs = await(devices->documents().get(
            platform::Query(devices->collection("invoices/") + kPaidInvoice + QStringLiteral("/payments")))).documents;
        QList<InvoicePayment> payments;
        for (const platform::DocumentSnapshot& doc : docs)
            payments.append(InvoicePayment::fromMap(doc.data));
        return payments;
    }
    qint64 paid() { return paidPenceOf(stored()); }
    InvoiceStatus storedStatus()
    {
        return Invoice::fromMap(await(devices->documents().get(devices->collection("invoices/") + kPaidInvoice)).data).status;
    }
    // Bulk-pays the invoice on the device, as the invoices list does once its list shows
    // the invoice not paid; `failure` holds what it ended with, once the work has ended.
    std::shared_ptr<const bool> startBulkPay(int i, std::shared_ptr<QString> failure)
    {
        awaitSettled(i);
        return devices->start(
            [](InvoicesNotifier& invoices, QDateTime at, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                const QStringList ids{kPaidInvoice};
                try {
                    co_await invoices.bulkRecordPayment(ids, PaymentMethod::bacs, at, QStringLiteral("BULK"));
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(invoices(i), devices->now(), failure));
    }
    void checkPaidInFull()
    {
        RC_ASSERT(paid() == kInvoicePence);
        RC_ASSERT(storedStatus() == InvoiceStatus::paid);
    }
    void check() { RC_ASSERT(paid() <= kInvoicePence); }
};

using PaymentCommand = rc::state::Command<PaymentModel, Paying>;

int paymentPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct BulkPay : PaymentCommand {
    int device = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = world.startBulkPay(device, failure);
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        RC_ASSERT(failure->isEmpty());
        world.checkPaidInFull();
    }
    void show(std::ostream& os) const override { os << "BulkPay(device " << device << ")"; }
};

// Both devices inside one bulk payment at once: one is held at its payment's write while
// the other pays the same invoice; then the held one goes on and finds it covered.
struct BulkPayWhileOtherPays : PaymentCommand {
    int held = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        test::ShopDevices& devices = *world.devices;
        devices.holdStoreWrite(held, QStringLiteral("/payments/"));
        auto heldFailure = std::make_shared<QString>();
        const std::shared_ptr<const bool> heldDone = world.startBulkPay(held, heldFailure);
        RC_ASSERT(processUntil([&] { return *heldDone || devices.holding(); }, 30000));
        if (*heldDone)
            devices.release();
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = world.startBulkPay(1 - held, failure);
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        RC_ASSERT(failure->isEmpty());
        world.check();
        devices.release();
        RC_ASSERT(processUntil([&] { return *heldDone; }, 30000));
        RC_ASSERT(heldFailure->isEmpty());
        world.checkPaidInFull();
    }
    void show(std::ostream& os) const override { os << "BulkPayWhileOtherPays(held device " << held << ")"; }
};

struct RecordPart : PaymentCommand {
    int device = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        if (world.paid() + kPartPence > kInvoicePence)
            return;
        world.awaitSettled(device);
        const InvoicePayment part = InvoicePayment::create(
            {.amount = double(kPartPence) / 100, .paymentDate = world.devices->now(), .method = PaymentMethod::cheque});
        await(world.invoices(device).addPayment(kPaidInvoice, part, double(kInvoicePence) / 100));
        world.check();
    }
    void show(std::ostream& os) const override { os << "RecordPart(device " << device << ")"; }
};

// Both devices record the balance from their payment dialogs, opened on the same stored
// payments: one is held at its payment's write while the other records it; the held one
// then goes on, is refused, and says another device recorded it.
struct RecordBalanceOnBoth : PaymentCommand {
    int held = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        const QList<InvoicePayment> shown = world.stored();
        const qint64 owed = kInvoicePence - paidPenceOf(shown);
        if (owed <= 0)
            return;
        for (int i = 0; i < kPayers; ++i)
            world.awaitSettled(i);
        test::ShopDevices& devices = *world.devices;
        const auto balance = [&](int device) {
            InvoicePayment payment = InvoicePayment::create({.amount = double(owed) / 100, .paymentDate = devices.now(),
                .method = PaymentMethod::bacs, .reference = QStringLiteral("device %1").arg(device)});
            payment.id = InvoicePayment::idWorkedOutFrom(kPaidInvoice, shown);
            return payment;
        };
        devices.holdStoreWrite(held, QStringLiteral("/payments/"));
        auto heldFailure = std::make_shared<QString>();
        const std::shared_ptr<const bool> heldDone = devices.start(
            [](InvoicesNotifier& invoices, InvoicePayment payment, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await invoices.addPayment(kPaidInvoice, payment, double(kInvoicePence) / 100);
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                }
            }(world.invoices(held), balance(held), heldFailure));
        RC_ASSERT(processUntil([&] { return *heldDone || devices.holding(); }, 30000));
        RC_ASSERT(!*heldDone);
        await(world.invoices(1 - held).addPayment(kPaidInvoice, balance(1 - held), double(kInvoicePence) / 100));
        world.checkPaidInFull();
        devices.release();
        RC_ASSERT(processUntil([&] { return *heldDone; }, 30000));
        RC_ASSERT(heldFailure->startsWith(QStringLiteral("Another device recorded a payment of")));
        world.checkPaidInFull();
    }
    void show(std::ostream& os) const override { os << "RecordBalanceOnBoth(held device " << held << ")"; }
};

struct DeletePayment : PaymentCommand {
    int device = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        const QList<InvoicePayment> payments = world.stored();
        if (payments.isEmpty())
            return;
        world.awaitSettled(device);
        await(world.invoices(device).deletePayment(kPaidInvoice, payments.first()));
        world.check();
    }
    void show(std::ostream& os) const override { os << "DeletePayment(device " << device << ")"; }
};

struct RestartPayer : PaymentCommand {
    int device = paymentPick(0, kPayers);
    void run(const PaymentModel&, Paying& world) const override
    {
        world.devices->restart(device);
        world.awaitListed(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(InvoicePaymentStateMachine, TwoDevicesPayingOneInvoiceAtOnceNeverPayItTwice)
{
    test::checkStateMachine(
        [] {
            Paying world;
            rc::state::check(PaymentModel{}, world,
                rc::state::gen::execOneOfWithArgs<BulkPay, BulkPayWhileOtherPays, BulkPayWhileOtherPays, RecordPart,
                    RecordBalanceOnBoth, DeletePayment, RestartPayer>());
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
