/*
 * Tests the invoice repository on an embedded store, mainly for how it groups an invoice and its
 * payments into write batches. The repository works through a recorder that notes the size of each
 * batch, while the checks read the store beneath it. Set-up writes are recorded too, so a test
 * clears the sizes before the call it measures. The last test swaps the recorder for a store that
 * refuses a later batch, and checks that invoices and payments still match.
 */
#include "repositories/payables/firestore_invoice_repository.h"

#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/write_batch.h"
#include "repositories/pricing/recording_store.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

const QString kStoreId = QStringLiteral("kestrel");
const QDateTime kDay(QDate(2025, 3, 1), QTime(0, 0));

class InvoiceRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
    }

    QString path(const QString& rest) const { return "stores/" + kStoreId + "/" + rest; }
    Invoice invoice(const QString& id, const QString& number = {}) const
    {
        // The id made by create is replaced by a fixed one, so that tests can write out the
        // document's path.
        Invoice made = Invoice::create({.invoiceDate = kDay, .supplierId = "s1", .supplierName = "Acme", .amount = 100});
        made.id = id;
        if (!number.isEmpty())
            made.invoiceNumber = number;
        return made;
    }
    static InvoicePayment payment(const QString& id, double amount, std::optional<QString> bankLine = std::nullopt,
        std::optional<QString> cardLine = std::nullopt)
    {
        InvoicePayment made = InvoicePayment::create(
            {.amount = amount, .paymentDate = kDay, .bankTransactionId = bankLine, .ccTransactionId = cardLine});
        made.id = id;
        return made;
    }
    // Stores each invoice with a payment of the given amount under it.
    void putWithPayments(int count, double amount = 40.0)
    {
        // Invoice i0 gets payment p0, i1 gets p1 and so on, which makes two writes for each
        // invoice.
        QList<InvoiceImportEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.append({invoice(QString("i%1").arg(i)), payment(QString("p%1").arg(i), amount)});
        await(repository.batchCreateWithPayments(entries), 60'000);
        // Forgets the batches of this set-up, so the test sees only those of its next call.
        recording->batchSizes.clear();
    }
    bool exists(const QString& rest) const { return await(local->get(path(rest))).exists; }
    qsizetype paymentsOf(const QString& id) const
    {
        return await(local->get(platform::Query(path("invoices/" + id + "/payments")))).documents.size();
    }

    // Each member below is built from one above it, so their order matters. Destruction runs the
    // other way, with the repository first and the directory last.
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDocumentStore> local =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<test::RecordingStore> recording = std::make_shared<test::RecordingStore>(local);
    FirestoreInvoiceRepository repository{recording, kStoreId};
};

TEST_F(InvoiceRepositoryTest, TheNumberLookUpIsExactAndUpdatesKeepWhatTheRecordLeavesOut)
{
    await(repository.create(invoice("i1", "INV-7")));
    await(repository.create(invoice("i2", "inv-7")));
    // Both stored numbers differ only in case, and the look-up finds i1 alone. A trailing space or
    // another supplier finds nothing.
    EXPECT_EQ(await(repository.getByInvoiceNumber("s1", "INV-7"))->id, "i1");
    EXPECT_FALSE(await(repository.getByInvoiceNumber("s1", "INV-7 ")));
    EXPECT_FALSE(await(repository.getByInvoiceNumber("s2", "INV-7")));

    // Stored elsewhere: a bank link, a PDF, a due and a paid date.
    Invoice held = invoice("i1", "INV-7").copyWith({.dueDate = kDay.addDays(30), .paidAt = kDay});
    await(repository.update(held));
    await(repository.updateBankLinked("i1", true));
    await(repository.updatePdfPath("i1", "stores/kestrel/invoices/i1/invoice.pdf"));
    // Built from `held`, which knows nothing of the bank link and PDF path stored since. The
    // update has to keep those two and still remove both dates, so a field the record lacks is not
    // enough to have it removed: the dates go, the other two stay.
    const Invoice edited = held.copyWith({.invoiceAmount = 120.0, .clearDueDate = true, .clearPaidAt = true});
    await(repository.update(edited));
    const QVariantMap stored = await(local->get(path("invoices/i1"))).data;
    EXPECT_FALSE(stored.contains("dueDate"));
    EXPECT_FALSE(stored.contains("paidAt"));
    EXPECT_EQ(stored.value("bankLinked"), true);
    EXPECT_EQ(stored.value("pdfStoragePath"), "stores/kestrel/invoices/i1/invoice.pdf");
    EXPECT_EQ(stored.value("invoiceAmount"), 120.0);

    await(repository.updateBankLinked("i1", false));
    await(repository.updateBankLinked("i1", false)); // nothing to remove is no failure
    await(repository.updatePdfPath("i1", std::nullopt));
    // With the link and path taken off again, the stored invoice reads back equal to `edited`, so
    // neither leaves a trace in the record.
    EXPECT_EQ(Invoice::fromMap(await(local->get(path("invoices/i1"))).data), edited);
    // Updating an invoice that is not stored fails and does not create it.
    EXPECT_THROW(await(repository.update(invoice("gone"))), platform::WritePreconditionError);
    EXPECT_THROW(await(repository.updatePdfPath("gone", "x")), platform::WritePreconditionError);
}

TEST_F(InvoiceRepositoryTest, PaymentsAreWatchedLatestFirstAndTheirLinksSetAndCleared)
{
    await(repository.create(invoice("i1")));
    QList<InvoicePayment> seen;
    platform::ListenerRegistration watching = repository.watchPayments(
        "i1", [&](QList<InvoicePayment> payments) { seen = std::move(payments); }, [](const QString&) {});
    InvoicePayment early = payment("p1", 10);
    InvoicePayment late = payment("p2", 20);
    // The payment added second is dated two days later, and is expected first in the watched list.
    late.paymentDate = kDay.addDays(2);
    await(repository.addPayment("i1", early));
    await(repository.addPayment("i1", late));
    ASSERT_TRUE(test::processUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].id, "p2");

    await(repository.updatePaymentBankLink("i1", "p1", "b1"));
    await(repository.updatePaymentCCLink("i1", "p1", "c1"));
    // The size is tested first because seen[1] may not exist yet. The card link is the later of
    // the two writes, so once it shows, the bank link can be checked as well.
    ASSERT_TRUE(test::processUntil([&] { return seen.size() == 2 && seen[1].ccTransactionId == "c1"; }));
    EXPECT_EQ(seen[1].bankTransactionId, "b1");
    await(repository.clearPaymentBankLink("i1", "p1"));
    await(repository.clearPaymentCCLink("i1", "p1"));
    await(repository.deletePayment("i1", "p2"));
    // `early` was made without links, so being equal to it shows that both links were removed.
    EXPECT_EQ(await(repository.getPayments("i1")), QList<InvoicePayment>{early});
}

TEST_F(InvoiceRepositoryTest, DeletingTakesEachInvoiceWholeWithItsPaymentsAndTellsTheirLedgerLines)
{
    await(repository.create(invoice("bare")));
    recording->batchSizes.clear();
    EXPECT_EQ(await(repository.remove("bare")), PaymentLedgerLines());
    EXPECT_EQ(recording->batchSizes, std::vector<int>{1});
    EXPECT_FALSE(exists("invoices/bare"));

    await(repository.create(invoice("i1")));
    await(repository.addPayment("i1", payment("p1", 10, "b1")));
    await(repository.addPayment("i1", payment("p2", 10, "b2", "c1")));
    // A payment no record can read goes with its invoice all the same.
    await(local->set(path("invoices/i1/payments/odd"), {{"amount", "ten"}}));
    recording->batchSizes.clear();
    const PaymentLedgerLines lines = await(repository.remove("i1"));
    // The ids come from the payments that can be read: the bank lines of p1 and p2, and the one
    // card line of p2.
    EXPECT_EQ(lines.bankLineIds, (QStringList{"b1", "b2"}));
    EXPECT_EQ(lines.cardLineIds, QStringList{"c1"});
    // One batch of four deletes: the invoice, p1, p2 and the unreadable payment.
    EXPECT_EQ(recording->batchSizes, std::vector<int>{4});
    EXPECT_FALSE(exists("invoices/i1"));
    EXPECT_EQ(paymentsOf("i1"), 0);

    // 300 invoices of one payment each: whole invoices to a batch, never split.
    putWithPayments(300);
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids << QString("i%1").arg(i);
    await(repository.deleteAll(ids), 60'000);
    // An invoice and its payment take two deletes, so 250 invoices fill a batch of 500 and the
    // other 50 make one of 100.
    EXPECT_EQ(recording->batchSizes, (std::vector<int>{500, 100}));
    EXPECT_TRUE(await(repository.getAll()).isEmpty());
    recording->batchSizes.clear();
    EXPECT_EQ(await(repository.deleteAll({})), PaymentLedgerLines());
    EXPECT_TRUE(recording->batchSizes.empty());
}

TEST_F(InvoiceRepositoryTest, BatchedWritesKeepAnInvoicesWritesTogether)
{
    await(repository.create(invoice("i1")));
    // Each entry costs two writes, its payment and the change to its invoice. The prefix keeps the
    // payment ids of the two calls apart, since a payment id already stored would fail the batch.
    const auto entries = [&](const QString& prefix, int count) {
        QList<InvoicePaymentEntry> list;
        for (int i = 0; i < count; ++i)
            list.append({"i1", InvoiceStatus::partiallyPaid, std::nullopt, payment(prefix + QString::number(i), 0.1)});
        return list;
    };
    recording->batchSizes.clear();
    await(repository.batchAddPayments(entries("p", 250)), 60'000);
    EXPECT_EQ(recording->batchSizes, std::vector<int>{500});
    recording->batchSizes.clear();
    await(repository.batchAddPayments(entries("q", 251)), 60'000);
    // 250 entries fill the first batch, and the 251st goes whole into the next as two writes.
    EXPECT_EQ(recording->batchSizes, (std::vector<int>{500, 2}));
    await(repository.batchAddPayments({{"i1", InvoiceStatus::paid, kDay, payment("last", 1)}}));
    EXPECT_EQ(await(repository.getAll()).value(0).paidAt, kDay);
    // A payment is made once: one of the same id again fails its batch, and the
    // invoice keeps what that batch would have written.
    EXPECT_THROW(await(repository.batchAddPayments({{"i1", InvoiceStatus::partiallyPaid, std::nullopt, payment("last", 1)}})),
        platform::WritePreconditionError);
    EXPECT_EQ(await(repository.getAll()).value(0).status, InvoiceStatus::paid);
    recording->batchSizes.clear();
    await(repository.batchAddPayments({}));
    await(repository.batchCreateWithPayments({}));
    EXPECT_TRUE(recording->batchSizes.empty());

    // An invoice whose payment is matched to a bank line is stored bank linked; one
    // without a payment is stored alone.
    await(repository.batchCreateWithPayments({{invoice("linked"), payment("pl", 100, "b9")}, {invoice("alone"), std::nullopt}}));
    // Two writes for the invoice with a payment and one for the invoice alone.
    EXPECT_EQ(recording->batchSizes, std::vector<int>{3});
    EXPECT_EQ(await(local->get(path("invoices/linked"))).data.value("bankLinked"), true);
    EXPECT_FALSE(await(local->get(path("invoices/alone"))).data.contains("bankLinked"));
    EXPECT_EQ(paymentsOf("linked"), 1);
    EXPECT_EQ(paymentsOf("alone"), 0);

    // An invoice of more payments than a batch holds is the one group split.
    for (int first : {0, 300}) {
        platform::WriteBatch batch;
        for (int i = first; i < first + 300; ++i)
            batch.set(path(QString("invoices/big/payments/q%1").arg(i)), payment(QString("q%1").arg(i), 1).toMap());
        await(local->commit(std::move(batch)));
    }
    await(repository.create(invoice("big")));
    recording->batchSizes.clear();
    await(repository.remove("big"), 60'000);
    // 600 payments and the invoice make 601 deletes, which is one batch of 500 and one of 101.
    EXPECT_EQ(recording->batchSizes, (std::vector<int>{500, 101}));
    EXPECT_FALSE(exists("invoices/big"));
}

// A store that refuses the second batch of a run leaves each invoice whole: stored with
// all its payments, or gone with all of them.
TEST_F(InvoiceRepositoryTest, ARefusedLaterBatchLeavesNoInvoiceWithoutItsPaymentsNorPaymentWithoutItsInvoice)
{
    // Makes a new refusing store for each call, so the import and the deletion each have their
    // first batch accepted and their second refused.
    const auto refusingSecondBatch = [&] {
        auto refusing = std::make_shared<test::RefusingStore>(local);
        refusing->refuse("/invoices/", 1);
        return std::make_unique<FirestoreInvoiceRepository>(refusing, kStoreId);
    };
    // Checks that each invoice held has its one payment and each absent one has none, and returns
    // how many are held. Payments are looked up by path, so one left behind by a deleted invoice
    // would be found.
    const auto expectWhole = [&](int count) {
        int stored = 0;
        for (int i = 0; i < count; ++i) {
            const QString id = QString("i%1").arg(i);
            const bool held = exists("invoices/" + id);
            EXPECT_EQ(paymentsOf(id), held ? 1 : 0) << id.toStdString();
            stored += held ? 1 : 0;
        }
        return stored;
    };

    QList<InvoiceImportEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.append({invoice(QString("i%1").arg(i)), payment(QString("p%1").arg(i), 40)});
    const auto importing = refusingSecondBatch();
    EXPECT_THROW(await(importing->batchCreateWithPayments(entries), 60'000), Error);
    // The 600 writes split at 500, so the first batch stores 250 invoices with their payments and
    // the refused one stores none of the other 50.
    EXPECT_EQ(expectWhole(300), 250);

    // Brings the store to the full 300 through the repository that is not refused, so the deletion
    // starts from a known count.
    putWithPayments(300);
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids << QString("i%1").arg(i);
    const auto deleting = refusingSecondBatch();
    EXPECT_THROW(await(deleting->deleteAll(ids), 60'000), Error);
    // The first batch deletes 250 invoices with their payments, and the 50 of the refused batch
    // keep theirs.
    EXPECT_EQ(expectWhole(300), 50);
}

} // namespace
