/*
 * Checks that two devices working on the same invoices do not undo each other's work. In the first
 * test device B pays an invoice while A has its sheet open, and A's later save must keep that
 * payment. In the second, one bank line is linked from A and then again from B to another invoice,
 * which must be refused. Both run on the local and the cloud backend, and the results are read
 * back through B.
 */
#include "models/payables/bank_ledger_entry.h"
#include "platform/error.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "screens/finance/invoices/invoice_two_devices.h"
#include "support/wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoiceDetailScreen;

namespace {

const QDateTime kPaidOn(QDate(2025, 3, 5), QTime(0, 0));

// Device A has an invoice's sheet open.
class InvoiceSheetTwoDevices : public test::InvoiceTwoDevices {
protected:
    // TearDown() calls this before stopping the devices, because the sheet uses A's container. A
    // test that opened no sheet leaves the pointer null, which delete accepts.
    void closeScreens() override { delete sheet; }
    static InvoicePayment paid(double amount, std::optional<QString> bankLine = std::nullopt)
    {
        return InvoicePayment::create(
            {.amount = amount, .paymentDate = kPaidOn, .bankTransactionId = bankLine, .method = PaymentMethod::bacs});
    }
    // Reads the stored fields through the given device's document store, so a missing field can be
    // told from one with a default value.
    QVariantMap storedInvoice(test::SecondDevice& slot, const QString& id)
    {
        return await(slot.container().read(documentStoreProvider)->get("stores/" + kStoreId + "/invoices/" + id)).data;
    }

    FinanceInvoiceDetailScreen* sheet = nullptr;
};

TEST_P(InvoiceSheetTwoDevices, APaymentOnTheOtherDeviceReachesTheOpenSheetAndItsSaveKeepsIt)
{
    const Invoice invoice = created("INV-1", 80);
    sheet = new FinanceInvoiceDetailScreen(a.container(), invoice, InvoiceType::supplierInvoice, &window);
    sheet->show();
    // The form has to be ready before B pays, otherwise it would not be holding the state from
    // before the payment.
    ASSERT_TRUE(processUntil([&] { return sheet->addPaymentButton()->isEnabled(); }, 10000));

    // B pays the invoice in full while A's sheet is open.
    await(invoices(b).addPayment(invoice.id, paid(80), 80));
    EXPECT_TRUE(processUntil([&] { return sheet->history()->findChildren<QWidget*>("paymentRow").size() == 1; }, 10000));
    // The payment of 80 covers the whole amount of 80, so nothing is left to pay and the button
    // goes.
    EXPECT_TRUE(processUntil([&] { return !sheet->addPaymentButton()->isVisibleTo(sheet); }, 10000));

    // A then saves a changed note, from the form it opened before the payment.
    sheet->notesField()->setPlainText("Checked against delivery");
    await(sheet->save());
    // The form was filled while the invoice was outstanding. Writing all of that old state back
    // would lose the status and paidAt set by B's payment, so these are checked beside the new
    // note.
    const QVariantMap stored = storedInvoice(b, invoice.id);
    EXPECT_EQ(stored.value("notes").toString(), "Checked against delivery");
    EXPECT_EQ(stored.value("status").toString(), "paid");
    EXPECT_TRUE(stored.contains("paidAt"));
    EXPECT_TRUE(processUntil([&] { return listed(b, invoice.id)->notes == QString("Checked against delivery"); }, 10000));
    EXPECT_EQ(listed(b, invoice.id)->status, InvoiceStatus::paid);
    EXPECT_EQ(listed(b, invoice.id)->paidAt, kPaidOn);
    // The payment is its own record under the invoice, and the save must neither drop nor repeat
    // it.
    EXPECT_EQ(await(b.container().read(invoiceRepositoryProvider)->getPayments(invoice.id)).size(), 1);
}

TEST_P(InvoiceSheetTwoDevices, OneBankLineLinkedToTwoInvoicesIsRefusedTheSecondTime)
{
    const Invoice first = created("INV-1", 50);
    const Invoice second = created("INV-2", 50);
    // Money going out is negative on the ledger, so -50 stands against payments of 50.
    BankLedgerEntry line{"b1", kPaidOn, "Acme", -50, std::nullopt, "st1", BankCategory::supplierPayment};
    line.importedAt = kPaidOn;
    await(a.container().read(documentStoreProvider)->set("stores/" + kStoreId + "/bank_ledger/b1", line.toMap()));
    // Both payments are kept in variables because linking needs their ids later.
    const InvoicePayment onFirst = paid(50);
    const InvoicePayment onSecond = paid(50);
    await(invoices(a).addPayment(first.id, onFirst, 50));
    await(invoices(b).addPayment(second.id, onSecond, 50));

    // Nothing waits for B to hear of this link before B tries its own, so the refusal may not
    // depend on B's screens or lists having caught up.
    await(invoices(a).linkPaymentToBank(first.id, onFirst.id, "b1"));
    try {
        await(invoices(b).linkPaymentToBank(second.id, onSecond.id, "b1"));
        // Reached only if the second link goes through; the catch below takes the expected
        // refusal.
        FAIL() << "the line was linked to a second invoice";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "This bank transaction is already matched to another invoice.");
    }
    const QVariantMap stored
        = await(b.container().read(documentStoreProvider)->get("stores/" + kStoreId + "/bank_ledger/b1")).data;
    // The refused attempt must leave both sides alone: the line still names the first invoice and
    // the second carries no link flag.
    EXPECT_EQ(stored.value("matchedInvoiceId").toString(), first.id);
    EXPECT_FALSE(storedInvoice(b, second.id).contains("bankLinked"));
}

// Runs each test once per backend, with the backend's name as the suffix.
INSTANTIATE_TEST_SUITE_P(Backends, InvoiceSheetTwoDevices,
    ::testing::Values(test::InvoiceBackend::Local, test::InvoiceBackend::Cloud), test::invoiceBackendName);

} // namespace
