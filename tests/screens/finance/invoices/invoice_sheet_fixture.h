/*
 * Puts one signed-in device over the embedded store and gives tests short ways to seed and read
 * invoices and payments. The device works through the refusing wrapper, while the helpers write to
 * the store beneath it, so seeding bypasses the wrapper. SetUp() only prepares the stores; a test
 * or derived fixture calls startDevice() before using helpers that read the device's container.
 */
#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "support/core/signed_in_store.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QWidget>

namespace ravelin::test {

// One signed-in device on the embedded store, whose writes can be refused, with a
// window to open the invoice sheet in.
class InvoiceSheetFixture : public SignedInStore {
protected:
    static inline const QDateTime kMarch1 = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    static inline const QDateTime kMarch5 = QDateTime(QDate(2025, 3, 5), QTime(0, 0));

    void SetUp() override
    {
        SignedInStore::SetUp();
        // Wraps the same store, so what the helpers write underneath is what the device reads.
        refusing = std::make_shared<RefusingStore>(store);
    }
    // Starts the device; the extra overrides win.
    void startDevice(std::vector<state::ProviderOverride> extra = {})
    {
        // Goes in at the front, so a caller's override of the same provider comes later in the
        // list.
        extra.insert(extra.begin(),
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing));
        start(std::move(extra));
        signIn();
        window.resize(1000, 800);
        window.show();
    }
    // Searches what the device currently lists, which can lag behind the store; nullopt means not
    // listed yet or no longer.
    std::optional<Invoice> listedInvoice(const QString& id)
    {
        for (const Invoice& invoice : container->read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    Invoice putInvoice(const QString& id, double amount, InvoiceStatus status = InvoiceStatus::outstanding,
        InvoiceType type = InvoiceType::supplierInvoice)
    {
        Invoice invoice = Invoice::create({.invoiceDate = kMarch1, .supplierId = "s1", .supplierName = "Acme", .amount = amount});
        invoice.id = id;
        invoice.invoiceType = type;
        invoice.status = status;
        if (status == InvoiceStatus::paid)
            invoice.paidAt = kMarch5;
        // The write reaches the list through the device's own listening, so the helper waits and
        // then returns the listed copy.
        await(store->set(collection("invoices/") + id, invoice.toMap()));
        EXPECT_TRUE(processUntil([&] { return listedInvoice(id).has_value(); }));
        return *listedInvoice(id);
    }
    // Returns once the payment is written and waits for no provider, so a test that needs a
    // derived balance has to wait for it.
    void putPayment(const QString& invoiceId, const InvoicePayment& payment)
    {
        await(store->set(collection("invoices/") + invoiceId + "/payments/" + payment.id, payment.toMap()));
    }
    static InvoicePayment paymentOf(const QString& id, double amount, std::optional<QString> bank = std::nullopt,
        std::optional<QString> card = std::nullopt)
    {
        InvoicePayment made = InvoicePayment::create({.amount = amount, .paymentDate = kMarch5, .bankTransactionId = bank,
            .ccTransactionId = card, .method = PaymentMethod::bacs, .reference = "R1"});
        made.id = id;
        return made;
    }
    // Reads the store rather than the device's list, so a test can check which fields a record
    // really holds.
    QVariantMap document(const QString& path) { return await(store->get(collection(path))).data; }
    qsizetype paymentCount(const QString& invoiceId)
    {
        // Counts the documents in the invoice's payments subcollection, not the payments shown on
        // a sheet.
        return await(store->get(platform::Query(collection("invoices/" + invoiceId + "/payments")))).documents.size();
    }

    std::shared_ptr<RefusingStore> refusing;
    QWidget window;
};

} // namespace ravelin::test
