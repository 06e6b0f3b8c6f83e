/*
 * Tests the bank repository on two backends, the embedded store and a fake cloud database, and
 * then on the embedded store with faults put in at a commit. In the first suite the repository
 * writes and reads through a recorder that notes its queries and batch sizes. The checks of stored
 * fields go straight to the backend beneath, so they leave no trace in those notes. Reading the
 * notes also empties them, so a test takes or drops them before the call it wants to measure.
 */
#include "repositories/payables/firestore_bank_repository.h"

#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "repositories/pricing/recording_store.h"
#include "support/cloud/cloud_test_support.h"
#include "support/commit_fault_store.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The parameter of the first suite: SetUp chooses the store by it and the instantiation names the
// runs after it.
enum class BankBackend { Local, Cloud };

const QString kBankStoreId = QStringLiteral("kestrel");
// Midnight in local time, as no zone is given.
const QDateTime kBankMarch1(QDate(2025, 3, 1), QTime(0, 0));

// `count` imported lines of the statement, every third one given a custom category
// by a rule and every third another a plain one.
QList<BankLedgerEntry> importedLines(int count, const QString& statementId)
{
    // The same index gives the same date, description and amount in every call, whatever the
    // statement. The tests rely on this: a second import under another statement id meets the
    // lines of the first instead of adding to them.
    QList<BankLedgerEntry> lines;
    for (int i = 0; i < count; ++i) {
        BankTransaction line;
        // Ten lines share a day: 0 to 9 fall on 1 March, 10 to 19 on 2 March.
        line.date = kBankMarch1.addDays(i / 10);
        line.description = QStringLiteral("Payment %1").arg(i);
        line.amount = -(10 + i);
        // The remainder picks the case: lines[0] is other with c1, lines[1] is rent, and lines[2]
        // has no category and is stored as uncategorised. Tests pick their lines by this, so
        // lines[47], with remainder 2, is uncategorised and lines[1198], with remainder 1, is
        // rent.
        const CategorySelection selection = i % 3 == 0 ? CategorySelection{BankCategory::other, "c1"}
            : i % 3 == 1                               ? CategorySelection{BankCategory::rent, std::nullopt}
                                                       : CategorySelection{};
        lines.append(BankLedgerEntry::fromTransaction(line, statementId, selection));
    }
    return lines;
}

// The bank store on the embedded store, or on the fake cloud database, each behind a
// recorder of the store calls it makes.
class BankRepositoryTest : public ::testing::TestWithParam<BankBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == BankBackend::Cloud) {
            // The fake comes first, because the store is given its base URL.
            cloud = test::makeFakeFirestore(dir.path());
            device = std::make_shared<platform::FirestoreRestStore>(
                test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
        } else {
            device = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        }
        recording = std::make_shared<test::RecordingStore>(device);
        repository = std::make_unique<FirestoreBankRepository>(recording, kBankStoreId);
    }

    static QString path(const QString& rest) { return "stores/" + kBankStoreId + "/" + rest; }
    // Reads from `device`, not through the recorder, so a check adds nothing to the queries that
    // lookUps counts.
    QVariantMap stored(const QString& rest) const { return await(device->get(path(rest))).data; }
    bool exists(const QString& rest) const { return await(device->get(path(rest))).exists; }
    qsizetype count(const QString& collection) const
    {
        return await(device->get(platform::Query(path(collection)))).documents.size();
    }
    // The sizes of the id look-ups of the ledger asked since the last call.
    std::vector<qsizetype> lookUps()
    {
        std::vector<qsizetype> sizes;
        for (const platform::Query& query : recording->queries) {
            for (const platform::Query::Filter& filter : query.filters()) {
                // The filter's value is the list of ids asked for, so its length is the size of
                // the look-up. Queries without such a filter are passed over.
                if (filter.field == platform::Query::kDocumentId)
                    sizes.push_back(filter.value.toList().size());
            }
        }
        // Drops the other recorded queries as well, so the next call starts from nothing.
        recording->queries.clear();
        return sizes;
    }
    // Hands over the sizes and leaves an empty list behind, so a bare call serves to forget the
    // writes made so far.
    std::vector<int> batches() { return std::exchange(recording->batchSizes, {}); }

    // Members are destroyed in reverse order, so the repository goes before the stores it uses,
    // and those before the fake server and the directory that holds their files.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::shared_ptr<platform::DocumentStore> device;
    std::shared_ptr<test::RecordingStore> recording;
    std::unique_ptr<FirestoreBankRepository> repository;
};

TEST_P(BankRepositoryTest, NewLinesAreLookedUpThirtyAtATimeAndLandWithTheirRulesCategory)
{
    const QList<BankLedgerEntry> lines = importedLines(45, "s1");
    await(repository->upsertLedgerEntries(lines));
    // The 45 ids are asked for as 30 and then 15, while the 45 writes go in a single batch.
    EXPECT_EQ(lookUps(), (std::vector<qsizetype>{30, 15}));
    EXPECT_EQ(batches(), std::vector<int>{45});
    EXPECT_EQ(count("bank_ledger"), 45);

    const QVariantMap custom = stored("bank_ledger/" + lines[0].id);
    EXPECT_EQ(custom.value("categoryId"), "other");
    EXPECT_EQ(custom.value("customCategoryId"), "c1");
    EXPECT_EQ(custom.value("autoAssigned"), true);
    EXPECT_EQ(stored("bank_ledger/" + lines[1].id).value("categoryId"), "rent");
    const QVariantMap unmatched = stored("bank_ledger/" + lines[2].id);
    EXPECT_EQ(unmatched.value("categoryId"), "uncategorised");
    EXPECT_EQ(unmatched.value("autoAssigned"), false);
    EXPECT_FALSE(unmatched.contains("customCategoryId"));
    // Reading the stored map back gives an entry equal to the one sent, custom category included.
    EXPECT_EQ(BankLedgerEntry::fromMap(custom), lines[0]);

    // The same statement again: every line is found, merged, and keeps its category.
    QList<BankLedgerEntry> again = importedLines(45, "s2");
    // Offers a category that differs from the stored ones, so that rent still being there
    // afterwards shows that the stored category wins. The statement id does move, from s1 to s2.
    for (BankLedgerEntry& line : again)
        line.categoryId = BankCategory::postage;
    await(repository->upsertLedgerEntries(again));
    EXPECT_EQ(lookUps(), (std::vector<qsizetype>{30, 15}));
    EXPECT_EQ(batches(), std::vector<int>{45});
    EXPECT_EQ(stored("bank_ledger/" + lines[1].id).value("categoryId"), "rent");
    EXPECT_EQ(stored("bank_ledger/" + lines[1].id).value("sourceStatementId"), "s2");

    // Lines held as stored are not looked up; nothing is done for no lines.
    const QList<BankLedgerEntry> more = importedLines(50, "s3");
    // The ids of the first 45 lines, given to the repository as already stored.
    QSet<QString> held;
    for (const BankLedgerEntry& line : lines)
        held.insert(line.id);
    await(repository->upsertLedgerEntries(more, held));
    EXPECT_EQ(lookUps(), std::vector<qsizetype>{5});
    EXPECT_EQ(count("bank_ledger"), 50);
    EXPECT_EQ(stored("bank_ledger/" + more[47].id).value("categoryId"), "uncategorised");
    // Forgets the batches of the import above, so the check below speaks for the empty call alone.
    // The look-ups were already emptied by the check on them.
    batches();
    await(repository->upsertLedgerEntries({}));
    EXPECT_TRUE(lookUps().empty());
    EXPECT_TRUE(batches().empty());
}

TEST_P(BankRepositoryTest, AReimportedLineKeepsItsHandCategoryVatAndLinksAndMovesToTheLaterStatement)
{
    const QList<BankLedgerEntry> lines = importedLines(3, "s1");
    await(repository->upsertLedgerEntries(lines));
    // The third line comes in without a category, so the category, VAT amount and links checked
    // below can only come from the four calls that follow.
    const QString id = lines[2].id;
    // The options leave out `autoAssigned`, so the category counts as set by hand.
    await(repository->updateLedgerCategory(id, BankCategory::rent, {.vatAmount = 50.0}));
    await(repository->batchUpdateLedgerMatchedInvoice({{id, "i1"}}));
    await(repository->batchUpdateLedgerSuggestedSupplier({{id, "u1"}}));
    await(repository->updateLedgerLinkedCreditCard(id, "k1"));

    // The same line as built for statement s2. It carries no category, VAT or links of its own, so
    // taking it over whole would wipe those stored. Its reference, statement and import time are
    // the parts expected to replace the old ones.
    BankLedgerEntry later = importedLines(3, "s2")[2];
    later.reference = "FIT9";
    await(repository->upsertLedgerEntries({later}));
    const BankLedgerEntry kept = BankLedgerEntry::fromMap(stored("bank_ledger/" + id));
    EXPECT_EQ(kept.categoryId, BankCategory::rent);
    EXPECT_FALSE(kept.autoAssigned);
    EXPECT_EQ(kept.vatAmount, 50.0);
    EXPECT_EQ(kept.matchedInvoiceId, "i1");
    EXPECT_EQ(kept.suggestedSupplierId, "u1");
    EXPECT_EQ(kept.linkedCreditCardId, "k1");
    EXPECT_EQ(kept.sourceStatementId, "s2");
    EXPECT_EQ(kept.reference, "FIT9");
    EXPECT_EQ(kept.importedAt, later.importedAt);
}

TEST_P(BankRepositoryTest, LineUpdatesSetRemoveOrNullTheirFields)
{
    const QList<BankLedgerEntry> lines = importedLines(3, "s1");
    await(repository->upsertLedgerEntries(lines));
    const QString a = lines[0].id;
    const QString b = lines[1].id;

    // Fills every field that belongs to a category, so that the plain update after it has
    // something to remove.
    await(repository->updateLedgerCategory(
        a, BankCategory::other, {.autoAssigned = true, .customCategoryId = "c2", .vatAmount = 2.5, .vatExempt = true}));
    QVariantMap line = stored("bank_ledger/" + a);
    EXPECT_EQ(line.value("customCategoryId"), "c2");
    EXPECT_EQ(line.value("vatExempt"), true);
    EXPECT_EQ(line.value("autoAssigned"), true);
    // "Fix to" a category: everything else the category carried goes.
    await(repository->updateLedgerCategory(a, BankCategory::utilities));
    line = stored("bank_ledger/" + a);
    EXPECT_EQ(line.value("categoryId"), "utilities");
    EXPECT_EQ(line.value("autoAssigned"), false);
    EXPECT_FALSE(line.contains("customCategoryId") || line.contains("vatAmount") || line.contains("vatExempt"));

    await(repository->batchUpdateLedgerVat({{a, 1.2}, {b, 3.4}}));
    // Sets the exemption and no amount. The batch after it gives b an amount again, and that takes
    // the exemption flag away, so the two do not stay side by side.
    await(repository->updateLedgerCategory(b, BankCategory::rent, {.vatExempt = true}));
    await(repository->batchUpdateLedgerVat({{b, 3.5}}));
    EXPECT_EQ(stored("bank_ledger/" + b).value("vatAmount"), 3.5);
    EXPECT_FALSE(stored("bank_ledger/" + b).contains("vatExempt"));
    // Unlike the single update, which removes the VAT fields it is not given, the batch update
    // leaves the VAT amount alone: b keeps 3.5 under its new category.
    await(repository->batchUpdateLedgerCategory({a, b}, BankCategory::other, "c3"));
    EXPECT_EQ(stored("bank_ledger/" + b).value("customCategoryId"), "c3");
    EXPECT_EQ(stored("bank_ledger/" + b).value("vatAmount"), 3.5);
    // No custom category is given here, so the c3 stored just before is removed. The line is also
    // marked as auto assigned, where the single update leaves that false unless told otherwise.
    await(repository->batchUpdateLedgerCategory({b}, BankCategory::marketing));
    EXPECT_EQ(stored("bank_ledger/" + b).value("categoryId"), "marketing");
    EXPECT_EQ(stored("bank_ledger/" + b).value("autoAssigned"), true);
    EXPECT_FALSE(stored("bank_ledger/" + b).contains("customCategoryId"));

    await(repository->batchUpdateLedgerSuggestedPayee({{a, "p1"}}));
    await(repository->batchUpdateLedgerSuggestedSupplier({{b, "u1"}}));
    EXPECT_EQ(stored("bank_ledger/" + a).value("suggestedPayeeId"), "p1");
    // Clearing a suggestion removes the field altogether, as the two checks below show, and does
    // not leave a null.
    await(repository->batchClearLedgerSuggestedPayee({a}));
    await(repository->batchClearLedgerSuggestedSupplier({b}));
    EXPECT_FALSE(stored("bank_ledger/" + a).contains("suggestedPayeeId"));
    EXPECT_FALSE(stored("bank_ledger/" + b).contains("suggestedSupplierId"));

    // Unlinking a till settlement leaves null; unlinking a card removes the field.
    await(repository->updateLedgerMatchedPosSettlement(a, "2025-03-01"));
    await(repository->updateLedgerLinkedCreditCard(a, "k1"));
    await(repository->updateLedgerMatchedPosSettlement(a, std::nullopt));
    await(repository->updateLedgerLinkedCreditCard(a, std::nullopt));
    line = stored("bank_ledger/" + a);
    // A map's value() returns a null variant for an absent key too, so contains() is checked first
    // to tell a stored null from a removed field.
    EXPECT_TRUE(line.contains("matchedPosSettlementId"));
    EXPECT_TRUE(line.value("matchedPosSettlementId").isNull());
    EXPECT_FALSE(line.contains("linkedCreditCardId"));
    // A stored null reads back as no settlement, so the difference between null and absent does
    // not reach the entry.
    EXPECT_FALSE(BankLedgerEntry::fromMap(line).matchedPosSettlementId);

    // Empty batches write nothing; an update of a line that is not stored fails.
    batches();
    await(repository->batchUpdateLedgerVat({}));
    await(repository->batchUpdateLedgerCategory({}, BankCategory::rent));
    await(repository->batchUpdateLedgerSuggestedSupplier({}));
    await(repository->batchClearLedgerSuggestedPayee({}));
    EXPECT_TRUE(batches().empty());
    EXPECT_THROW(await(repository->updateLedgerCategory("missing", BankCategory::rent)), Error);
}

TEST_P(BankRepositoryTest, StatementsWithTheirLinesAreReadInOrderAndADeletedStatementLeavesTheLedger)
{
    const BankStatement january =
        BankStatement::create(100.0, kBankMarch1.addDays(-1), BankFileFormat::csv, 50.0, kBankMarch1.addMonths(-1), 3);
    const BankStatement february = BankStatement::create(std::nullopt, kBankMarch1.addDays(27), BankFileFormat::ofx,
        std::nullopt, kBankMarch1, 0);
    await(repository->createStatement(january));
    await(repository->createStatement(february));
    const QList<BankStatement> statements = await(repository->getStatements());
    ASSERT_EQ(statements.size(), 2);
    // Stored in the order January, February but read the other way round, with the later dates
    // first.
    EXPECT_EQ(statements[0], february);
    EXPECT_EQ(statements[1], january);

    QList<BankTransaction> lines;
    // Written out of day order, so that t1 first and t3 last in the read shows sorting and not the
    // order of writing.
    for (int day : {3, 1, 2}) {
        BankTransaction line;
        line.id = QStringLiteral("t%1").arg(day);
        line.date = kBankMarch1.addDays(day);
        line.description = "Line";
        line.amount = day;
        lines.append(line);
    }
    // Stays unset until the listener first calls, which keeps "not told yet" apart from an empty
    // list.
    std::optional<QList<BankTransaction>> watched;
    const platform::ListenerRegistration watching = repository->watchTransactions(
        january.id, [&](QList<BankTransaction> list) { watched = std::move(list); }, [](const QString&) {});
    await(repository->createTransactions(january.id, lines));
    await(repository->createTransactions(january.id, {}));
    const QList<BankTransaction> read = await(repository->getTransactions(january.id));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].id, "t1");
    EXPECT_EQ(read[2].id, "t3");
    // Waits for all three lines, because the watch began before they were written and may have
    // reported an empty list first.
    EXPECT_TRUE(processUntil([&] { return watched && watched->size() == 3; }, 10'000));
    EXPECT_EQ(watched->first().id, "t1");

    BankTransaction line = lines[0];
    // Puts one of the statement's lines, t3, in the ledger, so that the deletion below has a
    // ledger line to leave behind.
    await(repository->upsertLedgerEntries({BankLedgerEntry::fromTransaction(line, january.id, {})}));
    await(repository->deleteStatement(january.id));
    EXPECT_FALSE(exists("bank_statements/" + january.id));
    // In Firestore, deleting a document does not delete the documents beneath it. The lines are
    // therefore counted on their own path, where any left over would still show.
    EXPECT_EQ(count("bank_statements/" + january.id + "/transactions"), 0);
    EXPECT_EQ(count("bank_ledger"), 1);
    EXPECT_EQ(await(repository->getLedger()).records.first().sourceStatementId, january.id);
    // The watch outlives its statement and is told that the lines are gone.
    EXPECT_TRUE(processUntil([&] { return watched && watched->isEmpty(); }, 10'000));
    // A statement without lines goes alone.
    await(repository->deleteStatement(february.id));
    EXPECT_TRUE(await(repository->getStatements()).isEmpty());
}

TEST_P(BankRepositoryTest, TheLedgerIsReadOldestFirstLeavingOutALineThatCannotBeRead)
{
    // Twelve lines cover two days, ten on 1 March and two on 2 March, so the first and last dates
    // are enough to show the order.
    const QList<BankLedgerEntry> lines = importedLines(12, "s1");
    await(repository->upsertLedgerEntries(lines));
    // Written directly to the store, past the repository, to get a date that is plain text into
    // the ledger. The amount is a good number, so the date alone makes the line unreadable.
    await(device->set(path("bank_ledger/broken"), {{"id", "broken"}, {"date", "yesterday"}, {"amount", 1.0}}));
    const repository::ReadableList<BankLedgerEntry> read = await(repository->getLedger());
    ASSERT_EQ(read.records.size(), 12);
    EXPECT_EQ(read.records.first().date, kBankMarch1);
    EXPECT_EQ(read.records.last().date, kBankMarch1.addDays(1));
    ASSERT_EQ(read.unreadable.size(), 1);
    EXPECT_EQ(read.unreadable[0].id, "broken");
}

TEST_P(BankRepositoryTest, RulesAndCustomCategoriesAreKeptByIdAndByName)
{
    BankCategoryRule second = BankCategoryRule::create("tesco", {BankCategory::shopSupplies, std::nullopt}, std::nullopt);
    // Fixed ids replace the ones made by create, so that the order among the rules does not vary
    // between runs.
    second.id = "r2";
    BankCategoryRule first = BankCategoryRule::create("^amzn", {BankCategory::other, "c1"}, "u1", RuleMatchType::regex);
    first.id = "r1";
    // Rules are tried by when they were made, then by id: the first made first.
    first.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc());
    second.createdAt = first.createdAt.addSecs(60);
    // A copy of the second rule with the same creation time and the lowest id. If inactive rules
    // were returned, this one would stand between first and second.
    BankCategoryRule inactive = second;
    inactive.id = "r0";
    inactive.active = false;
    // Saved in an order that differs from the expected one, so the read has to do the sorting.
    for (const BankCategoryRule& rule : {second, first, inactive})
        await(repository->saveCategoryRule(rule));
    EXPECT_EQ(await(repository->getCategoryRules()), (QList<BankCategoryRule>{first, second}));
    await(repository->deleteCategoryRule("r1"));
    EXPECT_EQ(await(repository->getCategoryRules()), QList<BankCategoryRule>{second});

    const BankCustomCategory repairs = BankCustomCategory::create(CustomCategoryGroup::expense, "Repairs");
    const BankCustomCategory grants = BankCustomCategory::create(CustomCategoryGroup::income, "Grants");
    await(repository->saveCustomCategory(repairs));
    await(repository->saveCustomCategory(grants));
    // Repairs was saved first but Grants is read first, so the order does not come from the
    // saving.
    EXPECT_EQ(await(repository->getCustomCategories()), (QList<BankCustomCategory>{grants, repairs}));
    await(repository->deleteCustomCategory(grants.id));
    EXPECT_EQ(await(repository->getCustomCategories()), QList<BankCustomCategory>{repairs});
}

TEST_P(BankRepositoryTest, SavedSettingsWriteOnlyWhatChangedSoAnotherDevicesMappingIsKept)
{
    // Nothing is stored yet, and the read gives the default settings instead of failing, with the
    // fiscal year starting in month 4.
    EXPECT_EQ(await(repository->getBankAccountConfig()), BankAccountConfig());
    EXPECT_EQ(await(repository->getBankAccountConfig()).fiscalYearStartMonth, 4);

    BankAccountConfig held;
    held.sortCode = "12-34-56";
    held.openingBalance = 1000.0;
    // The first argument is the settings the caller last knew and the second the ones it wants.
    // What differs between them decides what is written, so a first save starts from an empty
    // config.
    await(repository->saveBankAccountConfig({}, held));
    // Meanwhile another device's import saves its column mapping and its invoice mapping.
    const CsvColumnMapping mapping{"Date", "Details", true, std::nullopt, "Out", "In", "Balance"};
    // A second repository on the same data plays the other device. It is given `device` and not
    // the recorder, so its writes are not recorded.
    FirestoreBankRepository other(device, kBankStoreId);
    await(other.saveBankAccountConfig(held, held.withMapping(mapping)));
    await(other.saveInvoiceCsvMapping({{"supplier", "Payee"}}));

    // This device, holding the settings without them, saves new account details.
    BankAccountConfig edited = held;
    edited.accountNumber = "12345678";
    // An unset value counts as a change as well: the stored field has to be removed, which is
    // checked on the raw document below.
    edited.openingBalance.reset();
    // Neither `held` nor `edited` has the mappings, so they do not differ there and the stored
    // ones stay. Writing the whole of `edited` would have lost what the other device saved.
    await(repository->saveBankAccountConfig(held, edited));
    const BankAccountConfig read = await(repository->getBankAccountConfig());
    EXPECT_EQ(read.accountNumber, "12345678");
    EXPECT_EQ(read.sortCode, "12-34-56");
    EXPECT_FALSE(read.openingBalance);
    EXPECT_EQ(read.savedMapping, mapping);
    EXPECT_EQ(read.invoiceCsvMapping.value("supplier"), "Payee");
    EXPECT_FALSE(stored("config/bank_account").contains("openingBalance"));

    // A mapping saved again replaces the whole mapping; nothing is written when nothing changed.
    CsvColumnMapping single{"Date", "Details", false, "Amount"};
    await(repository->saveBankAccountConfig(read, read.withMapping(single)));
    EXPECT_EQ(await(repository->getBankAccountConfig()).savedMapping, single);
    batches();
    await(repository->saveBankAccountConfig(read, read));
    EXPECT_TRUE(batches().empty());
}

TEST_P(BankRepositoryTest, TheStoredVatRatesAreReadByCategoryName)
{
    EXPECT_TRUE(await(repository->getVatCategoryRates()).isEmpty());
    // A document without a `rates` field reads the same as no document: no rates and no error.
    await(device->set(path("config/vat_category_rates"), {{"updatedBy", "accountant"}}));
    EXPECT_TRUE(await(repository->getVatCategoryRates()).isEmpty());
    // The zero is stored as an integer, yet has to be read as the double 0.0. The name "retired"
    // is returned like the others, so the read keeps names as they are stored.
    await(device->set(path("config/vat_category_rates"),
        {{"rates", QVariantMap{{"utilities", 0.05}, {"rent", qint64(0)}, {"retired", 0.2}}}}));
    EXPECT_EQ(await(repository->getVatCategoryRates()),
        (QMap<QString, double>{{"utilities", 0.05}, {"rent", 0.0}, {"retired", 0.2}}));
    // One rate held as text fails the whole read, so the caller gets an error and not a list with
    // a rate left out.
    await(device->set(path("config/vat_category_rates"), {{"rates", QVariantMap{{"utilities", "5%"}}}}));
    EXPECT_THROW(await(repository->getVatCategoryRates()), Error);
}

TEST_P(BankRepositoryTest, ARefusedOrBusyCommitOnTheCloudIsSentAgainAndNoLineIsWrittenTwice)
{
    if (GetParam() != BankBackend::Cloud)
        GTEST_SKIP() << "the cloud database's own faults";
    using Fault = fakes::FakeFirestore::Fault;
    using Call = fakes::FakeFirestore::Call;
    // Each round sends the same 45 lines under a new statement id, s1 to s3. From the second round
    // on the count would be 45 even if nothing were written, so it is the statement id that shows
    // this round's commit arrived.
    int statement = 0;
    for (const Fault fault : {Fault::Status503, Fault::Status429, Fault::AppliedReplyLost}) {
        SCOPED_TRACE(int(fault));
        const QList<BankLedgerEntry> lines = importedLines(45, QStringLiteral("s%1").arg(++statement));
        // Set just before the import, so that the fault meets the import's own commit.
        cloud->failNext(Call::Commit, fault);
        // The longer wait leaves room for the commit to be sent a second time.
        await(repository->upsertLedgerEntries(lines), 30'000);
        EXPECT_EQ(count("bank_ledger"), 45);
        EXPECT_EQ(stored("bank_ledger/" + lines[0].id).value("sourceStatementId"), lines[0].sourceStatementId);
        EXPECT_EQ(stored("bank_ledger/" + lines[0].id).value("customCategoryId"), "c1");
    }
}

// Runs each test of the suite once for each backend. The naming function ends the test names in
// Local or Cloud, where googletest would otherwise use an index.
INSTANTIATE_TEST_SUITE_P(Backends, BankRepositoryTest, ::testing::Values(BankBackend::Local, BankBackend::Cloud),
    [](const ::testing::TestParamInfo<BankBackend>& info) { return info.param == BankBackend::Local ? "Local" : "Cloud"; });

// Faults of the embedded store at one commit of a long import.
class BankRepositoryFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
    }
    // Counts in `local`, beneath the store that makes the faults, and so sees what was really
    // written, whatever the repository was told.
    qsizetype ledgerSize() const
    {
        return await(local->get(platform::Query("stores/" + kBankStoreId + "/bank_ledger"))).documents.size();
    }

    // Declared before `local`, whose initialiser asks it for a path, as members are initialised in
    // the order of their declaration.
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDocumentStore> local =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
};

TEST_F(BankRepositoryFaultsTest, ACommitRefusedAtTheSecondOfThreeChunksLeavesTheFirstAndReachesTheCaller)
{
    auto refusing = std::make_shared<test::RefusingStore>(local);
    // The 1 lets one commit to the ledger pass and refuses the one after it.
    refusing->refuse("bank_ledger", 1);
    FirestoreBankRepository repository(refusing, kBankStoreId);
    // 1200 lines make chunks of 500, 500 and 200.
    const QList<BankLedgerEntry> lines = importedLines(1200, "s1");
    // A try block is used instead of EXPECT_THROW so that the message can be compared too: the
    // store's own words have to reach the caller.
    try {
        await(repository.upsertLedgerEntries(lines), 60'000);
        FAIL() << "the import was taken as written";
    } catch (const Error& e) {
        EXPECT_EQ(e.message().toStdString(), test::RefusingStore::kRefused.toStdString());
    }
    // The count is 500 and not 700, so the third chunk was not written after the second was
    // refused.
    EXPECT_EQ(ledgerSize(), 500);
    // Every line of the first chunk landed with its category.
    const QVariantMap first = await(local->get("stores/" + kBankStoreId + "/bank_ledger/" + lines[0].id)).data;
    EXPECT_EQ(first.value("customCategoryId"), "c1");

    // Imported again, the rest land with theirs and the first keep theirs.
    await(repository.upsertLedgerEntries(lines), 60'000);
    EXPECT_EQ(ledgerSize(), 1200);
    const QVariantMap last = await(local->get("stores/" + kBankStoreId + "/bank_ledger/" + lines[1198].id)).data;
    EXPECT_EQ(last.value("categoryId"), "rent");
    EXPECT_EQ(last.value("autoAssigned"), true);
}

TEST_F(BankRepositoryFaultsTest, AWriteWhoseAnswerWasLostWrittenAgainLeavesEachLineOnceWithItsCategory)
{
    auto faulty = std::make_shared<test::CommitFaultStore>(local, std::make_shared<bool>(false));
    faulty->arm("bank_ledger", test::CommitFault::lostAnswer);
    FirestoreBankRepository repository(faulty, kBankStoreId);
    const QList<BankLedgerEntry> lines = importedLines(45, "s1");
    // The caller gets an error and cannot tell from it whether the lines were written. Sending the
    // same list again settles it: the ids are the same, so the ledger ends with 45 lines and not
    // 90.
    EXPECT_THROW(await(repository.upsertLedgerEntries(lines)), Error);
    await(repository.upsertLedgerEntries(lines));
    EXPECT_EQ(ledgerSize(), 45);
    const QVariantMap first = await(local->get("stores/" + kBankStoreId + "/bank_ledger/" + lines[0].id)).data;
    EXPECT_EQ(first.value("customCategoryId"), "c1");
    EXPECT_EQ(first.value("autoAssigned"), true);
}

} // namespace
