/*
 * Gives the bank screen tests a running device whose store syncs to a fake cloud database. The put
 * helpers write records through the device's store and then wait until the matching providers list
 * them, so a screen opened afterwards finds its data. Results are read from two places:
 * listedInvoice and heldLine look at what the device's providers hold, cloudDocument at what has
 * reached the cloud. The clock stands still at kNow, and the window is the parent under which
 * dialogs are searched for and cleaned up.
 */
#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/expense_payee.h"
#include "models/payables/invoice.h"
#include "models/suppliers/supplier.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/refusing_store.h"
#include "support/wait.h"
#include "fakes/fake_firestore.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ravelin::test {

// One device of the shop on the fake cloud database, with a window for the bank
// screens' pieces. Records are written through the device's own store; what the screens
// wrote is read back from the fake's documents.
class BankScreenFixture : public ::testing::Test {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    static inline const QDateTime kNow = QDateTime(QDate(2025, 6, 2), QTime(10, 0));

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        // Comes before the device's store, which gets only a raw pointer to it; the fake therefore
        // has to live as long as that store is in use.
        cloud = makeFakeFirestore(dir.filePath("cloud"));
        refusing = std::make_shared<RefusingStore>(deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(100)));
        store = refusing;
        device.start({store, kStoreId, [] { return kNow; }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device"))}});
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override
    {
        // A dialog opened over another goes with it.
        QList<QPointer<QDialog>> open;
        // The search is recursive, so it lists a dialog together with any opened over it. Deleting
        // the outer one clears the QPointer to the inner one, and deleting null does nothing;
        // plain pointers would be deleted twice.
        for (QDialog* dialog : window.findChildren<QDialog*>())
            open.append(dialog);
        for (const QPointer<QDialog>& dialog : open)
            delete dialog.data();
        // Comes after the dialogs are gone, so none of them is left working on a stopped device.
        device.stop();
    }
    state::ProviderContainer& container() { return device.container(); }
    QString path(const QString& collection, const QString& id) const
    {
        return "stores/" + kStoreId + "/" + collection + "/" + id;
    }
    // The document as the fake cloud database holds it; empty when it holds none.
    QVariantMap cloudDocument(const QString& collection, const QString& id)
    {
        // Reads the cloud as it stands and does not wait for the device to push, so a test
        // expecting a fresh write has to poll this.
        return await(cloud->data().get(path(collection, id))).data;
    }

    void putSupplier(const QString& id, const QString& name)
    {
        Supplier supplier = Supplier::create(name);
        supplier.id = id;
        await(store->set(path("suppliers", id), supplier.toMap()));
        // Recorded before the wait, so that partiesListed also waits for this supplier.
        suppliersPut.insert(id);
        partiesListed();
    }
    // Waits until the supplier and payee lists hold every one put: a list built again
    // (as the sign-in settles) holds them only once its next delivery comes.
    void partiesListed()
    {
        // Both lists are read anew on each pass. The check is for a subset, so further suppliers
        // or payees in the lists do no harm, and with nothing put it passes at once.
        EXPECT_TRUE(processUntil([&] {
            QSet<QString> suppliers;
            for (const Supplier& supplier : container().read(suppliersProvider))
                suppliers.insert(supplier.id);
            QSet<QString> payees;
            for (const ExpensePayee& payee : container().read(expensePayeesProvider))
                payees.insert(payee.id);
            return suppliers.contains(suppliersPut) && payees.contains(payeesPut);
        }, 10000));
    }
    void putPayee(const QString& id, const QString& name)
    {
        await(store->set(path("expense_payees", id), QVariantMap{{ExpensePayee::kId, id}, {ExpensePayee::kName, name}}));
        payeesPut.insert(id);
        partiesListed();
    }
    Invoice putInvoice(Invoice invoice)
    {
        await(store->set(path("invoices", invoice.id), invoice.toMap()));
        // The write finishing does not mean the provider has it yet. The parties are checked again
        // afterwards, since a list may have been rebuilt in the meantime.
        EXPECT_TRUE(processUntil([&] { return listedInvoice(invoice.id).has_value(); }, 10000));
        partiesListed();
        return invoice;
    }
    // Builds the invoice without storing it. The default supplier s1 is only named here; a test
    // that needs the supplier in the list adds it with putSupplier.
    static Invoice invoiceOf(const QString& id, double amount, const QString& supplierId = "s1",
        InvoiceStatus status = InvoiceStatus::outstanding, std::optional<QString> number = std::nullopt)
    {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = supplierId,
            .supplierName = "Acme Wines", .amount = amount, .invoiceNumber = number});
        invoice.id = id;
        invoice.status = status;
        return invoice;
    }
    std::optional<Invoice> listedInvoice(const QString& id)
    {
        for (const Invoice& invoice : container().read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    static BankLedgerEntry lineOf(const QString& id, double amount, BankCategory category = BankCategory::supplierPayment)
    {
        BankLedgerEntry line;
        line.id = id;
        line.date = QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC);
        // The id shows in the description, so line "l1" reads "BACS L1" and can be found by its
        // text on a screen.
        line.description = "BACS " + id.toUpper();
        line.amount = amount;
        line.sourceStatementId = "st1";
        line.categoryId = category;
        line.importedAt = line.date;
        return line;
    }
    // Writes the lines and reads the ledger again.
    void putLines(const QList<BankLedgerEntry>& lines)
    {
        for (const BankLedgerEntry& line : lines)
            await(store->set(path("bank_ledger", line.id), line.toMap()));
        // One reload after the last write is enough to bring all the lines into the ledger the
        // screens read.
        await(container().notifier(bankLedgerProvider).reload());
        partiesListed();
    }
    std::optional<BankLedgerEntry> heldLine(const QString& id)
    {
        for (const BankLedgerEntry& line : container().read(bankLedgerProvider)) {
            if (line.id == id)
                return line;
        }
        return std::nullopt;
    }
    template <typename Dialog>
    Dialog* openDialog()
    {
        // Returns null when no visible dialog of the type turns up in time, so the caller has to
        // check. With several visible, the last one found wins.
        Dialog* found = nullptr;
        processUntil([&] {
            for (Dialog* dialog : window.findChildren<Dialog*>()) {
                if (dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    // Declared first and so destroyed last, after the stores whose files lie in it.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    // The device's store, which can refuse its writes.
    std::shared_ptr<RefusingStore> refusing;
    std::shared_ptr<platform::DocumentStore> store;
    SecondDevice device;
    QSet<QString> suppliersPut;
    QSet<QString> payeesPut;
    QWidget window;
};

} // namespace ravelin::test
