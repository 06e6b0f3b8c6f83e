/*
 * Checks the life of an invoice in the notifier: adding it without duplicates, listing and
 * totalling, updating, importing in bulk, handling its PDF and deleting it with everything tied to
 * it. Tests put documents straight into the store and wait for the provider's list to catch up
 * before they call the notifier. File storage is replaced by one that calls a hook just before
 * each object is deleted, which lets a test look at the store and ledgers at that moment or make
 * the deletion fail. The last test covers the list of active expense payees.
 */
#include "providers/payables/invoices_provider.h"

#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/invoice_payments_provider.h"
#include "providers/platform_providers.h"
#include "repositories/payables/invoice_storage_service.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The embedded file storage, noting what the ledgers held when each object was deleted.
class WatchedFiles : public platform::LocalFileStorage {
public:
    using LocalFileStorage::LocalFileStorage;
    // Runs before the object is deleted, so it sees the state at that moment, and an exception
    // thrown from it keeps the object in place. When empty, deletion goes straight through.
    std::function<void(const QString&)> onRemove;
    QCoro::Task<> remove(QString objectPath) override
    {
        if (onRemove)
            onRemove(objectPath);
        return LocalFileStorage::remove(std::move(objectPath));
    }
};

// The container starts and signs in during set-up, so what a test stores reaches the list as a
// later change. That is why tests call listed() after storing.
class InvoicesNotifierTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The device's id names it on the claims of the invoices it adds.
        await(boxes.open("device_info"));
        files = std::make_shared<WatchedFiles>(dir.filePath("files"));
        // The watched storage goes in as the container starts, and the fixture keeps its own
        // pointer to set the hook and look at the objects.
        start({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files)});
        signIn();
        // Reads the list once while it is empty, before a test stores anything.
        listed();
    }

    InvoicesNotifier& invoices() { return container->notifier(invoicesProvider); }
    // Returned by value, so a list kept from before a call can be compared with the one after it.
    QList<Invoice> list() { return container->read(invoicesProvider); }
    // Waits for the list to hold exactly these ids, in any order.
    bool listed(QStringList ids = {})
    {
        ids.sort();
        // Both sides are sorted and compared whole, so a missing, extra or repeated id keeps it
        // waiting. A timeout gives false, which callers assert on.
        return processUntil([&] {
            QStringList held;
            for (const Invoice& invoice : list())
                held << invoice.id;
            held.sort();
            return held == ids;
        });
    }
    void put(const Invoice& invoice) { await(store->set(collection("invoices/") + invoice.id, invoice.toMap())); }
    void putPayment(const QString& invoiceId, const InvoicePayment& payment)
    {
        await(store->set(collection("invoices/") + invoiceId + "/payments/" + payment.id, payment.toMap()));
    }
    // The supplier id is s1 whatever name is given, so two invoices can differ in supplier name
    // and still share a supplier. The duplicate tests depend on this.
    static Invoice supplierInvoice(const QString& id, const QString& supplier, std::optional<QString> number,
        double amount = 100, InvoiceStatus status = InvoiceStatus::outstanding)
    {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 2, 1), QTime(0, 0)), .supplierId = "s1",
            .supplierName = supplier, .amount = amount, .invoiceNumber = number});
        invoice.id = id;
        invoice.status = status;
        return invoice;
    }
    bool stored(const QString& id) { return await(store->get(collection("invoices/") + id)).exists; }
    QVariantMap line(const QString& ledger, const QString& id) { return await(store->get(collection(ledger + "/") + id)).data; }
    // Three bank lines and one card line, all matched to invoice i1 whether or not a payment names
    // them. The bulk import test removes the matches from the bank lines again.
    void putLedgerLines()
    {
        for (const QString& id : {QString("b1"), QString("b2"), QString("b3")}) {
            BankLedgerEntry entry{id, now, "Payment " + id, -40, std::nullopt, "st1", BankCategory::supplierPayment};
            entry.importedAt = now;
            entry.matchedInvoiceId = "i1";
            await(store->set(collection("bank_ledger/") + id, entry.toMap()));
        }
        CreditCardLedgerEntry card;
        card.id = "c1";
        card.date = now;
        card.description = "Card payment";
        card.amount = 20;
        card.matchedInvoiceId = "i1";
        await(store->set(collection("cc_ledger/c1"), card.toMap()));
    }

    std::shared_ptr<WatchedFiles> files;
};

TEST_F(InvoicesNotifierTest, ADuplicateIsRefusedBeforeAnythingIsWritten)
{
    put(supplierInvoice("listed", "acme", "INV-7", 100, InvoiceStatus::paid));
    ASSERT_TRUE(listed({"listed"}));

    // Differs from the listed invoice in case and in outer spaces, neither of which counts when
    // the list is searched.
    const Invoice typed = supplierInvoice("new", " Acme ", " inv-7 ");
    try {
        await(invoices().create(typed));
        FAIL() << "a duplicate was created";
    } catch (const DuplicateInvoiceException& e) {
        // The message repeats the supplier and number as typed, spaces included, which is why it
        // has double gaps. The status in brackets is that of the invoice already there.
        EXPECT_EQ(e.message(), "Invoice  inv-7  from  Acme  already exists (paid).");
        EXPECT_EQ(e.id(), "listed");
    }
    // The refusal came before the write, so the store has no trace of the new invoice.
    EXPECT_FALSE(stored("new"));
    EXPECT_EQ(invoices().findDuplicate(typed)->id, "listed");
    EXPECT_FALSE(invoices().findDuplicate(supplierInvoice("listed", "Acme", "INV-7"))); // itself is no duplicate

    // Stored, but not in the list yet: the store's own check finds it by supplier id and
    // exact number.
    await(store->set(collection("invoices/elsewhere"), supplierInvoice("elsewhere", "Ward Wines", "W-1").toMap()));
    try {
        // The double space makes the name differ from the stored one, but supplier id s1 and
        // number W-1 are the same, and that is what the store is asked for.
        await(invoices().create(supplierInvoice("new2", "Ward  Wines", "W-1")));
        FAIL() << "a stored duplicate was created";
    } catch (const DuplicateInvoiceException& e) {
        // The invoice found is outstanding, so no status is added to the message.
        EXPECT_EQ(e.message(), "Invoice W-1 from Ward  Wines already exists.");
        EXPECT_EQ(e.id(), "elsewhere");
    }
    EXPECT_FALSE(stored("new2"));

    // Expense receipts and invoices without a number are never duplicates.
    Invoice receipt = Invoice::createExpenseReceipt({.invoiceDate = now, .payeeId = "p1", .payeeName = "acme",
        .amount = 5, .invoiceNumber = "INV-7"});
    // It shares payee name and number with the listed invoice and would be refused if it were a
    // supplier invoice.
    await(invoices().create(receipt));
    await(invoices().create(supplierInvoice("unnumbered1", "acme", std::nullopt)));
    // A number made up of spaces counts as no number, so this one does not clash with the other
    // either.
    await(invoices().create(supplierInvoice("unnumbered2", "acme", "  ")));
    EXPECT_EQ(list().last().id, "unnumbered2"); // a new invoice goes at the end at once
    EXPECT_TRUE(stored(receipt.id) && stored("unnumbered1") && stored("unnumbered2"));
}

TEST_F(InvoicesNotifierTest, DerivedListsSortByDueDateAndCountWhatIsOwedInPence)
{
    // A day in March 2025, so the numbers below read as dates of one month.
    const auto due = [](int day) { return QDateTime(QDate(2025, 3, day), QTime(0, 0)); };
    put(supplierInvoice("undated", "Acme", "A-1"));
    put(supplierInvoice("fifth", "Acme", "A-2").copyWith({.dueDate = due(5)}));
    put(supplierInvoice("second", "Acme", "A-3", 100, InvoiceStatus::partiallyPaid).copyWith({.dueDate = due(2)}));
    put(supplierInvoice("paid-late", "Acme", "A-4", 10, InvoiceStatus::paid).copyWith({.paidAt = due(20)}));
    put(supplierInvoice("paid-early", "Acme", "A-5", 10, InvoiceStatus::paid).copyWith({.paidAt = due(10)}));
    Invoice receipt = Invoice::createExpenseReceipt({.invoiceDate = due(1), .payeeId = "p1", .payeeName = "Power",
        .amount = 30, .dueDate = due(1)});
    receipt.id = "receipt";
    put(receipt);
    // Stored as a payment only. The invoice itself does not say how much is paid, so the balance
    // has to come from here.
    putPayment("second", InvoicePayment::create({.amount = 40.0, .paymentDate = due(1)}));
    ASSERT_TRUE(listed({"undated", "fifth", "second", "paid-late", "paid-early", "receipt"}));

    const auto ids = [](const InvoiceSelection& invoices) {
        QStringList out;
        for (const Invoice& invoice : invoices)
            out << invoice.id;
        return out;
    };
    // Earliest due date first, with the undated invoice last. Part-paid invoices belong here; the
    // expense receipt has a list of its own.
    EXPECT_EQ(ids(invoices().outstanding()), (QStringList{"second", "fifth", "undated"}));
    EXPECT_EQ(ids(invoices().overdue(due(10))), QStringList{"fifth"}); // part paid is never overdue
    // Paid invoices run the other way, with the latest payment first.
    EXPECT_EQ(ids(invoices().paid()), (QStringList{"paid-late", "paid-early"}));
    EXPECT_EQ(ids(invoices().expenseOutstanding()), QStringList{"receipt"});
    EXPECT_TRUE(invoices().expensePaid().isEmpty());

    // £100 with £40 paid is owed as £60; the two unpaid £100 in full.
    EXPECT_TRUE(processUntil([&] { return invoices().totalOutstanding() == 26000; }));
    EXPECT_EQ(container->read(openBalancesProvider).owedPence.value("second"), 6000);
    putPayment("second", InvoicePayment::create({.amount = 10.0, .paymentDate = due(2)}));
    // £50 of the £100 is now paid, so 5000 + 20000 = 25000. A new payment changes the total
    // without any change to its invoice.
    EXPECT_TRUE(processUntil([&] { return invoices().totalOutstanding() == 25000; }));
}

TEST_F(InvoicesNotifierTest, AnUpdateKeepsItsPlaceAndOneNotListedStillReachesTheStore)
{
    put(supplierInvoice("a", "Acme", "A-1"));
    put(supplierInvoice("b", "Acme", "A-2"));
    ASSERT_TRUE(listed({"a", "b"}));
    // The order is taken as found, since the test is only about the update not moving the invoice.
    const QStringList order{list()[0].id, list()[1].id};
    await(invoices().update(list()[0].copyWith({.notes = "checked"})));
    EXPECT_EQ(list()[0].id, order[0]);
    EXPECT_EQ(list()[0].notes, "checked");

    // Stored as no record can read it, so the list leaves it out.
    const Invoice unlisted = supplierInvoice("unlisted", "Acme", "A-3");
    QVariantMap unreadable = unlisted.toMap();
    unreadable.insert("createdAt", "sometime");
    await(store->set(collection("invoices/unlisted"), unreadable));
    const QList<Invoice> before = list();
    // The task is held rather than awaited, so the next check sees the list while the update is
    // still under way: an invoice it does not hold must not be added by the call itself.
    QCoro::Task<> writing = invoices().update(unlisted.copyWith({.invoiceAmount = 1.0}));
    EXPECT_EQ(list(), before);
    await(std::move(writing));
    // The update reached the store although the list had no such invoice. It also replaced the bad
    // createdAt, which makes the record readable.
    EXPECT_EQ(await(store->get(collection("invoices/unlisted"))).data.value("invoiceAmount"), 1.0);
    EXPECT_TRUE(listed({"a", "b", "unlisted"})); // readable again
}

TEST_F(InvoicesNotifierTest, DeletingClearsTheLedgerLinksReloadsBothLedgersAndTheStoredPdfGoesLast)
{
    putLedgerLines();
    Invoice invoice = supplierInvoice("i1", "Acme", "A-1");
    put(invoice);
    // The payments name b1, b2 and c1. None names b3, although that line says it is matched to i1.
    putPayment("i1", InvoicePayment::create({.amount = 40, .paymentDate = now, .bankTransactionId = "b1"}));
    putPayment("i1", InvoicePayment::create({.amount = 40, .paymentDate = now, .bankTransactionId = "b2"}));
    putPayment("i1", InvoicePayment::create({.amount = 20, .paymentDate = now, .ccTransactionId = "c1"}));
    ASSERT_TRUE(listed({"i1"}));
    await(invoices().attachPdf("i1", "%PDF first"));
    // The path depends only on store and invoice, so a second PDF replaces the first instead of
    // adding another object.
    await(invoices().attachPdf("i1", "%PDF second"));
    const QString pdf = "stores/" + kStoreId + "/invoices/i1/invoice.pdf";
    EXPECT_EQ(list()[0].pdfStoragePath, pdf);
    EXPECT_EQ(await(files->download(pdf, 1024)), "%PDF second");
    // Both ledgers have to be loaded before the delete, or the hook below would look at empty
    // lists rather than cleared lines.
    ASSERT_TRUE(processUntil([&] {
        return container->read(bankLedgerProvider).size() == 3 && container->read(creditCardLedgerProvider).size() == 1;
    }));

    // When the PDF goes, both ledgers already show the lines cleared.
    std::optional<bool> ledgersClearedFirst;
    files->onRemove = [&](const QString&) {
        int matched = 0;
        for (const BankLedgerEntry& entry : container->read(bankLedgerProvider))
            matched += entry.matchedInvoiceId ? 1 : 0;
        // One bank line may still be matched: b3, which no payment named. The card line must be
        // clear.
        ledgersClearedFirst = matched == 1 && !container->read(creditCardLedgerProvider).value(0).matchedInvoiceId;
    };
    await(invoices().remove("i1"));
    EXPECT_EQ(ledgersClearedFirst, true);
    EXPECT_TRUE(list().isEmpty());
    EXPECT_FALSE(stored("i1"));
    EXPECT_FALSE(line("bank_ledger", "b1").contains("matchedInvoiceId"));
    EXPECT_FALSE(line("bank_ledger", "b2").contains("matchedInvoiceId"));
    EXPECT_EQ(line("bank_ledger", "b3").value("matchedInvoiceId"), "i1"); // no payment of it named this line
    EXPECT_FALSE(line("cc_ledger", "c1").contains("matchedInvoiceId"));
    // Empty metadata means that the object is gone.
    EXPECT_FALSE(await(files->metadata(pdf)));

    // An invoice whose PDF object is already gone deletes without an error.
    Invoice second = supplierInvoice("i2", "Acme", "A-2");
    // The path lies under another store's folder but still ends in this invoice's own id and file
    // name. No object was uploaded there.
    second.pdfStoragePath = "stores/earlier_store/invoices/i2/invoice.pdf";
    put(second);
    ASSERT_TRUE(listed({"i2"}));
    QStringList removed;
    files->onRemove = [&](const QString& path) { removed << path; };
    await(invoices().remove("i2"));
    // The hook runs before storage looks for the object, so the attempt is noted although there is
    // nothing to delete.
    EXPECT_EQ(removed, QStringList{second.pdfStoragePath.value()}); // the path as recorded
    EXPECT_FALSE(stored("i2"));
}

TEST_F(InvoicesNotifierTest, DeletingSeveralAndRemovingAPdfTouchOnlyWhatTheyName)
{
    await(invoices().deleteSelected({})); // nothing to do

    for (const QString& id : {QString("a"), QString("b"), QString("c"), QString("d")}) {
        Invoice invoice = supplierInvoice(id, "Acme", "N-" + id);
        invoice.pdfStoragePath = InvoiceStorageService::pathFor(kStoreId, id);
        // The object is stored before the invoice that names it, so each path points at a real
        // file from the start.
        await(files->upload(*invoice.pdfStoragePath, "%PDF", "application/pdf"));
        put(invoice);
        putPayment(id, InvoicePayment::create({.amount = 10, .paymentDate = now}));
    }
    // A PDF path that names another invoice's file is not this invoice's to delete, nor
    // is a web address.
    Invoice borrowing = supplierInvoice("e", "Acme", "N-e");
    // d keeps its own invoice and is not deleted, so its file must survive the removal of e.
    borrowing.pdfStoragePath = InvoiceStorageService::pathFor(kStoreId, "d");
    put(borrowing);
    Invoice linked = supplierInvoice("f", "Acme", "N-f");
    linked.pdfStoragePath = "https://files.example/f.pdf";
    put(linked);
    ASSERT_TRUE(listed({"a", "b", "c", "d", "e", "f"}));
    QStringList removed;
    files->onRemove = [&](const QString& path) { removed << path; };

    await(invoices().deleteSelected({"a", "c", "e", "f"}));
    // Four invoices go but only the files of a and c: e names d's file, and f holds a web address.
    EXPECT_EQ(removed.size(), 2);
    EXPECT_TRUE(removed.contains(InvoiceStorageService::pathFor(kStoreId, "a")));
    EXPECT_TRUE(removed.contains(InvoiceStorageService::pathFor(kStoreId, "c")));
    EXPECT_TRUE(await(files->metadata(InvoiceStorageService::pathFor(kStoreId, "d"))));
    ASSERT_TRUE(listed({"b", "d"}));
    EXPECT_FALSE(stored("a") || stored("c") || stored("e") || stored("f"));
    // The payment stored under a has to be deleted as well; its removal does not follow from the
    // invoice document going.
    EXPECT_EQ(await(store->get(platform::Query(collection("invoices/a/payments")))).documents.size(), 0);

    removed.clear();
    await(invoices().removePdf("b"));
    EXPECT_EQ(removed, QStringList{InvoiceStorageService::pathFor(kStoreId, "b")});
    for (const Invoice& held : list())
        EXPECT_EQ(held.pdfStoragePath.has_value(), held.id == "d") << held.id.toStdString();
    // The field is removed rather than emptied, so the stored invoice looks like one that never
    // had a PDF.
    EXPECT_FALSE(await(store->get(collection("invoices/b"))).data.contains("pdfStoragePath"));
    await(invoices().removePdf("b")); // no PDF now: nothing happens
    await(invoices().removePdf("nobody"));
    // Still the one deletion from the first call: an invoice without a PDF and an unknown id both
    // end quietly.
    EXPECT_EQ(removed.size(), 1);
}

TEST_F(InvoicesNotifierTest, RemovingAPdfStopsTheInvoiceNamingItBeforeTheObjectGoes)
{
    const auto withPdf = [&](const QString& id) {
        Invoice invoice = supplierInvoice(id, "Acme", "P-" + id);
        invoice.pdfStoragePath = InvoiceStorageService::pathFor(kStoreId, id);
        await(files->upload(*invoice.pdfStoragePath, "%PDF", "application/pdf"));
        put(invoice);
    };
    withPdf("p1");
    withPdf("p2");
    ASSERT_TRUE(listed({"p1", "p2"}));
    // When the object is deleted, the invoice no longer names it.
    bool namedWhenDeleted = true;
    files->onRemove = [&](const QString&) {
        // Reads the store rather than the list, to show that the write was finished before the
        // deletion began.
        namedWhenDeleted = await(store->get(collection("invoices/p1"))).data.contains("pdfStoragePath");
    };
    await(invoices().removePdf("p1"));
    EXPECT_FALSE(namedWhenDeleted);
    EXPECT_FALSE(await(files->metadata(InvoiceStorageService::pathFor(kStoreId, "p1"))));

    // A delete that fails leaves the object behind, named in the crash log; the invoice
    // no longer names it, so its PDF button never points at a missing object.
    files->onRemove = [](const QString&) { throw Error("storage offline"); };
    // Returns normally although the storage throws: by then the invoice is already updated, so the
    // failure is logged instead of passed on.
    await(invoices().removePdf("p2"));
    EXPECT_FALSE(await(store->get(collection("invoices/p2"))).data.contains("pdfStoragePath"));
    EXPECT_FALSE(list()[0].pdfStoragePath.has_value() || list()[1].pdfStoragePath.has_value());
    // The object is still there, and the log line gives its invoice and full path so that it can
    // be found.
    EXPECT_TRUE(await(files->metadata(InvoiceStorageService::pathFor(kStoreId, "p2"))));
    EXPECT_TRUE(platform::CrashLog::read().value_or(QString()).contains(
        "invoice p2: its removed PDF " + InvoiceStorageService::pathFor(kStoreId, "p2") + " could not be deleted"));
}

TEST_F(InvoicesNotifierTest, ABulkImportWritesEachInvoiceOnceAndMatchesOnlyTheLinesOfThoseWritten)
{
    putLedgerLines();
    for (const QString& id : {QString("b1"), QString("b2"), QString("b3")})
        await(store->update(collection("bank_ledger/") + id, {{"matchedInvoiceId", platform::FieldValue::deleteField()}}));
    put(supplierInvoice("held", "Coastal", "C-9"));
    ASSERT_TRUE(listed({"held"}));

    // Each entry is a paid invoice of 100 with one payment for the full amount, tied to a bank
    // line if one is given.
    const auto entry = [&](const QString& id, const QString& supplier, std::optional<QString> number,
                           std::optional<QString> bankLine) {
        InvoicePayment payment = InvoicePayment::create({.amount = 100, .paymentDate = now, .bankTransactionId = bankLine});
        return InvoiceImportEntry{supplierInvoice(id, supplier, number, 100, InvoiceStatus::paid), payment};
    };
    // "again" repeats "first" within the same import, apart from case and spaces, and "listed"
    // repeats the stored C-9, so both are skipped. plain1 and plain2 have no number and are both
    // written. The second argument pairs each bank line with the invoice it pays.
    const QList<Invoice> skipped = await(invoices().bulkImport(
        {entry("first", "Acme", "INV-1", "b1"), entry("again", " ACME ", " inv-1 ", "b2"),
            entry("listed", "coastal", "C-9", std::nullopt), entry("plain1", "Acme", std::nullopt, std::nullopt),
            entry("plain2", "Acme", std::nullopt, "b3")},
        {{"b1", "first"}, {"b2", "again"}, {"b3", "plain2"}}));
    QStringList skippedIds;
    for (const Invoice& invoice : skipped)
        skippedIds << invoice.id;
    // Skipped invoices come back in the order they were given, and the import carries on past
    // them.
    EXPECT_EQ(skippedIds, (QStringList{"again", "listed"}));
    EXPECT_TRUE(stored("first") && stored("plain1") && stored("plain2"));
    EXPECT_FALSE(stored("again") || stored("listed"));
    // Its payment names bank line b1, so the invoice is written with the flag already set.
    EXPECT_EQ(await(store->get(collection("invoices/first"))).data.value("bankLinked"), true);
    EXPECT_TRUE(listed({"held", "first", "plain1", "plain2"}));

    EXPECT_EQ(line("bank_ledger", "b1").value("matchedInvoiceId"), "first");
    EXPECT_FALSE(line("bank_ledger", "b2").contains("matchedInvoiceId")); // its invoice was skipped
    EXPECT_EQ(line("bank_ledger", "b3").value("matchedInvoiceId"), "plain2");
    EXPECT_TRUE(processUntil([&] {
        const QList<BankLedgerEntry>& ledger = container->read(bankLedgerProvider);
        // b1 and b3 are matched and b2 is not, so two of the three. The held ledger has to show it
        // as well as the store.
        return std::count_if(ledger.begin(), ledger.end(), [](const BankLedgerEntry& e) { return e.matchedInvoiceId; }) == 2;
    }));
}

TEST_F(InvoicesNotifierTest, AnUnreadableInvoiceIsLeftOutAndNamedOnce)
{
    put(supplierInvoice("good", "Acme", "A-1"));
    // The date cannot be parsed, so no invoice can be made from this document. The readable ones
    // must still be listed.
    await(store->set(collection("invoices/broken"), {{"id", "broken"}, {"supplierName", "Acme"},
                                                        {"invoiceDate", "the first of March"}, {"invoiceAmount", 5.0}}));
    ASSERT_TRUE(listed({"good"}));
    // A second change makes the list take in the stored invoices again with the broken one still
    // among them, which would log it twice if each pass reported it.
    put(supplierInvoice("later", "Acme", "A-2"));
    ASSERT_TRUE(listed({"good", "later"}));
    const QString log = platform::CrashLog::read().value_or(QString());
    EXPECT_EQ(log.count("the invoice broken is left out"), 1);
}

TEST_F(InvoicesNotifierTest, ActivePayeesAreListedByName)
{
    // Has no active flag and still counts as active; only p3, stored with false, is left out.
    await(store->set(collection("expense_payees/p1"), {{"id", "p1"}, {"name", "water co"}}));
    await(store->set(collection("expense_payees/p2"), {{"id", "p2"}, {"name", "Power Co"}, {"defaultCategory", "utilities"}}));
    await(store->set(collection("expense_payees/p3"), {{"id", "p3"}, {"name", "Old Landlord"}, {"active", false}}));
    ExpensePayeesNotifier& payees = container->notifier(expensePayeesProvider);
    // The state holds every payee, inactive ones included, and active() does the filtering.
    ASSERT_TRUE(processUntil([&] { return payees.state().size() == 3; }));
    const QList<ExpensePayee> active = payees.active();
    ASSERT_EQ(active.size(), 2);
    // p2 comes before p1, so the order follows the name and not the id.
    EXPECT_EQ(active[0].name, "Power Co");
    EXPECT_EQ(active[0].defaultCategory, BankCategory::utilities);
    EXPECT_EQ(active[1].name, "water co");
}

} // namespace
