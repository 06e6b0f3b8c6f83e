#include "platform/crash_log.h"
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
    static const char* const kPayees[] = {"TESCO STORES 2231", "AMAZON MKTP UK", "BRITISH GAS", "CARD PAYMENT TO CAFE"};
    QString text = QStringLiteral("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,"
                                  "Debit Amount,Credit Amount,Balance\n");
    for (int i = 999; i >= 0; --i) {
        const QDate day = QDate(2025, 1, 1).addDays(i / 10);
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
        if (GetParam() == LedgerBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        b.stop();
        a.stop();
    }

    std::shared_ptr<FirestoreBankRepository> bankOf(test::SecondDevice& slot)
    {
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        state::ProviderContainer& container =
            slot.start({store, kLedgerStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {}, {}});
        return container.read(bankRepositoryProvider);
    }

    // The device's import of the statement's lines, each categorised by the first rule
    // that matches it, as far as its first store call.
    static QCoro::Task<> importOn(std::shared_ptr<FirestoreBankRepository> bank, ParsedStatementResult parsed)
    {
        const QList<BankCategoryRule> rules = co_await bank->getCategoryRules();
        const BankRuleMatcher matcher(rules);
        const QList<int> occurrences = BankLedgerEntry::fingerprintOccurrences(parsed.transactions);
        QList<BankLedgerEntry> lines;
        for (qsizetype i = 0; i < parsed.transactions.size(); ++i) {
            const BankTransaction& line = parsed.transactions[i];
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
    BankCategoryRule tesco = BankCategoryRule::create("tesco", {BankCategory::shopSupplies, std::nullopt}, std::nullopt);
    BankCategoryRule amazon = BankCategoryRule::create("^amazon", {BankCategory::other, "c1"}, std::nullopt, RuleMatchType::regex);
    BankCategoryRule gas = BankCategoryRule::create("British Gas", {BankCategory::utilities, std::nullopt}, std::nullopt);
    for (const BankCategoryRule& rule : {tesco, amazon, gas})
        await(onA->saveCategoryRule(rule));

    QList<QStringList> rows = csvToRows(thousandLineStatement());
    const QStringList headers = rows.takeFirst();
    const ParsedStatementResult parsed = parseRowsWithMapping(headers, autoDetectColumns(headers), rows);
    ASSERT_EQ(parsed.transactions.size(), 1000);

    QCoro::Task<> first = importOn(onA, parsed);
    QCoro::Task<> second = importOn(onB, parsed);
    await(std::move(first), 30'000);
    await(std::move(second), 30'000);

    const repository::ReadableList<BankLedgerEntry> ledger = await(onB->getLedger(), 30'000);
    EXPECT_TRUE(ledger.unreadable.isEmpty());
    ASSERT_EQ(ledger.records.size(), 1000);
    for (const BankLedgerEntry& line : ledger.records) {
        SCOPED_TRACE(line.description.toStdString());
        const CategorySelection expected = line.description.startsWith("TESCO") ? CategorySelection{BankCategory::shopSupplies, std::nullopt}
            : line.description.startsWith("AMAZON")                            ? CategorySelection{BankCategory::other, "c1"}
            : line.description.startsWith("BRITISH GAS")                       ? CategorySelection{BankCategory::utilities, std::nullopt}
                                                                                : CategorySelection{};
        ASSERT_EQ(line.categorySelection(), expected);
        ASSERT_EQ(line.categoryId, expected.category);
        ASSERT_EQ(line.autoAssigned, !expected.isNone());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BankLedgerTwoDevices, ::testing::Values(LedgerBackend::Local, LedgerBackend::Cloud),
    [](const ::testing::TestParamInfo<LedgerBackend>& info) { return info.param == LedgerBackend::Local ? "Local" : "Cloud"; });

} // namespace
