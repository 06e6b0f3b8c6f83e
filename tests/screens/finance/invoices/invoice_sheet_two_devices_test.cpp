#include "models/payables/bank_ledger_entry.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoiceDetailScreen;

namespace {

enum class SheetBackend { Local, Cloud };

const QDateTime kPaidOn(QDate(2025, 3, 5), QTime(0, 0));

// Two devices of the shop, on two instances of the embedded store over one file or on
// the fake cloud database; device A has an invoice's sheet open.
class InvoiceSheetTwoDevices : public ::testing::TestWithParam<SheetBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == SheetBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.filePath("cloud"));
        start(a, "device-a");
        start(b, "device-b");
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override
    {
        delete sheet;
        b.stop();
        a.stop();
    }
    void start(test::SecondDevice& slot, const QString& name)
    {
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        slot.start({store, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath(name + ".sqlite"), name))}});
    }
    static InvoicesNotifier& invoices(test::SecondDevice& slot) { return slot.container().notifier(invoicesProvider); }
    static std::optional<Invoice> listed(test::SecondDevice& slot, const QString& id)
    {
        for (const Invoice& invoice : slot.container().read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    Invoice created(const QString& number, double amount)
    {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s1",
            .supplierName = "Acme", .amount = amount, .invoiceNumber = number});
        await(invoices(a).create(invoice));
        EXPECT_TRUE(processUntil([&] { return listed(b, invoice.id).has_value(); }, 10000));
        return invoice;
    }
    static InvoicePayment paid(double amount, std::optional<QString> bankLine = std::nullopt)
    {
        return InvoicePayment::create(
            {.amount = amount, .paymentDate = kPaidOn, .bankTransactionId = bankLine, .method = PaymentMethod::bacs});
    }
    QVariantMap storedInvoice(test::SecondDevice& slot, const QString& id)
    {
        return await(slot.container().read(documentStoreProvider)->get("stores/" + kStoreId + "/invoices/" + id)).data;
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
    QWidget window;
    FinanceInvoiceDetailScreen* sheet = nullptr;
};

TEST_P(InvoiceSheetTwoDevices, APaymentOnTheOtherDeviceReachesTheOpenSheetAndItsSaveKeepsIt)
{
    const Invoice invoice = created("INV-1", 80);
    sheet = new FinanceInvoiceDetailScreen(a.container(), invoice, InvoiceType::supplierInvoice, &window);
    sheet->show();
    ASSERT_TRUE(processUntil([&] { return sheet->addPaymentButton()->isEnabled(); }, 10000));

    // B pays the invoice in full while A's sheet is open.
    await(invoices(b).addPayment(invoice.id, paid(80), 80));
    EXPECT_TRUE(processUntil([&] { return sheet->history()->findChildren<QWidget*>("paymentRow").size() == 1; }, 10000));
    EXPECT_TRUE(processUntil([&] { return !sheet->addPaymentButton()->isVisibleTo(sheet); }, 10000));

    // A then saves a changed note, from the form it opened before the payment.
    sheet->notesField()->setPlainText("Checked against delivery");
    await(sheet->save());
    const QVariantMap stored = storedInvoice(b, invoice.id);
    EXPECT_EQ(stored.value("notes").toString(), "Checked against delivery");
    EXPECT_EQ(stored.value("status").toString(), "paid");
    EXPECT_TRUE(stored.contains("paidAt"));
    EXPECT_TRUE(processUntil([&] { return listed(b, invoice.id)->notes == QString("Checked against delivery"); }, 10000));
    EXPECT_EQ(listed(b, invoice.id)->status, InvoiceStatus::paid);
    EXPECT_EQ(listed(b, invoice.id)->paidAt, kPaidOn);
    EXPECT_EQ(await(b.container().read(invoiceRepositoryProvider)->getPayments(invoice.id)).size(), 1);
}

TEST_P(InvoiceSheetTwoDevices, OneBankLineLinkedToTwoInvoicesIsRefusedTheSecondTime)
{
    const Invoice first = created("INV-1", 50);
    const Invoice second = created("INV-2", 50);
    BankLedgerEntry line{"b1", kPaidOn, "Acme", -50, std::nullopt, "st1", BankCategory::supplierPayment};
    await(a.container().read(documentStoreProvider)->set("stores/" + kStoreId + "/bank_ledger/b1", line.toMap()));
    const InvoicePayment onFirst = paid(50);
    const InvoicePayment onSecond = paid(50);
    await(invoices(a).addPayment(first.id, onFirst, 50));
    await(invoices(b).addPayment(second.id, onSecond, 50));

    await(invoices(a).linkPaymentToBank(first.id, onFirst.id, "b1"));
    try {
        await(invoices(b).linkPaymentToBank(second.id, onSecond.id, "b1"));
        FAIL() << "the line was linked to a second invoice";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "This bank transaction is already matched to another invoice.");
    }
    const QVariantMap stored
        = await(b.container().read(documentStoreProvider)->get("stores/" + kStoreId + "/bank_ledger/b1")).data;
    EXPECT_EQ(stored.value("matchedInvoiceId").toString(), first.id);
    EXPECT_FALSE(storedInvoice(b, second.id).contains("bankLinked"));
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoiceSheetTwoDevices, ::testing::Values(SheetBackend::Local, SheetBackend::Cloud),
    [](const ::testing::TestParamInfo<SheetBackend>& info) { return info.param == SheetBackend::Local ? "Local" : "Cloud"; });

} // namespace
