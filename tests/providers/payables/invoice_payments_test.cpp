/*
 * Checks how payments move an invoice between outstanding, part paid and paid, and how they tie it
 * to bank and card ledger lines. Each test stores invoices, payments and lines directly, calls the
 * invoices notifier, then compares the stored documents with the list the provider holds. The
 * notifier writes through a recording wrapper around the same store, so tests can also check how
 * many batches it committed and how large they were. Invoices must be in the provider's list
 * before the notifier is called, which the fixture's helper for storing them waits for.
 */
#include "providers/payables/invoices_provider.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "repositories/pricing/recording_store.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Three different days, so that a paidAt shows which payment it was taken from.
const QDateTime kMarch1(QDate(2025, 3, 1), QTime(0, 0));
const QDateTime kMarch5(QDate(2025, 3, 5), QTime(0, 0));
const QDateTime kMarch9(QDate(2025, 3, 9), QTime(0, 0));

// The helpers write to the inner store and the notifier to the wrapper, so a test's own
// preparation through them adds nothing to the recorded batch sizes.
class InvoicePaymentsTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        recording = std::make_shared<test::RecordingStore>(store);
        // The wrapper has to go in as the container starts, so that whatever reads
        // documentStoreProvider gets it instead of the plain store.
        start({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, recording)});
        signIn();
    }

    InvoicesNotifier& invoices() { return container->notifier(invoicesProvider); }
    // Gives a copy, or nothing if the id is not listed. Tests dereference the result straight
    // after awaiting a notifier call, so they also check that the list is up to date by the time
    // the call ends.
    std::optional<Invoice> listedInvoice(const QString& id)
    {
        for (const Invoice& invoice : container->read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    // Stores the invoice and waits for the list to hold it.
    void put(const QString& id, double amount, InvoiceStatus status = InvoiceStatus::outstanding,
        std::optional<QDateTime> paidAt = std::nullopt)
    {
        Invoice invoice = Invoice::create({.invoiceDate = kMarch1, .supplierId = "s1", .supplierName = "Acme", .amount = amount});
        invoice.id = id;
        invoice.status = status;
        invoice.paidAt = paidAt;
        await(store->set(collection("invoices/") + id, invoice.toMap()));
        // ASSERT_TRUE leaves only this helper: a timeout marks the test as failed, but the test
        // carries on.
        ASSERT_TRUE(processUntil([&] { return listedInvoice(id).has_value(); }));
    }
    // Replaces the id that create gives with a fixed one, so that the payment's document can be
    // addressed by path. With neither bank nor card the payment is linked to no ledger line.
    static InvoicePayment payment(const QString& id, double amount, const QDateTime& date,
        std::optional<QString> bank = std::nullopt, std::optional<QString> card = std::nullopt)
    {
        InvoicePayment made = InvoicePayment::create({.amount = amount, .paymentDate = date, .bankTransactionId = bank,
            .ccTransactionId = card, .method = PaymentMethod::bacs});
        made.id = id;
        return made;
    }
    // Writes the payment alone. The invoice keeps the status it was stored with, even where the
    // two disagree, until the notifier works it out.
    void putPayment(const QString& invoiceId, const InvoicePayment& made)
    {
        await(store->set(collection("invoices/") + invoiceId + "/payments/" + made.id, made.toMap()));
    }
    // Amounts are signed: money going out is negative, so -60 matches a payment of 60. The two
    // suggestions are filled in so that a test can see a link clear them.
    void putBankLine(const QString& id, double amount, std::optional<QString> matched = std::nullopt)
    {
        BankLedgerEntry line{id, kMarch5, "Line " + id, amount, std::nullopt, "st1", BankCategory::supplierPayment};
        line.importedAt = kMarch5;
        line.matchedInvoiceId = matched;
        line.suggestedSupplierId = "s1";
        line.suggestedPayeeId = "p1";
        await(store->set(collection("bank_ledger/") + id, line.toMap()));
    }
    // Card spending is positive here, unlike money leaving the bank: a line of 30 matches a
    // payment of 30.
    void putCardLine(const QString& id, double amount, std::optional<QString> matched = std::nullopt)
    {
        CreditCardLedgerEntry line;
        line.id = id;
        line.date = kMarch5;
        line.description = "Card " + id;
        line.amount = amount;
        line.matchedInvoiceId = matched;
        await(store->set(collection("cc_ledger/") + id, line.toMap()));
    }
    // Reads the store rather than the provider, so a check on it shows what was really written.
    QVariantMap document(const QString& path) { return await(store->get(collection(path))).data; }
    QList<platform::DocumentSnapshot> payments(const QString& invoiceId)
    {
        return await(store->get(platform::Query(collection("invoices/" + invoiceId + "/payments")))).documents;
    }

    std::shared_ptr<test::RecordingStore> recording;
};

} // namespace

TEST_F(InvoicePaymentsTest, AutomaticPaymentsLandOnOneFixedPaymentPerLineAndEachInvoiceIsWorkedOutOnce)
{
    // i1 gets 60 + 40 = 100 and is paid in full; i2 gets 20 of its 50 and is part paid.
    put("i1", 100);
    put("i2", 50);
    putBankLine("b1", -60);
    putBankLine("b2", -40);
    putBankLine("b3", -20);
    putBankLine("b9", -5);
    // b9 comes without its amount: matched, but no payment is made for it.
    const QList<LinkedLinePayment> links{{"b1", "i1", 60, kMarch5}, {"b2", "i1", 40, kMarch9}, {"b3", "i2", 20, kMarch5},
        {"b9", "i2", std::nullopt, kMarch5}};
    // The result counts invoices, not payments: three payments on i1 and i2 give 2.
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments(links)), 2);
    // The same line again lands on the same payment.
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments({{"b1", "i1", 60, kMarch5}})), 1);

    ASSERT_EQ(payments("i1").size(), 2);
    // The payment's id is "bankauto_" followed by the line's id. That is why repeating b1
    // overwrites its payment and i1 still has two.
    const QVariantMap auto1 = document("invoices/i1/payments/bankauto_b1");
    EXPECT_EQ(auto1.value("method").toString(), "bacs");
    EXPECT_EQ(auto1.value("reference").toString(), "Auto-matched from bank statement");
    EXPECT_EQ(auto1.value("bankTransactionId").toString(), "b1");
    const QVariantMap i1 = document("invoices/i1");
    EXPECT_EQ(i1.value("status").toString(), "paid");
    EXPECT_EQ(i1.value("bankLinked").toBool(), true);
    EXPECT_EQ(listedInvoice("i1")->paidAt, kMarch9); // the latest of its payments
    EXPECT_EQ(document("invoices/i2").value("status").toString(), "partiallyPaid");
    const QVariantMap b1 = document("bank_ledger/b1");
    EXPECT_EQ(b1.value("matchedInvoiceId").toString(), "i1");
    // The suggestions served to find a match, so they go once the line has one.
    EXPECT_FALSE(b1.contains("suggestedSupplierId") || b1.contains("suggestedPayeeId"));
    EXPECT_EQ(document("bank_ledger/b9").value("matchedInvoiceId").toString(), "i2");
    // Only b3's payment. The link from b9 is stored on the line alone.
    EXPECT_EQ(payments("i2").size(), 1);
    EXPECT_TRUE(processUntil([&] { return container->read(bankLedgerProvider).size() == 4; }));

    // Card lines: "ccauto_", by card, the invoice marked bank linked.
    put("i3", 30);
    putCardLine("c1", 30);
    EXPECT_EQ(await(invoices().autoRecordCcLinkPayments({{"c1", "i3", 30, kMarch5}})), 1);
    const QVariantMap card = document("invoices/i3/payments/ccauto_c1");
    EXPECT_EQ(card.value("method").toString(), "card");
    EXPECT_EQ(card.value("ccTransactionId").toString(), "c1");
    EXPECT_EQ(document("invoices/i3").value("status").toString(), "paid");
    EXPECT_EQ(document("cc_ledger/c1").value("matchedInvoiceId").toString(), "i3");
    // No links, so no invoice is touched and the count is 0.
    EXPECT_EQ(await(invoices().autoRecordCcLinkPayments({})), 0);
}

TEST_F(InvoicePaymentsTest, AutomaticPaymentsCountThoseStoredBeforeAndNeverLinkALineWithoutItsPayment)
{
    put("i1", 50);
    // 30 stored before and 20 from the line make the full 50. Counting the new payment alone would
    // leave the invoice part paid.
    putPayment("i1", payment("p0", 30, kMarch1));
    putBankLine("b1", -20);
    putBankLine("b2", -5);
    // The ledger held on this device follows the links without being read again.
    ASSERT_TRUE(processUntil([&] { return container->read(bankLedgerProvider).size() == 2; }));
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments({{"b1", "i1", 20, kMarch5}})), 1);
    EXPECT_EQ(document("invoices/i1").value("status").toString(), "paid");
    EXPECT_EQ(listedInvoice("i1")->paidAt, kMarch5);
    const QList<BankLedgerEntry>& held = container->read(bankLedgerProvider);
    ASSERT_EQ(held.size(), 2);
    // The order of the held ledger is not what is tested, so the two lines are told apart by id.
    const BankLedgerEntry& linked = held[0].id == "b1" ? held[0] : held[1];
    const BankLedgerEntry& other = held[0].id == "b1" ? held[1] : held[0];
    EXPECT_EQ(linked.matchedInvoiceId, "i1");
    EXPECT_FALSE(linked.suggestedSupplierId || linked.suggestedPayeeId);
    EXPECT_FALSE(other.matchedInvoiceId);
    EXPECT_EQ(other.suggestedSupplierId, "s1");

    // A line that is not stored fails its invoice's writes whole: no payment, no link.
    put("i2", 10);
    // b2 is stored and would be fine alone, but it shares invoice i2 with the missing b404, so its
    // payment and link must fail as well.
    EXPECT_ANY_THROW(await(invoices().autoRecordBankLinkPayments({{"b2", "i2", 5, kMarch5}, {"b404", "i2", 5, kMarch5}})));
    EXPECT_TRUE(payments("i2").isEmpty());
    EXPECT_FALSE(document("bank_ledger/b2").contains("matchedInvoiceId"));
    EXPECT_EQ(document("invoices/i2").value("status").toString(), "outstanding");
}

TEST_F(InvoicePaymentsTest, ARecordedPaymentSetsTheStatusFromTheStoredPayments)
{
    // One invoice of 100 per case: before and stored are what the store holds at first, added goes
    // to addPayment, after and paidAt are what must result. An empty paidAt means the field must
    // be absent.
    struct Case {
        const char* name;
        InvoiceStatus before;
        QList<InvoicePayment> stored;
        InvoicePayment added;
        InvoiceStatus after;
        std::optional<QDateTime> paidAt;
    };
    // A payment of 0 leaves the status as it was. 40 + 60 reaches 100, and paidAt is the added
    // payment's March 5 although the earlier payment is dated March 9. 10 + 20 = 30 falls short,
    // so the invoice is part paid.
    const QList<Case> cases{
        {"nothing on an outstanding invoice", InvoiceStatus::outstanding, {}, payment("n", 0, kMarch5),
            InvoiceStatus::outstanding, std::nullopt},
        {"nothing on a part-paid invoice", InvoiceStatus::partiallyPaid, {payment("e", 40, kMarch1)}, payment("n", 0, kMarch5),
            InvoiceStatus::partiallyPaid, std::nullopt},
        {"reaching the amount, after an earlier payment dated later", InvoiceStatus::partiallyPaid,
            {payment("e", 40, kMarch9)}, payment("n", 60, kMarch5), InvoiceStatus::paid, kMarch5},
        // A payment recorded on another device since the caller looked is counted.
        {"short of the amount", InvoiceStatus::outstanding, {payment("e", 10, kMarch1)}, payment("n", 20, kMarch5),
            InvoiceStatus::partiallyPaid, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("i%1").arg(++n);
        put(id, 100, c.before);
        for (const InvoicePayment& made : c.stored)
            putPayment(id, made);
        // The last argument is the invoice's amount, against which the payments are summed.
        await(invoices().addPayment(id, c.added, 100));
        const QVariantMap stored = document("invoices/" + id);
        EXPECT_EQ(stored.value("status").toString(), stored::enumName(c.after, kInvoiceStatusNames));
        // An invoice that is not fully paid has no paidAt key at all, rather than an empty one.
        EXPECT_EQ(stored.contains("paidAt"), c.paidAt.has_value());
        EXPECT_EQ(listedInvoice(id)->status, c.after);
        EXPECT_EQ(listedInvoice(id)->paidAt, c.paidAt);
        // Setting the status must leave the invoice's other fields in place.
        EXPECT_EQ(stored.value("supplierName").toString(), "Acme");
    }
}

TEST_F(InvoicePaymentsTest, AWorkedOutStatusIsWrittenOnlyWhenItChanges)
{
    // The payments total 110 against 100, so the worked-out status is paid, as stored already. The
    // later payment of March 9 then does not move paidAt from March 5.
    put("i1", 100, InvoiceStatus::paid, kMarch5);
    putPayment("i1", payment("p1", 100, kMarch5));
    putPayment("i1", payment("p2", 10, kMarch9));
    // Starts the count afresh, so that an empty list below means the recalculation committed no
    // batch.
    recording->batchSizes.clear();
    await(invoices().recalculateStatus("i1", {payment("p1", 100, kMarch5), payment("p2", 10, kMarch9)}));
    EXPECT_TRUE(recording->batchSizes.empty());
    EXPECT_EQ(listedInvoice("i1")->paidAt, kMarch5);

    // Status written alone: another field changed in the store meanwhile stays.
    await(store->update(collection("invoices/i1"), {{"notes", "typed elsewhere"}}));
    // The status follows the payments handed in, not the stored ones: 40 of 100 is part paid,
    // although the store still holds 100 and 10. The paid date goes with the paid status.
    await(invoices().recalculateStatus("i1", {payment("p1", 40, kMarch5)}));
    const QVariantMap stored = document("invoices/i1");
    EXPECT_EQ(stored.value("status").toString(), "partiallyPaid");
    EXPECT_FALSE(stored.contains("paidAt"));
    EXPECT_EQ(stored.value("notes").toString(), "typed elsewhere");
}

TEST_F(InvoicePaymentsTest, DeletingAndUnlinkingKeepTheBankLinkWhileAnotherPaymentHoldsOne)
{
    // The only payment of a paid invoice, bank linked.
    put("i1", 25, InvoiceStatus::paid, kMarch5);
    putBankLine("b1", -25, "i1");
    // deletePayment gets the whole payment, and its bankTransactionId names the ledger line to
    // release.
    const InvoicePayment only = payment("p1", 25, kMarch5, "b1");
    putPayment("i1", only);
    // The fixture's put does not set the flag, so it is added by hand to match the linked payment.
    await(store->update(collection("invoices/i1"), {{"bankLinked", true}}));
    await(invoices().deletePayment("i1", only));
    QVariantMap stored = document("invoices/i1");
    EXPECT_EQ(stored.value("status").toString(), "outstanding");
    EXPECT_FALSE(stored.contains("paidAt") || stored.contains("bankLinked"));
    EXPECT_FALSE(document("bank_ledger/b1").contains("matchedInvoiceId"));
    EXPECT_TRUE(payments("i1").isEmpty());

    // One payment on a bank line, one on a card line: unlinking the bank keeps the flag.
    put("i2", 100, InvoiceStatus::paid, kMarch5);
    putBankLine("b2", -50, "i2");
    putCardLine("c2", 50, "i2");
    putPayment("i2", payment("p2", 50, kMarch5, "b2"));
    putPayment("i2", payment("p3", 50, kMarch5, std::nullopt, "c2"));
    await(store->update(collection("invoices/i2"), {{"bankLinked", true}}));
    // Only the link goes: p2 stays as a payment without its bankTransactionId. The flag remains
    // because p3 still names card line c2, so it covers card links as well as bank links.
    await(invoices().unlinkPaymentFromBank("i2", "p2", "b2"));
    EXPECT_TRUE(document("invoices/i2").value("bankLinked").toBool());
    EXPECT_FALSE(document("invoices/i2/payments/p2").contains("bankTransactionId"));
    EXPECT_FALSE(document("bank_ledger/b2").contains("matchedInvoiceId"));
    // This was the last link, so the flag is removed. Both payments of 50 remain, and the invoice
    // is still paid.
    await(invoices().unlinkPaymentFromCC("i2", "p3", "c2"));
    EXPECT_FALSE(document("invoices/i2").contains("bankLinked"));
    EXPECT_FALSE(listedInvoice("i2")->bankLinked);
    EXPECT_EQ(document("invoices/i2").value("status").toString(), "paid");
}

TEST_F(InvoicePaymentsTest, LinkingRefusesALineNowMatchedToAnotherStoredInvoice)
{
    put("i1", 50);
    put("i2", 50);
    putPayment("i2", payment("p2", 50, kMarch5));
    // i1 is stored, so its claim on b1 counts and i2 may not take the line over.
    putBankLine("b1", -50, "i1");
    try {
        await(invoices().linkPaymentToBank("i2", "p2", "b1"));
        FAIL() << "a line matched elsewhere was linked";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "This bank transaction is already matched to another invoice.");
    }
    EXPECT_FALSE(document("invoices/i2/payments/p2").contains("bankTransactionId"));
    EXPECT_EQ(document("bank_ledger/b1").value("matchedInvoiceId").toString(), "i1");
    // A new payment naming the line is refused before it is written.
    EXPECT_THROW(await(invoices().addPayment("i2", payment("p3", 10, kMarch5, "b1"), 50)), Error);
    EXPECT_EQ(payments("i2").size(), 1);

    // A line left matched to a deleted invoice is free again.
    putBankLine("b2", -50, "gone");
    await(invoices().linkPaymentToBank("i2", "p2", "b2"));
    EXPECT_EQ(document("invoices/i2/payments/p2").value("bankTransactionId").toString(), "b2");
    EXPECT_EQ(document("bank_ledger/b2").value("matchedInvoiceId").toString(), "i2");
    EXPECT_TRUE(document("invoices/i2").value("bankLinked").toBool());
    // i2 was stored as outstanding although p2 covers its 50, so linking works out the status as
    // well.
    EXPECT_EQ(document("invoices/i2").value("status").toString(), "paid");
    // Card lines likewise.
    putCardLine("c1", 50, "i1");
    EXPECT_THROW(await(invoices().linkPaymentToCC("i2", "p2", "c1")), Error);
}

TEST_F(InvoicePaymentsTest, BulkPaymentPaysEachInvoiceWhatIsStillOwedInBatches)
{
    put("part", 100, InvoiceStatus::partiallyPaid);
    putPayment("part", payment("earlier", 40, kMarch1));
    put("covered", 30, InvoiceStatus::outstanding);
    putPayment("covered", payment("full", 30, kMarch1));
    put("done", 20, InvoiceStatus::paid, kMarch1);
    // "part" still owes 100 - 40 = 60, "covered" owes nothing, "done" is already paid, and
    // "unknown" matches no invoice and is passed over without an error.
    await(invoices().bulkRecordPayment({"part", "covered", "done", "unknown"}, PaymentMethod::cheque, kMarch9, "BULK"));

    const QList<platform::DocumentSnapshot> partPayments = payments("part");
    ASSERT_EQ(partPayments.size(), 2);
    double added = 0;
    for (const platform::DocumentSnapshot& made : partPayments) {
        // The new payment gets a generated id, so it is recognised by not being the earlier one.
        if (made.data.value("id") != "earlier") {
            added = made.data.value("amount").toDouble();
            EXPECT_EQ(made.data.value("method").toString(), "cheque");
            EXPECT_EQ(made.data.value("reference").toString(), "BULK");
        }
    }
    EXPECT_DOUBLE_EQ(added, 60);
    EXPECT_EQ(document("invoices/part").value("status").toString(), "paid");
    EXPECT_EQ(listedInvoice("part")->paidAt, kMarch9);
    // Covered already: no payment, its status from its payments.
    EXPECT_EQ(payments("covered").size(), 1);
    EXPECT_EQ(document("invoices/covered").value("status").toString(), "paid");
    EXPECT_EQ(listedInvoice("covered")->paidAt, kMarch1);
    // It has no stored payment at all, so the paid status alone kept it out of the run.
    EXPECT_TRUE(payments("done").isEmpty());
}

TEST_F(InvoicePaymentsTest, BulkPaymentOfThreeHundredInvoicesCommitsTwoBatches)
{
    QList<Invoice> many;
    QStringList ids;
    for (int i = 0; i < 300; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = kMarch1, .supplierId = "s1", .supplierName = "Acme", .amount = 10});
        // Padded to three digits, b000 to b299, so the last id is known below.
        invoice.id = QString("b%1").arg(i, 3, 10, QChar('0'));
        many.append(invoice);
        ids.append(invoice.id);
    }
    // Writing and listing 300 invoices takes longer than the usual waits allow for, hence the
    // larger limits here and below.
    await(container->read(invoiceRepositoryProvider)->batchUpsert(many), 60'000);
    ASSERT_TRUE(processUntil([&] { return container->read(invoicesProvider).size() == 300; }, 20'000));
    // Drops any sizes recorded while the invoices were being stored, so that only the bulk payment
    // is measured.
    recording->batchSizes.clear();
    await(invoices().bulkRecordPayment(ids, PaymentMethod::bacs, kMarch9, std::nullopt), 60'000);
    // Each invoice needs two writes, its payment and its own update: 300 x 2 = 600, split into 500
    // and 100.
    EXPECT_EQ(recording->batchSizes, (std::vector<int>{500, 100}));
    EXPECT_EQ(document("invoices/b299").value("status").toString(), "paid");
}

TEST_F(InvoicePaymentsTest, MergingAFormsChangesKeepsAPaymentRecordedMeanwhile)
{
    put("i1", 100);
    // A copy of the invoice as the form saw it, still outstanding. It is the base that the edits
    // are compared with.
    const Invoice opened = *listedInvoice("i1");
    // Paid elsewhere after the form opened.
    await(store->update(collection("invoices/i1"), {{"status", "paid"}, {"paidAt", "2025-03-05T00:00:00.000"}}));
    Invoice edited = opened;
    edited.notes = "checked";
    edited.dueDate = kMarch9;
    // Only the fields that differ between the two are written. Both still say outstanding, so
    // writing the edited invoice whole would undo the payment.
    await(invoices().mergeChanges(opened, edited));
    QVariantMap stored = document("invoices/i1");
    EXPECT_EQ(stored.value("status").toString(), "paid");
    EXPECT_TRUE(stored.contains("paidAt"));
    EXPECT_EQ(stored.value("notes").toString(), "checked");

    // Emptying the notes and the due date removes them.
    Invoice cleared = edited;
    // A value in the base and none in the edited invoice is a difference too, and it is written as
    // removal of the field.
    cleared.notes.reset();
    cleared.dueDate.reset();
    await(invoices().mergeChanges(edited, cleared));
    stored = document("invoices/i1");
    EXPECT_FALSE(stored.contains("notes") || stored.contains("dueDate"));
    EXPECT_EQ(stored.value("status").toString(), "paid");
}
