/*
 * Checks that two devices of one shop can write the same bank ledger without doubling or losing
 * lines, on the embedded store and on a fake cloud database. Both devices work over the same
 * stored data, so what one saves the other can read. One test imports a single statement on both
 * devices in overlap and reads the result back. The other holds a ledger on device A, changes the
 * stored lines behind it and compares each reload with a whole read.
 */
#include "platform/crash_log.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"
#include "utils/export_service/csv_text.h"
#include "utils/payables/bank_csv_parser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

enum class LedgerBackend { Local, Cloud };

const QString kLedgerStoreId = QStringLiteral("kestrel_myshopify_com");

// A Lloyds export of a thousand lines, newest first.
QString thousandLineStatement()
{
    // No rule of the import test matches the cafe payee, so a quarter of the lines, 250, must stay
    // without a category.
    static const char* const kPayees[] = {"TESCO STORES 2231", "AMAZON MKTP UK", "BRITISH GAS", "CARD PAYMENT TO CAFE"};
    QString text = QStringLiteral("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,"
                                  "Debit Amount,Credit Amount,Balance\n");
    // Ten lines fall on each day: i = 999 gives 1 January plus 99 days, 10 April 2025, and i = 9
    // down to 0 give 1 January. The number also goes into the description, so no two lines share
    // one.
    for (int i = 999; i >= 0; --i) {
        const QDate day = QDate(2025, 1, 1).addDays(i / 10);
        // The two-string arg fills %1 and %2 together and each later arg takes the lowest markers
        // left. For i = 8 the line has 01/01/2025, "TESCO STORES 2231 8", a debit of 2.00 and a
        // balance of 99976.00.
        text += QStringLiteral("%1,DEB,'30-99-50,12345678,%2 %3,%4,,%5\n")
                    .arg(day.toString("dd/MM/yyyy"), QString::fromLatin1(kPayees[i % 4]))
                    .arg(i)
                    .arg(QString::number(1 + i % 7, 'f', 2), QString::number(100000 - i * 3, 'f', 2));
    }
    return text;
}

// Two devices of the shop importing one statement into the ledger at the same moment,
// on two instances of the embedded store over one file or on the fake cloud database.
class BankLedgerTwoDevices : public ::testing::TestWithParam<LedgerBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        // In the local runs cloud stays null, and deviceStore is handed that null pointer.
        if (GetParam() == LedgerBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        // The devices stop while cloud and dir still exist, since their stores were given a raw
        // pointer to the one and a file in the other.
        b.stop();
        a.stop();
    }

    std::shared_ptr<FirestoreBankRepository> bankOf(test::SecondDevice& slot)
    {
        // Each call opens a new store object over the same file and cloud, so two devices share
        // data but no store instance.
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        state::ProviderContainer& container =
            slot.start({store, kLedgerStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {}, {}});
        return container.read(bankRepositoryProvider);
    }

    // The device's import of the statement's lines, each categorised by the first rule
    // that matches it, as far as its first store call.
    static QCoro::Task<> importOn(std::shared_ptr<FirestoreBankRepository> bank, ParsedStatementResult parsed)
    {
        // The rules come from the store at the start of each import, so they must be saved before
        // importOn is called. Both parameters are taken by value, which keeps them alive in the
        // coroutine while it is suspended here.
        const QList<BankCategoryRule> rules = co_await bank->getCategoryRules();
        const BankRuleMatcher matcher(rules);
        const QList<int> occurrences = BankLedgerEntry::fingerprintOccurrences(parsed.transactions);
        QList<BankLedgerEntry> lines;
        for (qsizetype i = 0; i < parsed.transactions.size(); ++i) {
            const BankTransaction& line = parsed.transactions[i];
            // The result is an index into the list the matcher was built from, so rules must not
            // be reordered in between. No match gives an empty selection.
            const std::optional<qsizetype> rule = matcher.firstMatch(line.description);
            lines.append(BankLedgerEntry::fromTransaction(
                line, "statement", rule ? rules[*rule].categorySelection() : CategorySelection{}, occurrences[i]));
        }
        co_await bank->upsertLedgerEntries(std::move(lines));
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(BankLedgerTwoDevices, OneStatementImportedOnBothAtOnceGivesEachLineOnceWithItsRulesCategory)
{
    const std::shared_ptr<FirestoreBankRepository> onA = bankOf(a);
    const std::shared_ptr<FirestoreBankRepository> onB = bankOf(b);
    // The patterns are in lower or mixed case and the payees in capitals, so the expected
    // categories hold only if matching ignores case, for the regex too.
    BankCategoryRule tesco = BankCategoryRule::create("tesco", {BankCategory::shopSupplies, std::nullopt}, std::nullopt);
    BankCategoryRule amazon = BankCategoryRule::create("^amazon", {BankCategory::other, "c1"}, std::nullopt, RuleMatchType::regex);
    BankCategoryRule gas = BankCategoryRule::create("British Gas", {BankCategory::utilities, std::nullopt}, std::nullopt);
    for (const BankCategoryRule& rule : {tesco, amazon, gas})
        await(onA->saveCategoryRule(rule));

    // Taking the first row off leaves rows with data lines alone, which is why the count below is
    // 1000 and not 1001.
    QList<QStringList> rows = csvToRows(thousandLineStatement());
    const QStringList headers = rows.takeFirst();
    const ParsedStatementResult parsed = parseRowsWithMapping(headers, autoDetectColumns(headers), rows);
    ASSERT_EQ(parsed.transactions.size(), 1000);

    // A QCoro task runs at once up to its first suspension. Both imports are begun before either
    // is awaited; awaiting the first before creating the second would run them one after the
    // other.
    QCoro::Task<> first = importOn(onA, parsed);
    QCoro::Task<> second = importOn(onB, parsed);
    await(std::move(first), 30'000);
    await(std::move(second), 30'000);

    const repository::ReadableList<BankLedgerEntry> ledger = await(onB->getLedger(), 30'000);
    EXPECT_TRUE(ledger.unreadable.isEmpty());
    // Two imports of 1000 lines must leave 1000, not 2000, so both devices have to arrive at the
    // same entry for the same line.
    ASSERT_EQ(ledger.records.size(), 1000);
    for (const BankLedgerEntry& line : ledger.records) {
        SCOPED_TRACE(line.description.toStdString());
        const CategorySelection expected = line.description.startsWith("TESCO") ? CategorySelection{BankCategory::shopSupplies, std::nullopt}
            : line.description.startsWith("AMAZON")                            ? CategorySelection{BankCategory::other, "c1"}
            : line.description.startsWith("BRITISH GAS")                       ? CategorySelection{BankCategory::utilities, std::nullopt}
                                                                                : CategorySelection{};
        ASSERT_EQ(line.categorySelection(), expected);
        ASSERT_EQ(line.categoryId, expected.category);
        // A line counts as assigned automatically exactly when a rule gave it a category, so the
        // cafe lines must not.
        ASSERT_EQ(line.autoAssigned, !expected.isNone());
    }
}

// The ledger read again after both devices wrote: what changed since the held read is
// taken in (on the embedded store; the cloud's reads whole), and the lines held are those
// a whole read gives, with the unreadable ones left out and counted.
TEST_P(BankLedgerTwoDevices, TheLedgerReadAgainIsWhatAWholeReadGives)
{
    // Device A is started by hand rather than through bankOf because the test also needs its
    // store, for raw writes, and its container, for the notifier.
    const auto storeA = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
    state::ProviderContainer& onA
        = a.start({storeA, kLedgerStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {}, {}});
    const std::shared_ptr<FirestoreBankRepository> bankA = onA.read(bankRepositoryProvider);
    const std::shared_ptr<FirestoreBankRepository> bankB = bankOf(b);
    // A separate store over the same data, for changes made without going through a repository or
    // A's notifier.
    const auto storeB = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
    const auto ledgerPath = [](const QString& id) {
        return QStringLiteral("stores/%1/%2/%3").arg(kLedgerStoreId, FirestoreBankRepository::kLedger, id);
    };
    const auto line = [](int day, const QString& payee) {
        BankTransaction transaction;
        transaction.date = QDateTime(QDate(2025, 3, 1).addDays(day), QTime(12, 0));
        transaction.description = payee;
        transaction.amount = -10.0 - day;
        return BankLedgerEntry::fromTransaction(transaction, "statement", {});
    };
    QList<BankLedgerEntry> first;
    // Ten lines on even days, so first[n] is dated 1 March plus 2n days; the odd days are left
    // free for later.
    for (int day = 0; day < 20; day += 2)
        first.append(line(day, QStringLiteral("FIRST %1").arg(day)));
    await(bankA->upsertLedgerEntries(first), 30'000);
    // Dated, so the ledger's order takes it in, but without its description.
    const auto broken = [](BankLedgerEntry entry) {
        QVariantMap data = entry.toMap();
        data.remove(BankLedgerEntry::kDescription);
        return data;
    };
    BankLedgerEntry mended = line(30, "MENDED");
    // The id inside the data has to agree with the document's name in the path.
    mended.id = "broken";
    await(storeA->set(ledgerPath("broken"), broken(mended)));

    BankLedgerNotifier& ledger = onA.notifier(bankLedgerProvider);
    // Compares what the notifier holds, lines and unreadable count alike, with a fresh read
    // through the repository.
    const auto expectWhole = [&] {
        const repository::ReadableList<BankLedgerEntry> whole = await(bankA->getLedger(), 30'000);
        EXPECT_EQ(onA.read(bankLedgerProvider), whole.records);
        EXPECT_EQ(qsizetype(ledger.unreadableCount()), whole.unreadable.size());
    };
    await(ledger.reload(), 30'000);
    expectWhole();
    ASSERT_EQ(ledger.unreadableCount(), 1);

    // The other device adds lines among the held ones and books one; this one books a line
    // and lays over the held lines a change it never wrote; one line goes, the unreadable
    // one is mended and another breaks.
    QList<BankLedgerEntry> between;
    // Days 1, 5, 9, 13 and 17 give five lines that sort between held ones, so a reload that merely
    // appended them would fail.
    for (int day = 1; day < 20; day += 4)
        between.append(line(day, QStringLiteral("BETWEEN %1").arg(day)));
    await(bankB->upsertLedgerEntries(between), 30'000);
    await(bankB->updateLedgerCategory(first[3].id, BankCategory::rent), 30'000);
    await(ledger.updateCategory(first[5].id, BankCategory::utilities), 30'000);
    // This category exists only in A's held list. The reload must drop it again, or first[7] would
    // differ from the whole read.
    ledger.applyRuleCategory({first[7].id}, {BankCategory::wages, std::nullopt});
    await(storeB->remove(ledgerPath(first[8].id)));
    await(storeB->set(ledgerPath("broken"), mended.toMap()));
    await(storeB->set(ledgerPath(first[1].id), broken(first[1])));

    await(ledger.reload(), 30'000);
    expectWhole();
    // Ten first lines and five between, less the removed first[8] and the broken first[1], plus
    // the mended one: 14.
    EXPECT_EQ(onA.read(bankLedgerProvider).size(), 10 + 5 - 1 - 1 + 1);
    // Still one, but a different line: the mended one no longer counts and first[1] now does.
    EXPECT_EQ(ledger.unreadableCount(), 1);
    // Nothing changed since.
    await(ledger.reload(), 30'000);
    expectWhole();
}

INSTANTIATE_TEST_SUITE_P(Backends, BankLedgerTwoDevices, ::testing::Values(LedgerBackend::Local, LedgerBackend::Cloud),
    [](const ::testing::TestParamInfo<LedgerBackend>& info) { return info.param == LedgerBackend::Local ? "Local" : "Cloud"; });

} // namespace
