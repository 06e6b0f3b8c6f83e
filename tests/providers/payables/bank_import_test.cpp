// Importing bank statements on the shop's devices: the road of one Lloyds statement from
// its file to linked invoices and again, failures of the store and kills with a start again
// on the same disk, and two devices working on the bank book at once.
#include "models/suppliers/supplier.h"
#include "platform/crash_log.h"
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_import.h"
#include "providers/payables/invoices_provider.h"
#include "providers/store_id_provider.h"
#include "support/commit_fault_store.h"
#include "support/core/device_work.h"
#include "support/core/shop_devices.h"
#include "support/held_commit_store.h"
#include "support/wait.h"
#include "utils/export_service/csv_text.h"
#include "utils/payables/bank_csv_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace ravelin;
using test::await;

namespace {

// Time limit in milliseconds for one piece of work on a device. It is handed to `runOnDevice`, and
// `run` expects the work to have settled by then.
constexpr int kImportWaitMs = 20'000;
// Day of the oldest statement line and the date of every seeded invoice, so no invoice is dated
// later than the payment that quotes it.
const QDate kStatementFirstDay(2025, 4, 1);

// The statement and its lines travel together, because `importStatement` takes both and they must
// come from the same reading of the file.
struct ParsedImport {
    BankStatement statement;
    QList<BankTransaction> lines;
};

// A Lloyds export of 45 lines over April, newest first, with its balances; the wine
// cellar's payment quotes invoice WC-53090.
QString lloydsStatement()
{
    // The later steps find their columns by these headings, so the heading order must agree with
    // the order in which the row template below fills its fields.
    QString text = QStringLiteral("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,"
                                  "Debit Amount,Credit Amount,Balance\n");
    QStringList rows;
    // Opening balance before the oldest line. The first line takes 10 off it, so the oldest row
    // shows 4990.00.
    double balance = 5000;
    for (int i = 0; i < 45; ++i) {
        const QDate day = kStatementFirstDay.addDays(i * 2 / 3);
        QString description;
        double amount = 0;
        // Has to be tested first, since 20 is also a multiple of 5 and would otherwise become a
        // Tesco line. The branches then leave 8 Tesco, 5 gas, 8 Shopify and 23 cafe lines beside
        // this one.
        if (i == 20) {
            description = "FASTER PAYMENT WINE CELLARS WC-53090";
            amount = -250;
        } else if (i % 5 == 0) {
            description = QString("TESCO STORES %1").arg(i);
            amount = -(10 + i);
        } else if (i % 7 == 0) {
            // These five lines share one description and differ only in day and amount: 47, 54,
            // 61, 68 and 82 pounds.
            description = "DD BRITISH GAS";
            amount = -(40 + i);
        } else if (i % 4 == 0) {
            description = QString("SHOPIFY PAYMENTS %1").arg(i);
            amount = 300 + i;
        } else {
            description = QString("CARD PAYMENT CAFE %1").arg(i);
            amount = -(3 + i % 9);
        }
        balance += amount;
        // The loop runs from oldest to newest so that the balance can build up, and prepending
        // turns the rows round to newest first. An amount is written without its sign in the debit
        // or the credit column, and the other column stays empty.
        rows.prepend(QString("%1,%2,'30-99-50,12345678,%3,%4,%5,%6\n")
                         .arg(day.toString("dd/MM/yyyy"), amount < 0 ? "DEB" : "FPI", description,
                             amount < 0 ? QString::number(-amount, 'f', 2) : QString(),
                             amount < 0 ? QString() : QString::number(amount, 'f', 2), QString::number(balance, 'f', 2)));
    }
    return text + rows.join(QString());
}

// The file read as the import sheet reads it: a new statement each time, its lines with
// new ids.
ParsedImport readStatement(const QString& text)
{
    // Taking the headings off the front leaves only data rows for the parser. The text needs a
    // heading row and at least one readable line, as `first()` is called on the transactions
    // without a check.
    QList<QStringList> rows = csvToRows(text);
    const QStringList headers = rows.takeFirst();
    const ParsedStatementResult parsed = parseRowsWithMapping(headers, autoDetectColumns(headers), rows);
    // The period is found by comparing dates, not by position, because the file lists its newest
    // line first.
    QDateTime first = parsed.transactions.first().date;
    QDateTime last = first;
    for (const BankTransaction& line : parsed.transactions) {
        first = std::min(first, line.date);
        last = std::max(last, line.date);
    }
    return {BankStatement::create(parsed.closingBalance, last, BankFileFormat::csv, parsed.openingBalance, first,
                int(parsed.transactions.size())),
        parsed.transactions};
}

// Each test gets new devices, each with its store wrapped so that the test can make a commit fail,
// kill the device around it, or run other work in the middle of it. Tests seed and inspect
// documents through `documents()`, and do the work under test through `run`.
class BankImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::CrashLog::init();
        test::ShopDevices::Options options;
        // Gives every device the same store id, so they all work on one shop's bank book.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        // Wraps the store a device is started with. The maps keep only the latest wrapper for a
        // device id, so a lookup after a start again reaches the live store and not the killed
        // one.
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            // The fault store lies outside and the held store inside, so a commit meets the armed
            // fault before it can reach the hold.
            auto held = std::make_shared<test::HeldCommitStore>(std::move(own));
            auto faulty = std::make_shared<test::CommitFaultStore>(held, killed);
            holding[deviceId] = held;
            faults[deviceId] = faulty;
            everyStart.push_back(faulty);
            return std::shared_ptr<platform::DocumentStore>(faulty);
        };
        // Goes through the stores of all starts, as the maps have already dropped those that a
        // later start replaced.
        options.endKills = [this] {
            for (const auto& store : everyStart)
                store->stop();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
    }

    state::ProviderContainer& on(int i) { return devices->device(i); }
    // Tests count devices from 0 while the ids count from 1, so `faultsOf(0)` is the store of
    // till-1. `at` throws when no store has been wrapped for that id yet.
    test::CommitFaultStore& faultsOf(int i) { return *faults.at(QString("till-%1").arg(i + 1)); }
    test::HeldCommitStore& holdOf(int i) { return *holding.at(QString("till-%1").arg(i + 1)); }
    QString path(const QString& relative) const { return devices->collection(relative); }
    void put(const QString& relative, const QVariantMap& data) { await(devices->documents().set(path(relative), data)); }
    QVariantMap doc(const QString& relative) { return await(devices->documents().get(path(relative))).data; }
    QList<platform::DocumentSnapshot> docs(const QString& relative)
    {
        return await(devices->documents().get(platform::Query(path(relative)))).documents;
    }
    // The caller chooses the id and a creation time in seconds after the devices' clock, so the
    // rules have known ids and distinct, ordered times.
    void putRule(const QString& id, const QString& pattern, BankCategory category, int second,
        std::optional<QString> supplierId = std::nullopt)
    {
        BankCategoryRule rule = BankCategoryRule::create(pattern, {category, std::nullopt}, supplierId);
        rule.id = id;
        rule.createdAt = devices->now().addSecs(second);
        put("bank_category_rules/" + id, rule.toMap());
    }
    void putSupplier(const QString& id, const QStringList& patterns)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = "Wine Cellars";
        supplier.invoiceRefPatterns = patterns;
        put("suppliers/" + id, supplier.toMap());
    }
    // Thirty invoices of the wine cellar, one of them WC-53090.
    void putInvoices()
    {
        // Number 0 is stored in lower case although the bank line quotes WC-53090, so linking by
        // number has to ignore case. It alone costs 250; the others run from WC-60001 at 101 to
        // WC-60029 at 129, so an amount of 250 also points to one invoice only.
        for (int i = 0; i < 30; ++i) {
            const QString number = i == 0 ? QString("wc-53090") : QString("WC-%1").arg(60000 + i);
            Invoice invoice = Invoice::create({.invoiceDate = QDateTime(kStatementFirstDay, QTime(0, 0)), .supplierId = "wc",
                .supplierName = "Wine Cellars", .amount = i == 0 ? 250.0 : 100.0 + i, .invoiceNumber = number});
            invoice.id = number.toLower();
            put("invoices/" + invoice.id, invoice.toMap());
        }
    }
    // The patterns decide whether a line can be linked by its invoice number. The rule patterns
    // are in lower case while the bank's descriptions are in capitals.
    void seedBook(const QStringList& patterns = {"WC-\\d+"})
    {
        putSupplier("wc", patterns);
        putInvoices();
        putRule("r-tesco", "tesco", BankCategory::shopSupplies, 1);
        putRule("r-gas", "british gas", BankCategory::utilities, 2);
        putRule("r-wine", "wine cellars", BankCategory::supplierPayment, 3, "wc");
    }
    // Runs the work on the device until it ends or a kill strikes, then starts a killed
    // device again. Gives the failure's text, "killed" for a kill, empty when it succeeded.
    QString run(int i, test::DeviceWork work)
    {
        // The disarming callback looks the fault store up when it is called, not when it is
        // passed, since a start again puts another store in the map.
        const test::DeviceWorkOutcome outcome
            = test::runOnDevice(*devices, i, std::move(work), killed, kImportWaitMs, [&] { faultsOf(i).disarm(); });
        // Work that runs out of time marks the test as failed here but does not stop it; the
        // checks after `run` still go ahead.
        EXPECT_TRUE(outcome.settled);
        return outcome.killed ? QStringLiteral("killed") : outcome.failure;
    }
    // A coroutine that takes the parsed import and the mapping by value, so they live in its frame
    // across the suspension. The device is only referred to and must outlive the task.
    static QCoro::Task<> imported(
        state::ProviderContainer& device, ParsedImport parsed, std::optional<CsvColumnMapping> mapping = std::nullopt)
    {
        co_await device.notifier(bankStatementsProvider).importStatement(parsed.statement, parsed.lines, mapping);
    }
    static std::function<QCoro::Task<>(state::ProviderContainer&)> importing(ParsedImport parsed)
    {
        // The lambda is not a coroutine itself: it passes a copy to `imported`, so the task does
        // not depend on the closure still being there.
        return [parsed](state::ProviderContainer& device) { return imported(device, parsed); };
    }
    // Loads the ledger and the rules before a race begins, so the device starts from the book as
    // it stood before the other device's change.
    static QCoro::Task<> listedFirst(state::ProviderContainer& device)
    {
        co_await device.notifier(bankLedgerProvider).ensureLoaded();
        co_await device.notifier(bankCategoryRulesProvider).ensureLoaded();
    }
    // Keyed by document id and sorted by it, so the ledgers of two moments can be compared key by
    // key.
    QMap<QString, QVariantMap> ledgerById()
    {
        QMap<QString, QVariantMap> lines;
        for (const platform::DocumentSnapshot& line : docs("bank_ledger"))
            lines.insert(line.id, line.data);
        return lines;
    }
    // Asks the device for the imports it has begun and not finished; an entry carries the text of
    // the failure that stopped it.
    QList<OperationEntry> openImports(int i) { return BankStatementImport(on(i)).unfinished(); }

    // One flag shared by all fault stores and `runOnDevice`, which is how a kill inside a commit
    // becomes known to the code that runs the work.
    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, std::shared_ptr<test::CommitFaultStore>> faults;
    // Every start's, stopped or live: their kills' waits end as the devices go.
    std::vector<std::shared_ptr<test::CommitFaultStore>> everyStart;
    std::map<QString, std::shared_ptr<test::HeldCommitStore>> holding;
    // Declared last so that it is destroyed first: the callbacks given to the devices use the
    // members above, which must still exist while the devices shut down.
    std::unique_ptr<test::ShopDevices> devices;
};

TEST_F(BankImportTest, AStatementIsStoredCategorisedAndLinkedAndImportedAgainMovesOnlyItsStatement)
{
    seedBook();
    const QString file = lloydsStatement();
    const ParsedImport first = readStatement(file);
    ASSERT_EQ(first.lines.size(), 45);
    EXPECT_EQ(run(0, importing(first)), QString());

    EXPECT_TRUE(await(devices->documents().get(path("bank_statements/" + first.statement.id))).exists);
    EXPECT_EQ(docs("bank_statements/" + first.statement.id + "/transactions").size(), 45);
    const QMap<QString, QVariantMap> ledger = ledgerById();
    ASSERT_EQ(ledger.size(), 45);
    QString wineLine;
    for (auto it = ledger.cbegin(); it != ledger.cend(); ++it) {
        const QString description = it->value("description").toString();
        SCOPED_TRACE(description.toStdString());
        // Of the 45 lines, 14 meet a rule: 8 Tesco, 5 gas and the wine cellar's. The 31 Shopify
        // and cafe lines stay uncategorised, and `autoAssigned` is true only where a rule chose
        // the category.
        const QString expected = description.startsWith("TESCO") ? "shopSupplies"
            : description.startsWith("DD BRITISH GAS")          ? "utilities"
            : description.contains("WINE CELLARS")              ? "supplierPayment"
                                                                : "uncategorised";
        EXPECT_EQ(it->value("categoryId").toString(), expected);
        EXPECT_EQ(it->value("autoAssigned").toBool(), expected != "uncategorised");
        EXPECT_EQ(it->value("sourceStatementId").toString(), first.statement.id);
        if (description.contains("WC-53090"))
            wineLine = it.key();
    }
    // Stops the test here, as the checks below build document paths from this id.
    ASSERT_FALSE(wineLine.isEmpty());
    EXPECT_EQ(ledger.value(wineLine).value("matchedInvoiceId").toString(), "wc-53090");
    // The payment's id is made from the ledger line's id, so linking the same line again leads to
    // the same document and not to a second payment.
    const QVariantMap payment = doc("invoices/wc-53090/payments/bankauto_" + wineLine);
    EXPECT_EQ(payment.value("reference").toString(), "Auto-matched from bank statement");
    EXPECT_EQ(payment.value("amount").toDouble(), 250);
    EXPECT_EQ(payment.value("method").toString(), "bacs");
    // The payment of 250 covers the invoice's whole amount.
    EXPECT_EQ(doc("invoices/wc-53090").value("status").toString(), "paid");
    EXPECT_TRUE(openImports(0).isEmpty());
    EXPECT_EQ(on(0).read(bankStatementsProvider).size(), 1);

    // Imported again (read again, so its lines have new ids): a second statement record,
    // each line's statement moved, nothing else changed.
    const ParsedImport second = readStatement(file);
    EXPECT_EQ(run(0, importing(second)), QString());
    EXPECT_EQ(docs("bank_statements").size(), 2);
    const QMap<QString, QVariantMap> again = ledgerById();
    // Equal keys show that a ledger line's id does not come from the parsed line's id, which is
    // new at each reading. Without that the second import would leave 90 lines.
    ASSERT_EQ(again.keys(), ledger.keys());
    for (auto it = again.cbegin(); it != again.cend(); ++it) {
        QVariantMap before = ledger.value(it.key());
        QVariantMap after = *it;
        EXPECT_EQ(after.value("sourceStatementId").toString(), second.statement.id);
        // These two fields belong to the latest import and are taken out of both copies, so that
        // the comparison covers every other field, category and invoice link included.
        for (const QString& moved : {QString("sourceStatementId"), QString("importedAt")}) {
            before.remove(moved);
            after.remove(moved);
        }
        EXPECT_EQ(after, before) << it.key().toStdString();
    }
    EXPECT_EQ(docs("invoices/wc-53090/payments").size(), 1);
    EXPECT_EQ(on(0).read(bankStatementsProvider).size(), 2);
    // The provider lists the newest import first.
    EXPECT_EQ(on(0).read(bankStatementsProvider).first().id, second.statement.id);
}

TEST_F(BankImportTest, ARefusedLedgerWriteReachesTheCallerAndImportingAgainFinishesTheImportOnce)
{
    seedBook();
    const QString file = lloydsStatement();
    // Strikes at the first ledger write. The statement record is stored before it, which is why
    // one record exists below while the ledger is still empty.
    faultsOf(0).arm("/bank_ledger/", test::CommitFault::refusal);
    EXPECT_EQ(run(0, importing(readStatement(file))), QString("The store refused the write."));
    EXPECT_EQ(docs("bank_statements").size(), 1);
    EXPECT_TRUE(docs("bank_ledger").isEmpty());
    // The failed import stays open with its problem noted, and that is what the next request picks
    // up.
    ASSERT_EQ(openImports(0).size(), 1);
    EXPECT_EQ(openImports(0).first().problem, QString("The store refused the write."));

    // The same file asked for again finishes the open import: no second statement record.
    EXPECT_EQ(run(0, importing(readStatement(file))), QString());
    EXPECT_EQ(docs("bank_statements").size(), 1);
    EXPECT_EQ(docs("bank_ledger").size(), 45);
    EXPECT_TRUE(openImports(0).isEmpty());
    EXPECT_EQ(docs("invoices/wc-53090/payments").size(), 1);
}

TEST_F(BankImportTest, AKillAroundTheLedgerWriteIsFinishedOnceAfterAStartAgain)
{
    seedBook();
    const QString file = lloydsStatement();
    // The first round kills the device before the ledger commit, the second after it, when the
    // lines are stored but the import is not yet marked as finished.
    for (const test::CommitFault fault : {test::CommitFault::killBefore, test::CommitFault::killAfter}) {
        // The name is found by the enum's number, so the names must stay in the order of the enum.
        SCOPED_TRACE(test::kCommitFaultNames[int(fault)]);
        // The store is looked up again in each round, because the kill in the round before led to
        // a start with a new one.
        faultsOf(0).arm("/bank_ledger/", fault);
        EXPECT_EQ(run(0, importing(readStatement(file))), QString("killed"));
        ASSERT_EQ(openImports(0).size(), 1);
        // The device that was started again finishes the open import through `backfillLedger`,
        // without being given the file again.
        EXPECT_EQ(run(0, [](state::ProviderContainer& device) { return device.notifier(bankStatementsProvider).backfillLedger(); }),
            QString());
        EXPECT_TRUE(openImports(0).isEmpty());
        EXPECT_EQ(docs("bank_ledger").size(), 45);
        EXPECT_EQ(docs("invoices/wc-53090/payments").size(), 1);
    }
    // Each kill's import made one statement record, each written once.
    EXPECT_EQ(docs("bank_statements").size(), 2);
    for (const platform::DocumentSnapshot& statement : docs("bank_statements"))
        EXPECT_EQ(docs("bank_statements/" + statement.id + "/transactions").size(), 45);
}

TEST_F(BankImportTest, AnInvalidSupplierPatternIsPassedOverAndNamedOnce)
{
    // The broken pattern, with its unclosed bracket, stands first, so the valid one is reached
    // only if the import carries on past the broken one.
    seedBook({"WC-(", "WC-\\d+"});
    const QString named = "Supplier wc: the invoice reference pattern WC-( is not a valid expression";
    // The log may already hold this message from an earlier run, so the test compares counts. One
    // more is expected in spite of 45 lines, which means the message is not repeated for each
    // line.
    const qsizetype before = platform::CrashLog::read().value_or(QString()).count(named);
    EXPECT_EQ(run(0, importing(readStatement(lloydsStatement()))), QString());
    EXPECT_EQ(platform::CrashLog::read().value_or(QString()).count(named), before + 1);
    EXPECT_EQ(docs("invoices/wc-53090/payments").size(), 1);
    EXPECT_TRUE(openImports(0).isEmpty());
}

TEST_F(BankImportTest, ACategorySetByHandWhileAnotherDeviceImportsTheSameLinesIsKept)
{
    seedBook();
    const QString file = lloydsStatement();
    EXPECT_EQ(run(0, importing(readStatement(file))), QString());
    // B loads the lines while the cafe line is still uncategorised, so its copy is out of date
    // once A has booked the line. This also starts B before `holdOf(1)` looks up its store.
    EXPECT_EQ(run(1, listedFirst), QString());
    const QMap<QString, QVariantMap> ledger = ledgerById();
    // No rule matches a cafe line, so only the change by hand can give it a category. The result
    // is used without a check, which relies on the statement having such lines.
    const QString cafe = std::find_if(ledger.cbegin(), ledger.cend(), [](const QVariantMap& line) {
        return line.value("description").toString().startsWith("CARD PAYMENT CAFE");
    }).key();
    // B imports the statement again; inside its ledger write, A books a line by hand.
    holdOf(1).holdAt("/bank_ledger/", [this, cafe]() {
        return on(0).notifier(bankLedgerProvider).updateCategory(cafe, BankCategory::entertaining);
    });
    EXPECT_EQ(run(1, importing(readStatement(file))), QString());
    // Proves that A's change really fell inside B's write; without it the test could pass with the
    // two changes one after the other.
    EXPECT_TRUE(holdOf(1).held());
    EXPECT_EQ(doc("bank_ledger/" + cafe).value("categoryId").toString(), "entertaining");
    // A category set by hand is not marked as automatic, and B's import must not turn the mark
    // back on.
    EXPECT_EQ(doc("bank_ledger/" + cafe).value("autoAssigned").toBool(), false);
    EXPECT_EQ(docs("bank_ledger").size(), 45);
}

TEST_F(BankImportTest, AccountDetailsSavedWhileAnotherDeviceSavesItsImportsMappingAreBothKept)
{
    seedBook();
    const QString file = lloydsStatement();
    const ParsedImport parsed = readStatement(file);
    QList<QStringList> rows = csvToRows(file);
    // The heading row is still first here, as nothing has been taken off these rows.
    const CsvColumnMapping mapping = autoDetectColumns(rows.first());
    // B loads the settings while they have no account details. Were it to write back that whole
    // copy with its mapping, it would wipe out what A saves in the meantime.
    EXPECT_EQ(run(1, [](state::ProviderContainer& device) {
        return device.notifier(bankAccountConfigProvider).ensureLoaded();
    }), QString());
    // Runs while B is saving the mapping. A fills in only the sort code and account number, so
    // each device changes fields the other leaves alone.
    holdOf(1).holdAt("/config/bank_account", [this]() -> QCoro::Task<> {
        BankAccountConfigNotifier& settings = on(0).notifier(bankAccountConfigProvider);
        BankAccountConfig details = on(0).read(bankAccountConfigProvider);
        details.sortCode = "30-99-50";
        details.accountNumber = "12345678";
        return settings.save(details);
    });
    // Passing a mapping is what makes the import write to the bank account settings; the other
    // tests leave it out.
    EXPECT_EQ(run(1, [parsed, mapping](state::ProviderContainer& device) { return imported(device, parsed, mapping); }),
        QString());
    EXPECT_TRUE(holdOf(1).held());
    // Read from the stored document, since either device's own state could hide a lost field.
    const BankAccountConfig stored = BankAccountConfig::fromMap(doc("config/bank_account"));
    EXPECT_EQ(stored.sortCode, "30-99-50");
    EXPECT_EQ(stored.accountNumber, "12345678");
    EXPECT_EQ(stored.savedMapping, mapping);
}

TEST_F(BankImportTest, TwoDevicesReapplyingTheRulesAtOnceBookEachLineOnceAndPayEachLinkedLineOnce)
{
    // The ledger imported before any rule existed: every line open.
    putSupplier("wc", {});
    putInvoices();
    EXPECT_EQ(run(0, importing(readStatement(lloydsStatement()))), QString());
    ASSERT_EQ(docs("bank_ledger").size(), 45);
    // The wine cellar's payment by amount: invoice wc-53090 is its only £250 invoice.
    putRule("r-tesco", "tesco", BankCategory::shopSupplies, 1);
    putRule("r-wine", "wine cellars", BankCategory::supplierPayment, 3, "wc");
    for (int i = 0; i < 2; ++i) {
        // Both providers are dropped and loaded again on both devices, so each knows the new rules
        // and still sees every line as open before the race begins.
        on(i).invalidate(bankCategoryRulesProvider);
        on(i).invalidate(bankLedgerProvider);
        EXPECT_EQ(run(i, listedFirst), QString());
    }
    // Starts as two zeros, A's count first and B's second. It is shared because the tasks fill it
    // in after the lambdas that start them have returned.
    auto counts = std::make_shared<std::array<int, 2>>();
    // A is inside its first booking when B reapplies the rules whole.
    holdOf(0).holdAt("/bank_ledger/", [this, counts]() -> QCoro::Task<> {
        // The inner lambda captures nothing and takes what it needs as parameters, which are kept
        // in the coroutine's frame. Captures would live in the closure, which may be gone when the
        // task resumes.
        return [](state::ProviderContainer& b, std::shared_ptr<std::array<int, 2>> counts) -> QCoro::Task<> {
            (*counts)[1] = co_await b.notifier(bankLedgerProvider).reapplyRules();
        }(on(1), counts);
    });
    EXPECT_EQ(run(0, [counts](state::ProviderContainer& a) -> QCoro::Task<> {
        return [](state::ProviderContainer& a, std::shared_ptr<std::array<int, 2>> counts) -> QCoro::Task<> {
            (*counts)[0] = co_await a.notifier(bankLedgerProvider).reapplyRules();
        }(a, counts);
    }), QString());
    EXPECT_TRUE(holdOf(0).held());
    int booked = 0;
    for (const platform::DocumentSnapshot& line : docs("bank_ledger")) {
        if (line.data.value("categoryId").toString() != "uncategorised")
            ++booked;
    }
    // A device may count only the lines it booked itself. If both counted the same line the sum
    // would be too high, up to 18 for nine lines.
    EXPECT_EQ((*counts)[0] + (*counts)[1], booked);
    EXPECT_EQ(booked, 9); // eight Tesco lines and the wine cellar's
    const QList<platform::DocumentSnapshot> payments = docs("invoices/wc-53090/payments");
    // One payment of 250 shows that the line was not paid once by each device.
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.first().data.value("amount").toDouble(), 250);
}

} // namespace
