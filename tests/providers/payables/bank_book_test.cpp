// The bank book's holders, its automatic linking and its derived figures, on the embedded
// store and on the fake cloud database; every write is read back from the stored
// documents.
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_figures.h"
#include "providers/payables/bank_statement_import.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "models/pos/pos_settlement.h"
#include "models/suppliers/supplier.h"
#include "repositories/pricing/recording_store.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Selects what stands behind the device's store: nothing more than its local database file, or the
// fake cloud database as well. The same expectations must hold for both.
enum class BookBackend { Local, Cloud };

// Midnight on the default date of lines, invoices and payments. The day distances in the supplier
// pass are measured from it.
const QDateTime kBookDay(QDate(2025, 3, 10), QTime(0, 0));
// The upper limit for one wait, not a delay; a wait ends as soon as its result is there.
constexpr int kBookWaitMs = 15'000;

// Two views of one store make these tests work. The device reads and writes through recording,
// which notes its queries and batch sizes, while the helpers put, doc and docs go to store
// directly and leave no trace there. So the recorded numbers are the device's own, and data the
// helpers write after device has run may need an explicit reload before the device's holders show
// it.
class BankBookTest : public ::testing::TestWithParam<BookBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        // The order matters: the files lie in the directory, the store is opened over the cloud
        // database, and the recorder wraps the store. In the local run cloud stays null.
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == BookBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
        store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(150));
        recording = std::make_shared<test::RecordingStore>(store);
    }
    // Stops the device while the stores and the directory it works on still exist.
    void TearDown() override { slot.stop(); }

    // The device, its holders loaded.
    state::ProviderContainer& device()
    {
        // Seed first, then call this, as the holders load here. The one pause of 20 ms keeps the
        // retry after a lost answer short.
        state::ProviderContainer& container = slot.start({recording, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr,
            {OperationJournal::kBox},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue(lostAnswerPausesProvider, LostAnswerPauses{{std::chrono::milliseconds(20)}}),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-2"))}});
        // Awaited one after another so that a test can read the held statements, lines and rules
        // as soon as this returns. Invoices are not waited for; tests that depend on them call
        // invoicesListed.
        await(container.notifier(bankStatementsProvider).ensureLoaded(), kBookWaitMs);
        await(container.notifier(bankLedgerProvider).ensureLoaded(), kBookWaitMs);
        await(container.notifier(bankCategoryRulesProvider).ensureLoaded(), kBookWaitMs);
        return container;
    }
    BankLedgerNotifier& ledger() { return slot.container().notifier(bankLedgerProvider); }
    BankCategoryRulesNotifier& rules() { return slot.container().notifier(bankCategoryRulesProvider); }
    InvoicesNotifier& invoices() { return slot.container().notifier(invoicesProvider); }

    QString path(const QString& relative) const { return "stores/" + kStoreId + "/" + relative; }
    // Writes past the recorder, so seeding never counts as a batch of the device. It replaces
    // nothing in the holders' memory by itself.
    void put(const QString& relative, const QVariantMap& data) { await(store->set(path(relative), data), kBookWaitMs); }
    // Reads what is stored, in contrast to held, which reads what the device has in memory. Many
    // tests check both, since a write must reach each of them.
    QVariantMap doc(const QString& relative) { return await(store->get(path(relative)), kBookWaitMs).data; }
    QList<platform::DocumentSnapshot> docs(const QString& relative)
    {
        return await(store->get(platform::Query(path(relative))), kBookWaitMs).documents;
    }
    static BankLedgerEntry bookLine(const QString& id, const QString& description, double amount,
        BankCategory category = BankCategory::uncategorised, const QDateTime& date = kBookDay)
    {
        // The line is open unless a category is given: uncategorised, with no custom category and
        // no match. Its import time is set to its own date, so the stored data does not depend on
        // the clock.
        BankLedgerEntry line{id, date, description, amount, std::nullopt, "st0", category};
        line.importedAt = date;
        return line;
    }
    void putLine(const BankLedgerEntry& line) { put("bank_ledger/" + line.id, line.toMap()); }
    // A closed day of till takings whose payout awaits its bank credit.
    void putSettlement(const QString& day, qint64 netPence = 25000)
    {
        // The settlement's document id is its day. The default of 25000 pence is £250, the amount
        // of the credits in the payout test.
        PosSettlement settlement;
        settlement.date = day;
        settlement.status = PosSettlementStatus::closed;
        settlement.netCardPayoutPence = netPence;
        settlement.transactionCount = 3;
        put("posSettlements/" + day, settlement.toMap());
    }
    PosSettlement settlementOf(const QString& day) { return PosSettlement::fromMap(doc("posSettlements/" + day)); }
    static Invoice bookInvoice(const QString& id, const QString& supplierId, double amount, const QDateTime& date = kBookDay,
        std::optional<QString> number = std::nullopt)
    {
        // The id is replaced after creation, so that a test can name the document and its
        // payments.
        Invoice invoice = Invoice::create(
            {.invoiceDate = date, .supplierId = supplierId, .supplierName = "Supplier " + supplierId, .amount = amount, .invoiceNumber = number});
        invoice.id = id;
        return invoice;
    }
    void putInvoice(const Invoice& invoice) { put("invoices/" + invoice.id, invoice.toMap()); }
    void putPayment(const QString& invoiceId, const QString& id, double amount, std::optional<QString> bankLine = std::nullopt)
    {
        // Writes the payment alone. The invoice's own status stays as it was, which is how a test
        // gets an invoice that is covered by payments but not marked paid.
        InvoicePayment payment = InvoicePayment::create({.amount = amount, .paymentDate = kBookDay, .bankTransactionId = bankLine});
        payment.id = id;
        put("invoices/" + invoiceId + "/payments/" + id, payment.toMap());
    }
    // The second argument from the end of the required ones, the number of seconds, sets the
    // creation time, and that decides which of several matching rules is tried first.
    static BankCategoryRule bookRule(const QString& id, const QString& pattern, CategorySelection selection, int second,
        std::optional<QString> supplierId = std::nullopt, std::optional<QString> payeeId = std::nullopt)
    {
        BankCategoryRule rule = BankCategoryRule::create(pattern, selection, supplierId);
        rule.id = id;
        rule.payeeId = payeeId;
        rule.createdAt = kBookDay.addSecs(second);
        return rule;
    }
    void putRule(const BankCategoryRule& rule) { put("bank_category_rules/" + rule.id, rule.toMap()); }
    void putSupplier(const QString& id, const QStringList& patterns)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = "Supplier " + id;
        supplier.invoiceRefPatterns = patterns;
        put("suppliers/" + id, supplier.toMap());
    }
    // The payments stored under the invoice: id → amount.
    QMap<QString, double> paymentsOf(const QString& invoiceId)
    {
        QMap<QString, double> payments;
        // Read from the store each time. A payment made from a bank line has the id bankauto_
        // followed by the line's id, so the map shows both who made it and how much it pays.
        for (const platform::DocumentSnapshot& payment : docs("invoices/" + invoiceId + "/payments"))
            payments.insert(payment.id, payment.data.value("amount").toDouble());
        return payments;
    }
    // Looks in the ledger the device holds in memory and gives nothing if the line is not there. A
    // caller that dereferences the result needs the line to be held.
    std::optional<BankLedgerEntry> held(const QString& id)
    {
        for (const BankLedgerEntry& line : slot.container().read(bankLedgerProvider)) {
            if (line.id == id)
                return line;
        }
        return std::nullopt;
    }
    void reloadStatements()
    {
        // Needed after a statement is put straight into the store: the holder is dropped and
        // loaded again, and the wait makes sure the figures read next are derived from the new
        // statements.
        slot.container().invalidate(bankStatementsProvider);
        await(slot.container().notifier(bankStatementsProvider).ensureLoaded(), kBookWaitMs);
    }
    bool invoicesListed(int count)
    {
        // The read inside the loop starts the invoices if nothing has yet. The result is false if
        // the count is not reached in time.
        return processUntil([&] { return slot.container().read(invoicesProvider).size() == count; }, kBookWaitMs);
    }
    bool ledgerQueried() const
    {
        // Looks for an unfiltered query on the ledger, which is a read of the whole collection.
        // Queries with a filter do not count, and neither do the helpers' reads, as they bypass
        // the recorder.
        return std::any_of(recording->queries.begin(), recording->queries.end(), [](const platform::Query& query) {
            return query.collection().endsWith("/bank_ledger") && query.filters().isEmpty();
        });
    }

    // Members are destroyed in reverse order, so the device goes first and the directory with the
    // database files last. The store also has to go before the cloud database it was given as a
    // plain pointer.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::shared_ptr<platform::DocumentStore> store;
    std::shared_ptr<test::RecordingStore> recording;
    test::SecondDevice slot;
};

// Covers which lines a saved rule may touch and where the rule is placed. Of the three TESCO lines
// only b1 is open; b4 does not match.
TEST_P(BankBookTest, SavingARuleBooksOnlyTheOpenLinesItMatchesAndKeepsItsPlaceInTheOrder)
{
    putLine(bookLine("b1", "TESCO STORES 1", -10));
    putLine(bookLine("b2", "TESCO STORES 2", -10, BankCategory::rent));
    // Its category reads as uncategorised, so the custom category alone must mark this line as
    // booked.
    BankLedgerEntry custom = bookLine("b3", "TESCO STORES 3", -10);
    custom.customCategoryId = "c9";
    putLine(custom);
    putLine(bookLine("b4", "AMAZON", -10));
    // Stored in an order their ids do not give: the rules are tried by creation, then id.
    putRule(bookRule("r-b", "gas", {BankCategory::utilities, std::nullopt}, 30));
    // This rule and the next share a creation time, so the tie is settled by id: r-a before r-z,
    // although r-z was stored first.
    putRule(bookRule("r-z", "amazon", {BankCategory::marketing, std::nullopt}, 10));
    putRule(bookRule("r-a", "amazon", {BankCategory::postage, std::nullopt}, 10));
    device();
    const auto ids = [&] {
        QStringList held;
        for (const BankCategoryRule& rule : slot.container().read(bankCategoryRulesProvider))
            held << rule.id;
        return held;
    };
    ASSERT_EQ(ids(), (QStringList{"r-a", "r-z", "r-b"}));

    // Created at second 20, so it belongs after the two of second 10 and before the one of second
    // 30, not at the end where a list that appends would put it.
    const BankCategoryRule tesco = bookRule("r-t", "tesco", {BankCategory::shopSupplies, std::nullopt}, 20);
    await(rules().save(tesco), kBookWaitMs);
    EXPECT_EQ(ids(), (QStringList{"r-a", "r-z", "r-t", "r-b"}));
    EXPECT_EQ(doc("bank_category_rules/r-t").value("pattern").toString(), "tesco");
    const QVariantMap booked = doc("bank_ledger/b1");
    EXPECT_EQ(booked.value("categoryId").toString(), "shopSupplies");
    // The flag tells a category given by a rule from one chosen by hand.
    EXPECT_EQ(booked.value("autoAssigned").toBool(), true);
    // A line booked by hand, and an uncategorised one with a custom category, stay.
    EXPECT_EQ(doc("bank_ledger/b2").value("categoryId").toString(), "rent");
    EXPECT_EQ(doc("bank_ledger/b3").value("customCategoryId").toString(), "c9");
    EXPECT_EQ(doc("bank_ledger/b3").value("categoryId").toString(), "uncategorised");
    // The held line must follow the stored one without a reload.
    EXPECT_EQ(held("b1")->categoryId, BankCategory::shopSupplies);

    // An edit keeps its place; a deleted rule leaves its lines booked.
    BankCategoryRule edited = slot.container().read(bankCategoryRulesProvider)[0];
    edited.pattern = "amazon mktp";
    await(rules().save(edited), kBookWaitMs);
    EXPECT_EQ(ids(), (QStringList{"r-a", "r-z", "r-t", "r-b"}));
    await(rules().remove("r-t"), kBookWaitMs);
    EXPECT_EQ(ids(), (QStringList{"r-a", "r-z", "r-b"}));
    EXPECT_FALSE(await(store->get(path("bank_category_rules/r-t")), kBookWaitMs).exists);
    EXPECT_EQ(doc("bank_ledger/b1").value("categoryId").toString(), "shopSupplies");
}

// Two rules match b1 and b2, one matches b5, and one with a supplier matches b3 and pays its
// invoice. The count returned is of lines booked, not of invoices linked.
TEST_P(BankBookTest, ReapplyingTheRulesGivesEachOpenLineItsEarliestRuleAndCountsOnlyTheLinesBooked)
{
    putLine(bookLine("b1", "DD BRITISH GAS", -40));
    putLine(bookLine("b2", "BRITISH GAS REFUND", 12));
    putLine(bookLine("b3", "FPO SPEYSIDE 1", -100));
    putLine(bookLine("b4", "LANDLORD RENT", -900, BankCategory::rent));
    putLine(bookLine("b5", "BRITISH TELECOM", -20));
    putInvoice(bookInvoice("i1", "speyside", 100));
    putInvoice(bookInvoice("i2", "landlord", 900));
    device();
    // With no rules nothing is read or written.
    const size_t queriesBefore = recording->queries.size();
    const size_t commitsBefore = recording->batchSizes.size();
    EXPECT_EQ(await(ledger().reapplyRules(), kBookWaitMs), 0);
    EXPECT_EQ(recording->queries.size(), queriesBefore);
    EXPECT_EQ(recording->batchSizes.size(), commitsBefore);

    putRule(bookRule("r2", "british", {BankCategory::bankCharges, std::nullopt}, 20));
    putRule(bookRule("r1", "gas", {BankCategory::utilities, std::nullopt}, 10));
    putRule(bookRule("r3", "speyside", {BankCategory::supplierPayment, std::nullopt}, 30, "speyside"));
    // A rule naming a supplier with another category is not run by reapplying.
    putRule(bookRule("r4", "rent", {BankCategory::rent, std::nullopt}, 40, "landlord"));
    // The rules were stored after the device had loaded them, so the holder must be dropped and
    // loaded again before reapplying.
    slot.container().invalidate(bankCategoryRulesProvider);
    await(rules().ensureLoaded(), kBookWaitMs);

    EXPECT_EQ(await(ledger().reapplyRules(), kBookWaitMs), 4); // b1, b2, b3 and b5; links are not counted
    // DD BRITISH GAS matches both gas and british. The gas rule was created at second 10 and
    // british at second 20, so utilities wins over bankCharges.
    EXPECT_EQ(doc("bank_ledger/b1").value("categoryId").toString(), "utilities"); // the earlier rule
    EXPECT_EQ(doc("bank_ledger/b2").value("categoryId").toString(), "utilities");
    // BRITISH TELECOM has no gas in it, so it falls to the second rule.
    EXPECT_EQ(doc("bank_ledger/b5").value("categoryId").toString(), "bankCharges");
    EXPECT_EQ(doc("bank_ledger/b3").value("categoryId").toString(), "supplierPayment");
    EXPECT_EQ(doc("bank_ledger/b3").value("matchedInvoiceId").toString(), "i1");
    // The payment's id is built from the line's id, so one line has one payment document under the
    // invoice, however often the pass runs.
    EXPECT_EQ(paymentsOf("i1"), (QMap<QString, double>{{"bankauto_b3", 100}}));
    EXPECT_EQ(doc("invoices/i1").value("status").toString(), "paid");
    // The line is already booked as rent, and an invoice of the same £900 exists, yet reapplying
    // leaves it unlinked.
    EXPECT_FALSE(doc("bank_ledger/b4").contains("matchedInvoiceId"));
    EXPECT_EQ(held("b3")->matchedInvoiceId, "i1");
    EXPECT_EQ(held("b1")->categoryId, BankCategory::utilities);
    // Again: nothing is open, nothing is paid twice.
    EXPECT_EQ(await(ledger().reapplyRules(), kBookWaitMs), 0);
    EXPECT_EQ(paymentsOf("i1").size(), 1);

    // Saving the rent rule, which names a supplier, runs its supplier pass over rent lines.
    await(rules().save(bookRule("r4", "rent", {BankCategory::rent, std::nullopt}, 40, "landlord")), kBookWaitMs);
    EXPECT_EQ(doc("bank_ledger/b4").value("matchedInvoiceId").toString(), "i2");
    EXPECT_EQ(paymentsOf("i2"), (QMap<QString, double>{{"bankauto_b4", 900}}));
}

// Follows single changes to lines from the call to the stored document and the held line. The
// ledger must not be read as a whole for this, which ledgerQueried checks at the end of that part.
TEST_P(BankBookTest, ALineIsChangedWithWhatIsGivenAndTheHeldLinesFollowWithoutAReadOfTheLedger)
{
    // The spaces around the description are there to show that the rule made from it is trimmed.
    BankLedgerEntry line = bookLine("b1", "  Window cleaner  ", -30, BankCategory::other);
    line.vatAmount = 5;
    line.vatExempt = true;
    putLine(line);
    putLine(bookLine("b2", "WINDOW CLEANER MAY", -30));
    putLine(bookLine("b3", "CARD REPAYMENT", -200));
    BankLedgerEntry matched = bookLine("b4", "FPO ACME", -50, BankCategory::supplierPayment);
    // No such invoice is stored, so clearing the match below cannot depend on finding it.
    matched.matchedInvoiceId = "gone";
    putLine(matched);
    device();
    // Drops the queries made while loading, one of which may be the read of the whole ledger that
    // the later check must not find.
    recording->queries.clear();

    // The VAT amount is replaced, 5 becoming 4.5, while the exempt mark and the custom category
    // are not given here and so are absent afterwards.
    await(ledger().updateCategory("b1", BankCategory::professionalServices, {.autoAssign = true, .vatAmount = 4.5}), kBookWaitMs);
    const QVariantMap b1 = doc("bank_ledger/b1");
    EXPECT_EQ(b1.value("categoryId").toString(), "professionalServices");
    EXPECT_EQ(b1.value("vatAmount").toDouble(), 4.5);
    EXPECT_FALSE(b1.contains("vatExempt") || b1.contains("customCategoryId"));
    // A contains rule of the whole description, trimmed, which books the open line b2.
    const QList<BankCategoryRule> made = slot.container().read(bankCategoryRulesProvider);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].pattern, "Window cleaner");
    EXPECT_EQ(made[0].matchType, RuleMatchType::contains);
    // WINDOW CLEANER MAY is booked by the pattern Window cleaner, so the match ignores case and
    // needs only a part of the description.
    EXPECT_EQ(doc("bank_ledger/b2").value("categoryId").toString(), "professionalServices");
    EXPECT_EQ(held("b2")->categoryId, BankCategory::professionalServices);

    // Three separate changes of one line. The checks below find all three results together, so a
    // later write must not undo an earlier one.
    await(ledger().bulkUpdateCategory({"b3"}, {BankCategory::other, "c1"}), kBookWaitMs);
    await(ledger().bulkUpdateVat({{"b3", 12.5}}), kBookWaitMs);
    await(ledger().linkCreditCard("b3", QString("card1")), kBookWaitMs);
    // The settlement has to exist before the link, which marks it as well as the line.
    putSettlement("2025-03-09");
    await(ledger().linkPosSettlement("b2", "2025-03-09"), kBookWaitMs);
    await(ledger().clearMatchedInvoice("b4"), kBookWaitMs);
    const QVariantMap b3 = doc("bank_ledger/b3");
    EXPECT_EQ(b3.value("customCategoryId").toString(), "c1");
    EXPECT_EQ(b3.value("vatAmount").toDouble(), 12.5);
    EXPECT_EQ(b3.value("linkedCreditCardId").toString(), "card1");
    EXPECT_EQ(doc("bank_ledger/b2").value("matchedPosSettlementId").toString(), "2025-03-09");
    EXPECT_FALSE(doc("bank_ledger/b4").contains("matchedInvoiceId"));
    EXPECT_EQ(held("b3")->categorySelection(), (CategorySelection{BankCategory::other, "c1"}));
    EXPECT_EQ(held("b3")->linkedCreditCardId, "card1");
    EXPECT_EQ(held("b2")->matchedPosSettlementId, "2025-03-09");
    EXPECT_FALSE(held("b4")->matchedInvoiceId.has_value());
    // Giving no card removes the field from the document instead of storing an empty value.
    await(ledger().linkCreditCard("b3", std::nullopt), kBookWaitMs);
    EXPECT_FALSE(doc("bank_ledger/b3").contains("linkedCreditCardId"));
    EXPECT_FALSE(ledgerQueried());

    // Nothing given, nothing written.
    const size_t commits = recording->batchSizes.size();
    await(ledger().bulkUpdateCategory({}, {BankCategory::rent, std::nullopt}), kBookWaitMs);
    await(ledger().bulkUpdateVat({}), kBookWaitMs);
    EXPECT_EQ(recording->batchSizes.size(), commits);

    // A line stored since the ledger was read is written, then no rule can be made of it.
    putLine(bookLine("late", "LATE LINE", -1));
    // The category is written before the rule is attempted, so the call fails but the line keeps
    // its new category. The held ledger does not have this line, and no second rule appears.
    EXPECT_THROW(await(ledger().updateCategory("late", BankCategory::postage, {.autoAssign = true}), kBookWaitMs), Error);
    EXPECT_EQ(doc("bank_ledger/late").value("categoryId").toString(), "postage");
    EXPECT_EQ(slot.container().read(bankCategoryRulesProvider).size(), 1);
}

// The line and the settlement point at each other, so they must change together or not at all. The
// test covers the plain link, a repeat, four refusals, and two changes made by another device
// between the read and the write.
TEST_P(BankBookTest, APayoutLinkMarksTheLineAndTheSettlementInOneBatchAndRefusesOneLinkedElsewhere)
{
    putLine(bookLine("c1", "STRIPE PAYMENTS UK", 250));
    putLine(bookLine("c2", "BACS CREDIT", 250));
    putSettlement("2025-03-08");
    putSettlement("2025-03-09");
    device();

    // Compared again after the repeat and after the refusals, so one number shows that none of
    // them wrote anything.
    const size_t before = recording->batchSizes.size();
    await(ledger().linkPosSettlement("c1", "2025-03-08"), kBookWaitMs);
    ASSERT_EQ(recording->batchSizes.size(), before + 1);
    EXPECT_EQ(recording->batchSizes.back(), 2) << "the line and the settlement together";
    EXPECT_EQ(doc("bank_ledger/c1").value("matchedPosSettlementId").toString(), "2025-03-08");
    EXPECT_EQ(settlementOf("2025-03-08").status, PosSettlementStatus::reconciled);
    EXPECT_EQ(settlementOf("2025-03-08").bankTransactionId, "c1");
    EXPECT_EQ(held("c1")->matchedPosSettlementId, "2025-03-08");

    // Linked already (the answer was lost, the link pressed again): done, nothing written.
    await(ledger().linkPosSettlement("c1", "2025-03-08"), kBookWaitMs);
    EXPECT_EQ(recording->batchSizes.size(), before + 1);

    // Gives the message of the error, or an empty text when the link succeeded, so a refusal that
    // does not come fails the comparison.
    const auto failure = [&](const QString& line, const QString& day) {
        try {
            await(ledger().linkPosSettlement(line, day), kBookWaitMs);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    // The refusals cover, in turn, a line with another payout, a settlement with another line, a
    // missing line and a missing settlement.
    EXPECT_EQ(failure("c1", "2025-03-09"), "The bank transaction is already the payout of the settlement of 2025-03-08.");
    EXPECT_EQ(failure("c2", "2025-03-08"), "The settlement of 2025-03-08 is already linked to another bank transaction.");
    EXPECT_EQ(failure("gone", "2025-03-09"), "The bank transaction is no longer in the ledger.");
    EXPECT_EQ(failure("c2", "2025-03-07"), "There is no till settlement of 2025-03-07.");
    EXPECT_EQ(recording->batchSizes.size(), before + 1);
    EXPECT_EQ(settlementOf("2025-03-09").status, PosSettlementStatus::closed);
    EXPECT_FALSE(doc("bank_ledger/c2").contains("matchedPosSettlementId"));

    // Another device links the settlement to another credit between this one's reads and
    // its write: the write is refused whole, and read again it says why.
    putSettlement("2025-03-10");
    // Runs after the device has read both documents and just before it commits. It writes to the
    // store directly, so the change is not counted as a batch of the device.
    recording->beforeNextCommit = [this]() -> QCoro::Task<> {
        QVariantMap linked;
        linked.insert("status", "reconciled");
        linked.insert("bankTransactionId", "c9");
        co_await store->update(path("posSettlements/2025-03-10"), linked);
    };
    // The first read found the settlement free, so this message can come only from reading again
    // after the refused write. The same sentence is given as when the link was there from the
    // start.
    EXPECT_EQ(failure("c2", "2025-03-10"), "The settlement of 2025-03-10 is already linked to another bank transaction.");
    EXPECT_FALSE(doc("bank_ledger/c2").contains("matchedPosSettlementId"));
    EXPECT_EQ(settlementOf("2025-03-10").bankTransactionId, "c9");
    // The held line must not show a link whose write was refused.
    EXPECT_FALSE(held("c2")->matchedPosSettlementId.has_value());

    // A change of the line that links nothing (booked by hand meanwhile) is read again and
    // the link written over it, keeping it.
    putSettlement("2025-03-11");
    recording->beforeNextCommit = [this]() -> QCoro::Task<> {
        QVariantMap booked;
        booked.insert("categoryId", "other");
        co_await store->update(path("bank_ledger/c2"), booked);
    };
    await(ledger().linkPosSettlement("c2", "2025-03-11"), kBookWaitMs);
    EXPECT_EQ(doc("bank_ledger/c2").value("matchedPosSettlementId").toString(), "2025-03-11");
    // The category written by the other change survives, which it would not if the line as first
    // read had been written back.
    EXPECT_EQ(doc("bank_ledger/c2").value("categoryId").toString(), "other");
    EXPECT_EQ(settlementOf("2025-03-11").bankTransactionId, "c2");
}

// Custom categories are shown before they are stored, and settings are merged into what is stored
// by then.
TEST_P(BankBookTest, CustomCategoriesAndSettingsChangeAtOnceAndWriteOnlyWhatChanged)
{
    device();
    BankCustomCategoriesNotifier& customs = slot.container().notifier(bankCustomCategoriesProvider);
    await(customs.ensureLoaded(), kBookWaitMs);
    BankCustomCategory vans = BankCustomCategory::create(CustomCategoryGroup::expense, "Van hire");
    QCoro::Task<> saving = customs.save(vans);
    // Checked before the save is awaited, so the held list must change when the call is made and
    // not when the write ends.
    EXPECT_EQ(slot.container().read(bankCustomCategoriesProvider).size(), 1);
    await(std::move(saving), kBookWaitMs);
    EXPECT_EQ(doc("bank_custom_categories/" + vans.id).value("name").toString(), "Van hire");
    await(customs.remove(vans.id), kBookWaitMs);
    EXPECT_TRUE(slot.container().read(bankCustomCategoriesProvider).isEmpty());
    EXPECT_FALSE(await(store->get(path("bank_custom_categories/" + vans.id)), kBookWaitMs).exists);

    BankAccountConfigNotifier& settings = slot.container().notifier(bankAccountConfigProvider);
    await(settings.ensureLoaded(), kBookWaitMs);
    // Another device saved a mapping since this one read the settings.
    put("config/bank_account", {{"savedMapping", QVariantMap{{"dateColumn", "Date"}, {"descriptionColumn", "Memo"}}}});
    BankAccountConfig details = slot.container().read(bankAccountConfigProvider);
    details.sortCode = "30-99-50";
    details.overdraftLimit = 500;
    await(settings.save(details), kBookWaitMs);
    EXPECT_EQ(slot.container().read(bankAccountConfigProvider).sortCode, "30-99-50");
    const QVariantMap stored = doc("config/bank_account");
    EXPECT_EQ(stored.value("sortCode").toString(), "30-99-50");
    EXPECT_EQ(stored.value("overdraftLimit").toDouble(), 500);
    // Writing the whole held settings would have lost the mapping. It stays because only the
    // changed fields, the sort code and the overdraft limit, are written.
    EXPECT_EQ(stored.value("savedMapping").toMap().value("descriptionColumn").toString(), "Memo");
}

// Each row its own supplier, lines and invoices, all linked by one reapply.
TEST_P(BankBookTest, TheSupplierPassPairsEachLineWithItsOneOpenInvoiceAndSuggestsTheRest)
{
    // The rows fix the limits of a pair: amounts may differ by up to two pence, and dates by up to
    // 45 days either way. An empty list of statuses leaves the invoices as created. Without an
    // index to link to, the line must get a suggestion instead, as it does when two invoices fit
    // equally well.
    const struct {
        const char* name;
        double line;
        QList<std::pair<double, int>> invoices; // amount, days from the line
        QList<InvoiceStatus> statuses;
        std::optional<int> linkedTo; // index of the invoice
    } rows[] = {
        {"two pence over", -100.02, {{100.00, 0}}, {}, 0},
        {"three pence over", -100.03, {{100.00, 0}}, {}, std::nullopt},
        {"45 days before", -60, {{60, -45}}, {}, 0},
        {"46 days before", -60, {{60, -46}}, {}, std::nullopt},
        {"45 days after", -61, {{61, 45}}, {}, 0},
        {"46 days after", -61, {{61, 46}}, {}, std::nullopt},
        {"two of one amount", -70, {{70, 1}, {70, 2}}, {}, std::nullopt},
        {"a paid one is no candidate", -80, {{80, 0}}, {InvoiceStatus::paid}, std::nullopt},
    };
    int n = 0;
    for (const auto& row : rows) {
        // Suppliers are s1, s2 and so on in row order. The loop of checks below counts the same
        // way, so it finds each row's documents again.
        const QString s = QString("s%1").arg(++n);
        putLine(bookLine("line-" + s, "FPO " + s.toUpper() + " REF", row.line, BankCategory::supplierPayment));
        for (qsizetype i = 0; i < row.invoices.size(); ++i) {
            Invoice invoice = bookInvoice(QString("%1-inv%2").arg(s).arg(i), s, row.invoices[i].first, kBookDay.addDays(row.invoices[i].second));
            if (i < row.statuses.size())
                invoice.status = row.statuses[i];
            putInvoice(invoice);
        }
        // The space after the supplier's name in the pattern keeps s1 from matching a name such as
        // s10.
        putRule(bookRule("rule-" + s, "fpo " + s + " ", {BankCategory::supplierPayment, std::nullopt}, n, s));
    }
    // Two £100 debits and one £100 invoice, and an invoice its stored payments cover.
    putLine(bookLine("twice-1", "FPO TWICE", -100, BankCategory::supplierPayment));
    // A day later than the first debit. The first one takes the invoice, and this one then finds
    // none open and gets a suggestion.
    putLine(bookLine("twice-2", "FPO TWICE", -100, BankCategory::supplierPayment, kBookDay.addDays(1)));
    putInvoice(bookInvoice("twice-inv", "twice", 100));
    putRule(bookRule("rule-twice", "fpo twice", {BankCategory::supplierPayment, std::nullopt}, 90, "twice"));
    putLine(bookLine("covered-line", "FPO COVERED", -30, BankCategory::supplierPayment));
    putInvoice(bookInvoice("covered-inv", "covered", 30));
    // The invoice is not marked paid, so the pass has to add up the stored payments to see that
    // nothing is owed.
    putPayment("covered-inv", "by-hand", 30);
    putRule(bookRule("rule-covered", "fpo covered", {BankCategory::supplierPayment, std::nullopt}, 91, "covered"));
    // A line linked already is never considered again.
    BankLedgerEntry linked = bookLine("linked-line", "FPO S1 REF", -100, BankCategory::supplierPayment);
    linked.matchedInvoiceId = "elsewhere";
    putLine(linked);
    device();

    await(ledger().reapplyRules(), kBookWaitMs);
    n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString s = QString("s%1").arg(++n);
        const QVariantMap line = doc("bank_ledger/line-" + s);
        if (row.linkedTo) {
            const QString invoice = QString("%1-inv%2").arg(s).arg(*row.linkedTo);
            EXPECT_EQ(line.value("matchedInvoiceId").toString(), invoice);
            EXPECT_FALSE(line.contains("suggestedSupplierId"));
            // The payment is for the invoice's amount, not the line's: the debit of 100.02 pays
            // 100.00.
            EXPECT_EQ(paymentsOf(invoice).value("bankauto_line-" + s), row.invoices[*row.linkedTo].first);
            EXPECT_EQ(doc("invoices/" + invoice).value("bankLinked").toBool(), true);
        } else {
            EXPECT_FALSE(line.contains("matchedInvoiceId"));
            EXPECT_EQ(line.value("suggestedSupplierId").toString(), s);
            EXPECT_EQ(held("line-" + s)->suggestedSupplierId, s);
        }
    }
    EXPECT_EQ(doc("bank_ledger/twice-1").value("matchedInvoiceId").toString(), "twice-inv");
    EXPECT_EQ(doc("bank_ledger/twice-2").value("suggestedSupplierId").toString(), "twice");
    EXPECT_EQ(paymentsOf("twice-inv"), (QMap<QString, double>{{"bankauto_twice-1", 100}}));
    EXPECT_EQ(doc("bank_ledger/covered-line").value("suggestedSupplierId").toString(), "covered");
    // The payment by hand is still the only one, so the line added nothing to the invoice it
    // covers.
    EXPECT_EQ(paymentsOf("covered-inv").size(), 1);
    EXPECT_EQ(doc("bank_ledger/linked-line").value("matchedInvoiceId").toString(), "elsewhere");
    EXPECT_FALSE(doc("bank_ledger/linked-line").contains("suggestedSupplierId"));
}

// Like the supplier pass, but the rule names a payee and the document paid is an expense receipt.
// One line fits the receipt and one does not.
TEST_P(BankBookTest, TheExpensePassPaysTheReceiptItLinksAndSuggestsThePayeeOtherwise)
{
    putLine(bookLine("gas", "DD BRITISH GAS", -45.10, BankCategory::utilities));
    // Same payee, but no receipt of £99 exists, so it can only get the suggestion.
    putLine(bookLine("gas-odd", "DD BRITISH GAS", -99, BankCategory::utilities, kBookDay.addDays(2)));
    Invoice receipt = Invoice::createExpenseReceipt(
        {.invoiceDate = kBookDay, .payeeId = "p-gas", .payeeName = "British Gas", .amount = 45.10, .expenseCategory = BankCategory::utilities});
    receipt.id = "receipt";
    putInvoice(receipt);
    putRule(bookRule("r-gas", "british gas", {BankCategory::utilities, std::nullopt}, 1, std::nullopt, "p-gas"));
    device();
    await(ledger().reapplyRules(), kBookWaitMs);
    EXPECT_EQ(doc("bank_ledger/gas").value("matchedInvoiceId").toString(), "receipt");
    // The receipt the bank paid is paid, so that it is owed no more.
    EXPECT_EQ(paymentsOf("receipt"), (QMap<QString, double>{{"bankauto_gas", 45.10}}));
    EXPECT_EQ(doc("invoices/receipt").value("status").toString(), "paid");
    EXPECT_EQ(doc("invoices/receipt").value("bankLinked").toBool(), true);
    EXPECT_EQ(doc("bank_ledger/gas-odd").value("suggestedPayeeId").toString(), "p-gas");
}

// Lines are linked by an invoice number found in the description with the supplier's own patterns.
// The cases differ in how the invoice stands: unpaid, paid by a payment of the line's amount, or
// paid by several smaller ones.
TEST_P(BankBookTest, TheReferencePassLinksTheNumberItFindsAndNeverPaysAnInvoiceTwice)
{
    // The pattern that cannot be compiled comes first, so links found by the second show that the
    // pass went on.
    putSupplier("wc", {"[", "WC-\\d+"});
    putRule(bookRule("r-wc", "wine", {BankCategory::supplierPayment, std::nullopt}, 1, "wc"));
    // Stored in small letters while the bank line has capitals, so the numbers are compared
    // without regard to case.
    putInvoice(bookInvoice("wc-53090", "wc", 120, kBookDay, "wc-53090"));
    putInvoice(bookInvoice("spaced", "wc", 10, kBookDay, " WC-1"));
    // Paid by hand with a payment not linked to the bank, and paid by hand without one of
    // the line's amount.
    Invoice handPaid = bookInvoice("hand", "wc", 75, kBookDay, "WC-7");
    handPaid.status = InvoiceStatus::paid;
    putInvoice(handPaid);
    putPayment("hand", "cheque", 75);
    Invoice paidOther = bookInvoice("other", "wc", 50, kBookDay, "WC-8");
    paidOther.status = InvoiceStatus::paid;
    putInvoice(paidOther);
    // The two payments add up to the line's £50, but neither is £50 itself, so there is none that
    // the line could be attached to.
    putPayment("other", "two-halves-1", 25);
    putPayment("other", "two-halves-2", 25);
    putLine(bookLine("b1", "FASTER PAYMENT wine WC-53090 THANKS", -120, BankCategory::supplierPayment));
    putLine(bookLine("b2", "wine WC-1", -10, BankCategory::supplierPayment));
    putLine(bookLine("b3", "wine WC-7", -75, BankCategory::supplierPayment));
    putLine(bookLine("b4", "wine WC-8", -50, BankCategory::supplierPayment));
    putLine(bookLine("b5", "wine WC-53090 again", -120));
    device();
    // The device does not wait for invoices when it starts, so they are awaited here before the
    // pass is run.
    ASSERT_TRUE(invoicesListed(4));
    // The log may already hold the same sentence from an earlier run, so the check below compares
    // counts instead of looking for its presence.
    const QString log = platform::CrashLog::read().value_or(QString());

    // The three are b1, b3 and b4.
    EXPECT_EQ(await(ledger().rematchInvoiceRefs(), kBookWaitMs), 3);
    EXPECT_EQ(doc("bank_ledger/b1").value("matchedInvoiceId").toString(), "wc-53090");
    EXPECT_EQ(paymentsOf("wc-53090"), (QMap<QString, double>{{"bankauto_b1", 120}}));
    EXPECT_FALSE(doc("bank_ledger/b2").contains("matchedInvoiceId")); // a leading space is no match
    // The hand payment of the amount is the one the line made.
    EXPECT_EQ(doc("bank_ledger/b3").value("matchedInvoiceId").toString(), "hand");
    EXPECT_EQ(paymentsOf("hand").size(), 1);
    // The payment entered by hand gets the line's id, so no second payment is made for the same
    // money.
    EXPECT_EQ(doc("invoices/hand/payments/cheque").value("bankTransactionId").toString(), "b3");
    // Paid in full already: linked, with no payment of its own.
    EXPECT_EQ(doc("bank_ledger/b4").value("matchedInvoiceId").toString(), "other");
    EXPECT_EQ(paymentsOf("other").size(), 2);
    EXPECT_EQ(doc("invoices/other").value("bankLinked").toBool(), true);
    // An uncategorised line is left, as no rule of the supplier books that category.
    EXPECT_FALSE(doc("bank_ledger/b5").contains("matchedInvoiceId"));
    EXPECT_EQ(held("b1")->matchedInvoiceId, "wc-53090");
    // The pattern that does not compile is passed over and named.
    const QString named = "Supplier wc: the invoice reference pattern [ is not a valid expression";
    // Exactly one more entry after one pass, although four of the supplier's lines were open to
    // it: the faulty pattern is named once.
    EXPECT_EQ(platform::CrashLog::read().value_or(QString()).count(named), log.count(named) + 1);
    // The linked lines are not counted again, and b2 and b5 still have no match.
    EXPECT_EQ(await(ledger().rematchInvoiceRefs(), kBookWaitMs), 0);
}

// Asks for payments directly instead of through a pass, so that the checks made when recording are
// tested alone. A request names the line, the invoice, the amount and the date.
TEST_P(BankBookTest, AnAutomaticPaymentNeverDoublesOneByHandNorTakesALineAnotherInvoiceHolds)
{
    putInvoice(bookInvoice("i1", "acme", 100));
    putInvoice(bookInvoice("i2", "acme", 100));
    // This payment carries the line's id but not the id an automatic payment would have, so the
    // line must be recognised by the field and not by the document's name.
    putPayment("i1", "by-hand", 100, QString("b1"));
    BankLedgerEntry b1 = bookLine("b1", "ACME", -100, BankCategory::supplierPayment);
    b1.matchedInvoiceId = "i1";
    putLine(b1);
    BankLedgerEntry b2 = bookLine("b2", "ACME", -100, BankCategory::supplierPayment);
    b2.matchedInvoiceId = "i2";
    putLine(b2);
    putPayment("i2", "b2-by-hand", 100, QString("b2"));
    putLine(bookLine("b3", "ACME PART", -150, BankCategory::supplierPayment));
    putInvoice(bookInvoice("i3", "acme", 100));
    device();
    ASSERT_TRUE(invoicesListed(3));

    // b1 backs i1 by hand already: no second payment, no £200 on a £100 invoice.
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments({{"b1", "i1", 100, kBookDay}}), kBookWaitMs), 1);
    EXPECT_EQ(paymentsOf("i1"), (QMap<QString, double>{{"by-hand", 100}}));
    // b2 backs i2: it is not linked to i1 too.
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments({{"b2", "i3", 100, kBookDay}}), kBookWaitMs), 0);
    EXPECT_EQ(doc("bank_ledger/b2").value("matchedInvoiceId").toString(), "i2");
    EXPECT_TRUE(paymentsOf("i3").isEmpty());
    EXPECT_EQ(doc("invoices/i3").value("status").toString(), "outstanding");
    // A line paying more than is owed pays what is owed.
    EXPECT_EQ(await(invoices().autoRecordBankLinkPayments({{"b3", "i3", 150, kBookDay}}), kBookWaitMs), 1);
    EXPECT_EQ(paymentsOf("i3"), (QMap<QString, double>{{"bankauto_b3", 100}}));
    EXPECT_EQ(doc("invoices/i3").value("status").toString(), "paid");
}

TEST_P(BankBookTest, TheStatementFiguresFollowTheStatementsAndTheLedger)
{
    const QDateTime jan1(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime jan31(QDate(2025, 1, 31), QTime(0, 0));
    putLine(bookLine("l1", "OPENING DAY", 100, BankCategory::uncategorised, jan1));
    putLine(bookLine("l2", "MID", -30, BankCategory::uncategorised, jan1.addDays(10)));
    // At noon on the last day, so a period that ended at that day's midnight would miss it.
    putLine(bookLine("l3", "LAST DAY", -20.5, BankCategory::uncategorised, jan31.addSecs(12 * 3600)));
    putLine(bookLine("l4", "FEBRUARY", -9.5, BankCategory::uncategorised, jan31.addDays(3)));
    device();
    state::ProviderContainer& on = slot.container();
    // No statements: balances from nothing, nothing stated, no gap.
    BalancedLedger balanced = on.read(bankLedgerWithBalanceProvider);
    // From zero the balances run 100, 70, 49.5 and 40.
    ASSERT_EQ(balanced.size(), 4);
    EXPECT_EQ(balanced.balance(0), 100);
    EXPECT_EQ(balanced.balance(3), 40);
    EXPECT_FALSE(on.read(bankStatedBalanceProvider).has_value());
    EXPECT_FALSE(on.read(bankLedgerDiscrepancyProvider).has_value());
    EXPECT_EQ(on.read(latestLedgerBalanceProvider), 40);
    // A line booked: the same figures, and the held line in its place shows the category.
    await(ledger().updateCategory("l2", BankCategory::rent), kBookWaitMs);
    // Booking a category changes no amount, so the balances compare equal. The line itself is
    // looked up by position in the ledger passed in, which is how the old balances can show the
    // new category.
    EXPECT_EQ(on.read(bankLedgerWithBalanceProvider), balanced);
    EXPECT_EQ(balanced.line(on.read(bankLedgerProvider), 1).categoryId, BankCategory::rent);
    EXPECT_EQ(balanced.entry(on.read(bankLedgerProvider), 1).runningBalance, 70);

    // Writing the same id again replaces the statement, which the last part uses to vary January.
    // The number of seconds sets the import time.
    const auto statement = [&](const QString& id, std::optional<double> opening, std::optional<double> closing,
                               const QDateTime& start, const QDateTime& end, int importedSecond = 0) {
        BankStatement made = BankStatement::create(closing, end, BankFileFormat::csv, opening, start, 3);
        made.id = id;
        made.importDate = kBookDay.addSecs(importedSecond);
        put("bank_statements/" + id, made.toMap());
        return made;
    };
    // The expected closing balance is the opening one plus the 49.5 of January. A difference of
    // 0.0099 still passes and 0.01 does not. A missing closing balance is compared with zero, so
    // an opening of -49.5 adds up.
    const struct {
        const char* name;
        std::optional<double> opening;
        std::optional<double> closing;
        bool consistent;
    } checks[] = {
        {"both end days counted", 0, 49.5, true},
        {"within 0.0099 over", 0, 49.5099, true},
        {"within 0.0099 under", 0, 49.4901, true},
        {"0.01 out", 0, 49.51, false},
        {"no closing balance: compared with zero", -49.5, std::nullopt, true},
        {"no closing balance and money left", 0, std::nullopt, false},
    };
    int n = 0;
    for (const auto& row : checks)
        statement(QString("check%1").arg(n++), row.opening, row.closing, jan1, jan31);
    reloadStatements();
    const QList<StatementCheck> results = on.read(statementChecksProvider);
    ASSERT_EQ(results.size(), 6);
    n = 0;
    for (const auto& row : checks) {
        SCOPED_TRACE(row.name);
        const QString id = QString("check%1").arg(n++);
        // Found by id, so the checks do not depend on the order in which the results are given.
        const auto found = std::find_if(results.begin(), results.end(), [&](const StatementCheck& c) { return c.statement.id == id; });
        ASSERT_NE(found, results.end());
        EXPECT_EQ(found->consistent, row.consistent);
        EXPECT_NEAR(found->expectedClosing, row.opening.value_or(0) + 49.5, 1e-9);
    }
    // Clears the six statements so that the figures below come from January and February alone.
    for (int i = 0; i < n; ++i)
        await(on.notifier(bankStatementsProvider).deleteStatement(QString("check%1").arg(i)), kBookWaitMs);
    // Deleting statements leaves the ledger's lines.
    EXPECT_EQ(docs("bank_ledger").size(), 4);

    // January states 50 and adds up; February's later statement states no closing balance.
    statement("jan", 0.5, 50, jan1, jan31, 1);
    statement("feb", 50, std::nullopt, jan31.addDays(1), jan31.addDays(28), 2);
    reloadStatements();
    // February is later but states nothing, so the stated balance comes from January, the last
    // statement that has one.
    EXPECT_EQ(on.read(bankStatedBalanceProvider), 50);
    balanced = on.read(bankLedgerWithBalanceProvider);
    EXPECT_EQ(balanced.balance(2), 50); // the last line of the stated day
    // Counted back from 50 at the end of January: 50 plus 20.5 plus 30 is 100.5. The balance after
    // it is 50 less 9.5, which is 40.5.
    EXPECT_EQ(balanced.balance(0), 100.5);
    EXPECT_EQ(balanced.balance(3), 40.5); // a later line runs on from it
    EXPECT_EQ(on.read(latestLedgerBalanceProvider), 40.5);
    EXPECT_FALSE(on.read(bankLedgerDiscrepancyProvider).has_value());
    EXPECT_EQ(on.notifier(bankStatementsProvider).latestClosingBalance(), std::nullopt); // February's, whatever January states
    EXPECT_EQ(on.notifier(bankStatementsProvider).latestStatementDate(), jan31.addDays(28));
    // February opens at 50 and loses 9.5, which leaves 40.5 against the zero assumed for a missing
    // closing balance.
    EXPECT_EQ(on.read(actionableStatementChecksProvider).size(), 1); // February does not add up

    // A gap of 0.01 between the history and the stated balance is reported; 0.0099 is not.
    statement("jan", 0.51, 50, jan1, jan31, 1);
    reloadStatements();
    ASSERT_TRUE(on.read(bankLedgerDiscrepancyProvider).has_value());
    EXPECT_NEAR(on.read(bankLedgerDiscrepancyProvider)->delta, 0.01, 1e-9);
    // Opening at 0.5099 leads to 50.0099, just inside the limit.
    statement("jan", 0.5099, 50, jan1, jan31, 1);
    reloadStatements();
    EXPECT_FALSE(on.read(bankLedgerDiscrepancyProvider).has_value());

    // The statement's lines, live.
    BankTransaction line;
    line.id = "t1";
    line.date = jan1;
    line.description = "OPENING DAY";
    line.amount = 100;
    put("bank_statements/jan/transactions/t1", line.toMap());
    const state::Subscription watching = on.listen(bankTransactionsProvider("jan"), [](const auto&, const auto&) {});
    // Polled, because the lines arrive after the subscription is made and are not there on the
    // first read.
    EXPECT_TRUE(processUntil([&] {
        const auto lines = on.read(bankTransactionsProvider("jan"));
        return lines.hasValue() && lines.value()->size() == 1;
    }, kBookWaitMs));
}

// An import goes through three steps here: lines are merged into the ledger, open ones are booked
// by the rules, and one is linked to an invoice by its number. A backfill then does the first two
// for an older statement, but links nothing.
TEST_P(BankBookTest, AnImportKeepsWhatTheLedgerHeldAndLinksByNumberAndABackfillWritesOlderStatementsLines)
{
    putSupplier("wc", {"WC-\\d+"});
    putInvoice(bookInvoice("wc-1", "wc", 40, kBookDay, "WC-1"));
    putRule(bookRule("r-shop", "shop", {BankCategory::shopSupplies, std::nullopt}, 1));
    putRule(bookRule("r-wc", "payment", {BankCategory::supplierPayment, std::nullopt}, 2, "wc"));
    const auto transaction = [](const QString& id, const QString& description, double amount) {
        BankTransaction line;
        line.id = id;
        line.date = kBookDay;
        line.description = description;
        line.amount = amount;
        return line;
    };
    const QList<BankTransaction> lines{
        transaction("t1", "SHOP ONE", -10), transaction("t2", "PAYMENT WC-1", -40), transaction("t3", "SHOP TWO", -5)};
    // The first line is held already, booked by hand from another export.
    BankLedgerEntry byHand = BankLedgerEntry::fromTransaction(lines[0], "older", {BankCategory::rent, std::nullopt});
    byHand.autoAssigned = false;
    putLine(byHand);
    device();
    ASSERT_TRUE(invoicesListed(1));
    // The closing balance is the sum of the three lines from zero: -10, -40 and -5 make -55.
    BankStatement statement = BankStatement::create(-55, kBookDay, BankFileFormat::csv, 0, kBookDay, 3);
    await(slot.container().notifier(bankStatementsProvider).importStatement(statement, lines), kBookWaitMs);

    EXPECT_EQ(docs("bank_statements/" + statement.id + "/transactions").size(), 3);
    EXPECT_EQ(slot.container().read(bankStatementsProvider).first().id, statement.id);
    const QVariantMap kept = doc("bank_ledger/" + byHand.id);
    EXPECT_EQ(kept.value("categoryId").toString(), "rent");
    EXPECT_FALSE(kept.value("autoAssigned").toBool());
    // The line now names the new statement as its source, while the category chosen by hand and
    // its mark are kept.
    EXPECT_EQ(kept.value("sourceStatementId").toString(), statement.id);
    // The id is worked out again from the date, description and amount, which is how the test
    // finds a line whose id it never set.
    const QString shop = BankLedgerEntry::fingerprintId(kBookDay, "SHOP TWO", -5, std::nullopt);
    EXPECT_EQ(doc("bank_ledger/" + shop).value("categoryId").toString(), "shopSupplies");
    EXPECT_TRUE(doc("bank_ledger/" + shop).value("autoAssigned").toBool());
    const QString paying = BankLedgerEntry::fingerprintId(kBookDay, "PAYMENT WC-1", -40, std::nullopt);
    EXPECT_EQ(doc("bank_ledger/" + paying).value("matchedInvoiceId").toString(), "wc-1");
    EXPECT_EQ(paymentsOf("wc-1"), (QMap<QString, double>{{"bankauto_" + paying, 40}}));
    EXPECT_EQ(doc("invoices/wc-1").value("status").toString(), "paid");
    EXPECT_EQ(held(paying)->matchedInvoiceId, QString("wc-1"));
    // An import that completed must leave nothing behind to be resumed.
    EXPECT_TRUE(BankStatementImport(slot.container()).unfinished().isEmpty());

    // A statement stored with its lines before the ledger existed: the backfill books its
    // line by the rules and links nothing.
    BankStatement older = BankStatement::create(std::nullopt, kBookDay.addDays(-40), BankFileFormat::csv, std::nullopt,
        kBookDay.addDays(-40), 1);
    older.id = "older";
    put("bank_statements/older", older.toMap());
    // The text fits the shop rule and also holds an invoice number with that invoice's amount, so
    // the missing link below is a real check.
    BankTransaction old = transaction("o1", "SHOP OLD WC-1", -40);
    old.date = kBookDay.addDays(-40);
    put("bank_statements/older/transactions/o1", old.toMap());
    // The older statement was stored past the device, so it has to be loaded before the backfill
    // can see it.
    reloadStatements();
    await(slot.container().notifier(bankStatementsProvider).backfillLedger(), kBookWaitMs);
    const QString backfilled = BankLedgerEntry::fingerprintId(old.date, old.description, old.amount, std::nullopt);
    EXPECT_EQ(doc("bank_ledger/" + backfilled).value("categoryId").toString(), "shopSupplies");
    EXPECT_FALSE(doc("bank_ledger/" + backfilled).contains("matchedInvoiceId"));
    // Three lines from the import, the first of them merged with the one held before, and one from
    // the backfill.
    EXPECT_EQ(docs("bank_ledger").size(), 4);
    EXPECT_TRUE(held(backfilled).has_value());
}

// Runs each test of the suite once for each store, and the function gives the runs readable
// endings in place of numbers.
INSTANTIATE_TEST_SUITE_P(Backends, BankBookTest, ::testing::Values(BookBackend::Local, BookBackend::Cloud),
    [](const ::testing::TestParamInfo<BookBackend>& info) { return info.param == BookBackend::Local ? "Local" : "Cloud"; });

} // namespace
