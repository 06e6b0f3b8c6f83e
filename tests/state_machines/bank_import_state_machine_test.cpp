// The bank book of two devices as a state machine: each imports one of three overlapping
// statements (read from its file afresh, so again is a re-import of the same records),
// reapplies the rules, matches the invoice references again and books a line by hand,
// meeting lost answers, refusals and kills before or after the statement's, the ledger's
// and the payments' writes, with a start again on the same disk. After every command each
// file is one statement record, each transaction one ledger line, no invoice is paid
// above its amount, no line backs two payments and a category set by hand is never
// overwritten; at the end, finishing each device's open imports leaves every transaction
// of every stored statement in the ledger.
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/suppliers/supplier.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_import.h"
#include "providers/store_id_provider.h"
#include "support/commit_fault_store.h"
#include "support/core/device_work.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"
#include "utils/payables/statement_file.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QSet>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

using namespace ravelin;
using test::await;
using test::CommitFault;

namespace {

constexpr int kBankDevices = 2;
constexpr int kBankStatementLines = 8;
// Three windows of one account's history, each overlapping the next by half.
constexpr int kBankStatementStarts[] = {0, 4, 8};
const char* const kBankWrites[] = {"/bank_statements/", "/bank_ledger/", "/payments/"};
const QDate kBankFirstDay(2025, 5, 1);

// The i-th transaction of the account: a Tesco shop, a payment of a wine cellar's invoice
// by its number or by its amount, or a card payment no rule knows.
BankTransaction bankHistoryLine(int i)
{
    BankTransaction line;
    line.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.date = QDateTime(kBankFirstDay.addDays(i / 2), QTime(0, 0));
    switch (i % 4) {
    case 0:
        line.description = QStringLiteral("TESCO STORES %1").arg(i);
        line.amount = -(20.0 + i);
        break;
    case 1:
        line.description = QStringLiteral("FASTER PAYMENT WINE CELLARS WC-%1").arg(53000 + i);
        line.amount = -100;
        break;
    case 2:
        line.description = QStringLiteral("FASTER PAYMENT WINE CELLARS %1").arg(i);
        line.amount = -100;
        break;
    default:
        line.description = QStringLiteral("CARD PAYMENT CAFE %1").arg(i);
        line.amount = -(3.0 + i);
    }
    double balance = 5000;
    for (int k = 0; k <= i; ++k)
        balance += k % 4 == 0 ? -(20.0 + k) : k % 4 == 3 ? -(3.0 + k) : -100;
    line.balance = balance;
    return line;
}

struct BankStatementFile {
    BankStatement statement;
    QList<BankTransaction> lines;
};

// The statement of a window, as the import sheet makes it from the file: a new record
// whose id, and its lines' ids, come from the file's bytes.
BankStatementFile bankStatementFile(int window)
{
    BankStatementFile file;
    const int first = kBankStatementStarts[window];
    QByteArray bytes;
    for (int i = first; i < first + kBankStatementLines; ++i) {
        file.lines.append(bankHistoryLine(i));
        bytes += file.lines.last().description.toUtf8() + '\n';
    }
    file.statement = BankStatement::create(file.lines.last().balance, file.lines.last().date, BankFileFormat::csv,
        *file.lines.first().balance - file.lines.first().amount, file.lines.first().date, kBankStatementLines);
    file.statement.id = statementIdOfFile(bytes);
    giveStatementLineIds(file.statement.id, file.lines);
    return file;
}

struct BankModel {};

struct BankBook {
    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, std::shared_ptr<test::CommitFaultStore>> stores; // by device id, the live start's
    // Every start's, stopped or live: their kills' waits end as the devices go.
    std::vector<std::shared_ptr<test::CommitFaultStore>> everyStart;
    std::unique_ptr<test::ShopDevices> devices;
    // The lines booked by hand, once their write is seen in the store, with the category
    // given.
    QHash<QString, QString> byHand;

    BankBook()
    {
        test::ShopDevices::Options options;
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto store = std::make_shared<test::CommitFaultStore>(std::move(own), killed);
            stores[deviceId] = store;
            everyStart.push_back(store);
            return std::shared_ptr<platform::DocumentStore>(store);
        };
        options.endKills = [this] {
            for (const auto& store : everyStart)
                store->stop();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        Supplier supplier;
        supplier.id = QStringLiteral("wc");
        supplier.name = QStringLiteral("Wine Cellars");
        supplier.invoiceRefPatterns = {QStringLiteral("WC-\\d+")};
        put(QStringLiteral("suppliers/wc"), supplier.toMap());
        // Invoices quoted by number, and two of £100 that lines pay by amount alone.
        for (int i = 0; i < 16; ++i) {
            const bool quoted = i % 4 == 1;
            const QString number = quoted ? QStringLiteral("WC-%1").arg(53000 + i) : QStringLiteral("WC-%1").arg(70000 + i);
            if (!quoted && i > 1)
                continue;
            Invoice invoice = Invoice::create({.invoiceDate = QDateTime(kBankFirstDay, QTime(0, 0)), .supplierId = "wc",
                .supplierName = "Wine Cellars", .amount = 100, .invoiceNumber = number});
            invoice.id = number.toLower();
            put(QStringLiteral("invoices/") + invoice.id, invoice.toMap());
        }
        const QList<std::pair<QString, BankCategoryRule>> rules{
            {QStringLiteral("r-tesco"),
                BankCategoryRule::create(QStringLiteral("tesco"), {BankCategory::shopSupplies, std::nullopt}, std::nullopt)},
            {QStringLiteral("r-wine"), BankCategoryRule::create(QStringLiteral("wine cellars"),
                                           {BankCategory::supplierPayment, std::nullopt}, QStringLiteral("wc"))}};
        int second = 0;
        for (auto [id, rule] : rules) {
            rule.id = id;
            rule.createdAt = devices->now().addSecs(++second);
            put(QStringLiteral("bank_category_rules/") + id, rule.toMap());
        }
    }
    void put(const QString& relative, const QVariantMap& data)
    {
        await(devices->documents().set(devices->collection(relative), data));
    }
    QList<platform::DocumentSnapshot> docs(const QString& relative)
    {
        return await(devices->documents().get(platform::Query(devices->collection(relative)))).documents;
    }
    test::CommitFaultStore& store(int i) { return *stores.at(QStringLiteral("till-%1").arg(i + 1)); }
    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Gives whether it ended without a failure.
    bool run(int i, test::DeviceWork work)
    {
        const test::DeviceWorkOutcome outcome
            = test::runOnDevice(*devices, i, std::move(work), killed, 30000, [&] { store(i).disarm(); });
        RC_ASSERT(outcome.settled);
        if (!outcome.failure.isEmpty())
            RC_LOG() << "device " << i << ": " << outcome.failure.toStdString() << "\n";
        return !outcome.killed && outcome.failure.isEmpty();
    }
    static QCoro::Task<> importOn(state::ProviderContainer& on, BankStatementFile file)
    {
        co_await on.notifier(bankStatementsProvider).importStatement(std::move(file.statement), std::move(file.lines));
    }
    static QCoro::Task<> reapplyOn(state::ProviderContainer& on)
    {
        co_await on.notifier(bankCategoryRulesProvider).ensureLoaded();
        co_await on.notifier(bankLedgerProvider).ensureLoaded();
        co_await on.notifier(bankLedgerProvider).reapplyRules();
    }
    static QCoro::Task<> rematchOn(state::ProviderContainer& on)
    {
        co_await on.notifier(bankLedgerProvider).ensureLoaded();
        co_await on.notifier(bankLedgerProvider).rematchInvoiceRefs();
    }
    static QCoro::Task<> bookOn(state::ProviderContainer& on, QString lineId)
    {
        BankLedgerNotifier& ledger = on.notifier(bankLedgerProvider);
        co_await ledger.reload();
        co_await ledger.updateCategory(std::move(lineId), BankCategory::entertaining);
    }
    void check()
    {
        // One statement record per file, however often and wherever it was imported.
        RC_ASSERT(docs(QStringLiteral("bank_statements")).size() <= qsizetype(std::size(kBankStatementStarts)));
        QSet<QString> transactions;
        for (const platform::DocumentSnapshot& line : docs(QStringLiteral("bank_ledger"))) {
            const QString key = line.data.value(BankLedgerEntry::kDescription).toString();
            RC_ASSERT(!transactions.contains(key));
            transactions.insert(key);
        }
        QSet<QString> backing;
        for (const platform::DocumentSnapshot& invoice : docs(QStringLiteral("invoices"))) {
            double paid = 0;
            for (const platform::DocumentSnapshot& payment : docs(QStringLiteral("invoices/") + invoice.id + "/payments")) {
                paid += payment.data.value(InvoicePayment::kAmount).toDouble();
                const QString line = payment.data.value(InvoicePayment::kBankTransactionId).toString();
                if (line.isEmpty())
                    continue;
                RC_ASSERT(!backing.contains(line));
                backing.insert(line);
            }
            RC_ASSERT(paid <= invoice.data.value(Invoice::kInvoiceAmount).toDouble() + 0.005);
        }
        checkHandBookingsKept();
    }
    void noteLanded()
    {
        for (const platform::DocumentSnapshot& line : docs(QStringLiteral("bank_ledger"))) {
            if (line.data.value(BankLedgerEntry::kCategoryId).toString() == "entertaining")
                byHand.insert(line.id, QStringLiteral("entertaining"));
        }
    }
    void checkHandBookingsKept()
    {
        QHash<QString, QString> stored;
        for (const platform::DocumentSnapshot& line : docs(QStringLiteral("bank_ledger")))
            stored.insert(line.id, line.data.value(BankLedgerEntry::kCategoryId).toString());
        for (auto it = byHand.cbegin(); it != byHand.cend(); ++it)
            RC_ASSERT(stored.value(it.key()) == it.value());
    }
};

using BankCommand = rc::state::Command<BankModel, BankBook>;

int bankPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct ImportStatement : BankCommand {
    int device = bankPick(0, kBankDevices);
    int window = bankPick(0, 3);
    CommitFault fault = CommitFault(bankPick(0, 5));
    const char* write = kBankWrites[bankPick(0, 3)];
    void run(const BankModel&, BankBook& world) const override
    {
        world.store(device).arm(QString::fromLatin1(write), fault);
        const BankStatementFile file = bankStatementFile(window);
        world.run(device, [file](state::ProviderContainer& on) { return BankBook::importOn(on, file); });
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Import(device " << device << ", window " << window << ", " << test::kCommitFaultNames[int(fault)] << " at "
           << write << ")";
    }
};

struct ReapplyRules : BankCommand {
    int device = bankPick(0, kBankDevices);
    CommitFault fault = CommitFault(bankPick(0, 5));
    const char* write = kBankWrites[bankPick(1, 3)];
    void run(const BankModel&, BankBook& world) const override
    {
        world.store(device).arm(QString::fromLatin1(write), fault);
        world.run(device, &BankBook::reapplyOn);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "ReapplyRules(device " << device << ", " << test::kCommitFaultNames[int(fault)] << " at " << write << ")";
    }
};

struct Rematch : BankCommand {
    int device = bankPick(0, kBankDevices);
    CommitFault fault = CommitFault(bankPick(0, 5));
    const char* write = kBankWrites[bankPick(1, 3)];
    void run(const BankModel&, BankBook& world) const override
    {
        world.store(device).arm(QString::fromLatin1(write), fault);
        world.run(device, &BankBook::rematchOn);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Rematch(device " << device << ", " << test::kCommitFaultNames[int(fault)] << " at " << write << ")";
    }
};

struct BookByHand : BankCommand {
    int device = bankPick(0, kBankDevices);
    int pick = bankPick(0, 24);
    CommitFault fault = CommitFault(bankPick(0, 5));
    void run(const BankModel&, BankBook& world) const override
    {
        const QList<platform::DocumentSnapshot> lines = world.docs(QStringLiteral("bank_ledger"));
        if (lines.isEmpty())
            return;
        const QString lineId = lines[pick % lines.size()].id;
        world.store(device).arm(QStringLiteral("/bank_ledger/"), fault);
        world.run(device, [lineId](state::ProviderContainer& on) { return BankBook::bookOn(on, lineId); });
        world.noteLanded();
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "BookByHand(device " << device << ", line " << pick << ", " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

TEST(BankImportStateMachine, TwoDevicesKeepOneLinePerTransactionPayNoLineTwiceAndKeepHandCategories)
{
    test::checkStateMachine(
        [] {
            BankBook world;
            rc::state::check(BankModel{}, world,
                rc::state::gen::execOneOfWithArgs<ImportStatement, ImportStatement, ReapplyRules, Rematch, BookByHand>());
            // Without faults, finishing each device's open imports leaves none open and
            // every stored statement's lines in the ledger.
            for (int i = 0; i < kBankDevices; ++i) {
                RC_ASSERT(world.run(i, [](state::ProviderContainer& on) {
                    return on.notifier(bankStatementsProvider).backfillLedger();
                }));
                RC_ASSERT(BankStatementImport(world.devices->device(i)).unfinished().isEmpty());
            }
            QSet<QString> stored;
            for (const platform::DocumentSnapshot& statement : world.docs(QStringLiteral("bank_statements"))) {
                for (const platform::DocumentSnapshot& line :
                    world.docs(QStringLiteral("bank_statements/") + statement.id + "/transactions"))
                    stored.insert(line.data.value(BankTransaction::kDescription).toString());
            }
            QSet<QString> ledger;
            for (const platform::DocumentSnapshot& line : world.docs(QStringLiteral("bank_ledger")))
                ledger.insert(line.data.value(BankLedgerEntry::kDescription).toString());
            RC_ASSERT(ledger == stored);
            world.check();
        },
        test::StateMachineRuns{20, 8});
}

} // namespace
