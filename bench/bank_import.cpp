// The bank book of a shop with years of statements, on the embedded store: a ledger of
// 50,000 lines from 60 statements, 500 rules, 3,000 invoices of 200 suppliers, each with
// an invoice reference pattern.
// (a) The statement checks and the running balances worked out again after one line's
// category changed, beside one prefix-sum pass over the lines' amounts (goal: at most 3×);
// the change laid over the held lines is reported beside them.
// (b) The rules' matching of a reapply over 10,000 uncategorised lines beside a plain scan
// of the same lines with the same patterns prepared once (goal: at most 2×); the whole
// reapply, with its writes and its passes, is reported once.
// (c) A journaled import of a statement of 5,000 new lines beside upserting 5,000 lines
// alone (goal: at most 2×), with two of its steps timed alone: the statement's lines
// stored and the ledger read again (after the 5,000 lines upserted alone); and the whole
// ledger read, as a build reads it.
// (d) One line categorised by hand: the ledger documents it reads (goal: no whole-ledger
// read).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_documents.h"
#include "bench_figures.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/invoice.h"
#include "models/suppliers/supplier.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/local_time_zone.h"
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_figures.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "utils/payables/bank_rule_groups.h"
#include "utils/payables/ledger_timeline.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kLines = 50'000;
constexpr int kStatements = 60;
// Also the number of payees, as payee() wraps at it, so each payee has 100 of the 50,000 lines.
constexpr int kRules = 500;
constexpr int kInvoices = 3'000;
constexpr int kSuppliers = 200;
constexpr int kOpenLines = 10'000;
constexpr int kImported = 5'000;
constexpr int kRounds = 7;
// Fewer rounds for the import, as each one adds thousands of documents to the store.
constexpr int kStoreRounds = 3;
constexpr int kWaitMs = 600'000;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kFirstDay(QDate(2019, 1, 1), QTime(12, 0));

QString path(const QString& rest) { return QStringLiteral("stores/") + kStoreId + u'/' + rest; }

// The embedded store, counting the ledger documents each read gives.
class LedgerReadCountingStore : public platform::DocumentStore {
public:
    explicit LedgerReadCountingStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}

    // A running total since the store was made, loads at the start included, so a caller takes the
    // difference of two readings. What listeners are given is not in it.
    qint64 ledgerDocumentsRead() const { return read_; }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override
    {
        // Counts one for each request, whether or not the document turns out to exist.
        if (path.contains(kLedger))
            ++read_;
        return own_->get(std::move(path));
    }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override
    {
        return counted(query.collection().contains(kLedger), own_->get(std::move(query)));
    }
    QCoro::Task<std::optional<platform::QueryChanges>> changesSince(
        platform::Query query, QString readTime, QStringList ids) override
    {
        // Worked out before the query is moved into the call below, after which its collection
        // could no longer be relied on.
        const bool ledger = query.collection().contains(kLedger);
        return countedChanges(ledger, own_->changesSince(std::move(query), std::move(readTime), std::move(ids)));
    }
    QCoro::Task<> commit(platform::WriteBatch batch) override { return own_->commit(std::move(batch)); }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    // The leading slash ties the match to the start of a path segment. There is no trailing one,
    // so that it is found in a collection's path, which ends with the name, as well as in a
    // document's.
    inline static const QString kLedger = u'/' + FirestoreBankRepository::kLedger;

    // Awaits the read and then adds the number of documents it gave. The parameters are taken by
    // value, so they live in the coroutine until the read is done; a read that throws adds
    // nothing.
    QCoro::Task<platform::QuerySnapshot> counted(bool ledger, QCoro::Task<platform::QuerySnapshot> reading)
    {
        platform::QuerySnapshot snapshot = co_await std::move(reading);
        if (ledger)
            read_ += snapshot.documents.size();
        co_return snapshot;
    }

    QCoro::Task<std::optional<platform::QueryChanges>> countedChanges(
        bool ledger, QCoro::Task<std::optional<platform::QueryChanges>> reading)
    {
        std::optional<platform::QueryChanges> changes = co_await std::move(reading);
        // No value means there were no changes to count, so only an answer that holds documents
        // adds to the total.
        if (ledger && changes)
            read_ += changes->documents.size();
        co_return changes;
    }

    std::shared_ptr<platform::DocumentStore> own_;
    std::atomic<qint64> read_ = 0;
};

QString supplierId(int i) { return QStringLiteral("s%1").arg(i % kSuppliers, 3, 10, QLatin1Char('0')); }
// Wraps the supplier as supplierId() does, so an invoice's number always carries its own supplier:
// invoice 205 belongs to "s005" and is numbered "S005-10205". The part after the dash does not
// wrap, which keeps the numbers distinct.
QString invoiceNumber(int i) { return QStringLiteral("S%1-%2").arg(i % kSuppliers, 3, 10, QLatin1Char('0')).arg(10'000 + i); }
// Nothing follows the number, so "payee 1" is also found inside "payee 123". Several rules can
// match one line, and the order of the rules decides which is first.
QString payee(int i) { return QStringLiteral("payee %1").arg(i % kRules); }

// A line of a statement: the day runs on through the years, a payee of the rules in every
// description, every tenth line quoting an invoice's number.
BankTransaction statementLine(int i, const QString& prefix)
{
    BankTransaction line;
    line.date = kFirstDay.addDays(i / 25);
    const QString quoted = i % 10 == 0 ? u' ' + invoiceNumber(i / 10) : QString();
    line.description = QStringLiteral("%1 CARD PAYMENT %2 %3%4").arg(prefix, payee(i).toUpper()).arg(i).arg(quoted);
    line.amount = i % 5 == 3 ? 400.0 + i % 300 : -(10.0 + i % 90) - (i % 100) / 100.0;
    // The prefix keeps the ids of separate sets of lines apart even where their numbers are the
    // same: "t50000", "R0t50000" and "UR0t50000" are three lines.
    line.id = QStringLiteral("%1t%2").arg(prefix).arg(i);
    return line;
}

BankCategoryRule rule(int i)
{
    // 100 of the 500 rules name a supplier, which wraps at 200, so rule 205 pays "s005".
    const bool paysSupplier = i % 5 == 0;
    BankCategoryRule made = BankCategoryRule::create(payee(i),
        {paysSupplier ? BankCategory::supplierPayment : BankCategory::shopSupplies, std::nullopt},
        paysSupplier ? std::optional(supplierId(i)) : std::nullopt);
    made.id = QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
    made.createdAt = kFirstDay.addSecs(i);
    return made;
}

// The ledger and the rules as they were first written. The matching in (b) runs on this copy, so
// it has the same 10,000 open lines in every round, whatever has been changed on the device.
struct Shop {
    QList<BankLedgerEntry> ledger;
    QList<BankCategoryRule> rules;
};

// The documents of the shop: the ledger's lines (the last 10,000 open to the rules, the
// rest booked), its statements, the rules, the suppliers and their invoices.
Shop writeShop(platform::DocumentStore& store)
{
    Shop shop;
    QList<std::pair<QString, QVariantMap>> documents;
    const int perStatement = kLines / kStatements;
    for (int s = 0; s < kStatements; ++s) {
        const int first = s * perStatement;
        const int last = s == kStatements - 1 ? kLines - 1 : first + perStatement - 1;
        BankStatement statement = BankStatement::create(std::nullopt, statementLine(last, {}).date, BankFileFormat::csv,
            std::nullopt, statementLine(first, {}).date, last - first + 1);
        // Set before the lines are made, since both the document's path and each line's link to
        // its statement are taken from it.
        statement.id = QStringLiteral("st%1").arg(s, 2, 10, QLatin1Char('0'));
        documents.append({path(FirestoreBankRepository::kStatements + u'/' + statement.id), statement.toMap()});
        for (int i = first; i <= last; ++i) {
            const BankTransaction line = statementLine(i, {});
            const bool open = i >= kLines - kOpenLines;
            BankLedgerEntry entry = BankLedgerEntry::fromTransaction(
                line, statement.id, open ? CategorySelection{} : CategorySelection{BankCategory::shopSupplies, std::nullopt});
            shop.ledger.append(entry);
            documents.append({path(FirestoreBankRepository::kLedger + u'/' + entry.id), entry.toMap()});
        }
    }
    for (int i = 0; i < kRules; ++i) {
        shop.rules.append(rule(i));
        documents.append({path(QStringLiteral("bank_category_rules/") + shop.rules.last().id), shop.rules.last().toMap()});
    }
    for (int i = 0; i < kSuppliers; ++i) {
        Supplier supplier;
        supplier.id = supplierId(i);
        supplier.name = QStringLiteral("Supplier %1").arg(i);
        // Fits the numbers invoiceNumber() makes for this supplier: "S005-\d+" matches
        // "S005-10205".
        supplier.invoiceRefPatterns = {QStringLiteral("S%1-\\d+").arg(i, 3, 10, QLatin1Char('0'))};
        documents.append({path(QStringLiteral("suppliers/") + supplier.id), supplier.toMap()});
    }
    for (int i = 0; i < kInvoices; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = kFirstDay.addDays(i / 2), .supplierId = supplierId(i),
            .supplierName = QStringLiteral("Supplier %1").arg(i % kSuppliers), .amount = 100.0 + i % 400,
            .invoiceNumber = invoiceNumber(i)});
        invoice.id = QStringLiteral("inv%1").arg(i, 4, 10, QLatin1Char('0'));
        documents.append({path(QStringLiteral("invoices/") + invoice.id), invoice.toMap()});
    }
    // Everything is gathered first and written in one call: 60 statements, 50,000 lines, 500
    // rules, 200 suppliers and 3,000 invoices, 53,760 documents in all.
    bench::writeAll(store, documents);
    return shop;
}

// (a)
void figures(state::ProviderContainer& device)
{
    BankLedgerNotifier& ledger = device.notifier(bankLedgerProvider);
    std::vector<double> patched, worked, summed;
    for (int round = 0; round < kRounds; ++round) {
        // Steps through the ledger, positions 0, 997 and on to 5,982, so each round changes
        // another line. The id is copied because the change replaces what the list holds.
        const QString lineId = device.read(bankLedgerProvider)[round * 997].id;
        // Neither category is the one writeShop() books with, so the change is a real one for a
        // booked line and for an open line alike.
        const CategorySelection selection{round % 2 == 0 ? BankCategory::utilities : BankCategory::rent, std::nullopt};
        // Timed apart from the figures that follow, so the cost of laying the change over the
        // lines stays out of their ratio.
        patched.push_back(bench::timedMs([&] { ledger.applyRuleCategory({lineId}, selection); }));
        // The reads come straight after the change and within the timing, so that the figures it
        // has outdated are worked out here. The balance asked for is the last line's, which needs
        // a ledger that is not empty.
        worked.push_back(bench::timedMs([&] {
            bench::keep(device.read(statementChecksProvider).size());
            const BalancedLedger balanced = device.read(bankLedgerWithBalanceProvider);
            bench::keep(balanced.balance(balanced.size() - 1));
            bench::keep(device.read(actionableStatementChecksProvider).size());
            bench::keep(device.read(latestLedgerBalanceProvider));
        }));
        const QList<BankLedgerEntry>& lines = device.read(bankLedgerProvider);
        // Taken after the change, together with the lines: its positions are indexes into that
        // same list. It is fetched outside the timing, so the floor pays for the sums and not for
        // the ordering.
        const std::shared_ptr<const LedgerTimeline> timeline = ledger.timeline();
        summed.push_back(bench::timedMs([&] {
            // One longer than the ledger, as sums[0] is the zero before any line and sums[i + 1]
            // the total through line i of the timeline.
            std::vector<qint64> sums(size_t(lines.size()) + 1);
            for (qsizetype i = 0; i < timeline->size(); ++i)
                sums[size_t(i) + 1] = sums[size_t(i)] + qRound64(lines[timeline->position(i)].amount * 100);
            bench::keep(sums.back());
        }));
    }
    bench::reportRatio("checks and balances after one change", worked, summed, 3.0);
    std::printf("%-44s %9.2f ms\n", "the change laid over the held lines", bench::percentile(patched, 0.5));
}

// (b)
void reapplying(state::ProviderContainer& device, const Shop& shop)
{
    std::vector<double> grouped, scanned;
    for (int round = 0; round < kRounds; ++round) {
        grouped.push_back(bench::timedMs([&] { bench::keep(groupByFirstRule(shop.ledger, shop.rules).size()); }));
        scanned.push_back(bench::timedMs([&] {
            // The patterns are lowered once in each round and within the timing, so the scan pays
            // for its own preparing.
            QStringList patterns;
            for (const BankCategoryRule& made : shop.rules)
                patterns.append(made.pattern.toLower());
            int matched = 0;
            for (const BankLedgerEntry& line : shop.ledger) {
                // Passes over the 40,000 booked lines, so only the open ones meet the patterns.
                if (!isOpenToRules(line))
                    continue;
                const QString lowered = line.description.toLower();
                for (const QString& pattern : std::as_const(patterns)) {
                    if (lowered.contains(pattern)) {
                        ++matched;
                        // Stops at the first rule that matches. A line of payee 499 stops at the
                        // fifth pattern, as "payee 4" is found within "payee 499".
                        break;
                    }
                }
            }
            bench::keep(matched);
        }));
    }
    bench::reportRatio("matching 10,000 open lines to 500 rules", grouped, scanned, 2.0);
    int booked = 0;
    // Works on the device's own ledger and stores what it books, so it is run once: lines it has
    // booked would no longer be open to a second run.
    const double whole = bench::timedMs([&] { booked = test::await(device.notifier(bankLedgerProvider).reapplyRules(), kWaitMs); });
    std::printf("%-44s %9.2f ms (%d lines booked)\n", "reapplyRules, writes and passes", whole, booked);
}

// (c)
void importing(state::ProviderContainer& device)
{
    const std::shared_ptr<FirestoreBankRepository> bank = device.read(bankRepositoryProvider);
    std::vector<double> imported, upserted, stored, reread, whole;
    for (int round = 0; round < kStoreRounds; ++round) {
        QList<BankTransaction> lines;
        QList<BankLedgerEntry> alone;
        const QString prefix = QStringLiteral("R%1").arg(round);
        for (int i = 0; i < kImported; ++i) {
            // Numbers go on from the end of the ledger, 50,000 to 54,999 in the first round and
            // 55,000 onwards in the second, so the dates run on too and no line comes twice.
            lines.append(statementLine(kLines + round * kImported + i, prefix));
            // The same lines under a further prefix. Their ids differ from the imported ones, so
            // the floor also writes new documents and does not overwrite those of the import.
            alone.append(BankLedgerEntry::fromTransaction(
                statementLine(kLines + round * kImported + i, u'U' + prefix), QStringLiteral("alone"), {}));
        }
        const BankStatement statement = BankStatement::create(
            std::nullopt, lines.last().date, BankFileFormat::csv, std::nullopt, lines.first().date, kImported);
        BankStatementsNotifier& statements = device.notifier(bankStatementsProvider);
        imported.push_back(bench::timedMs([&] { test::await(statements.importStatement(statement, lines), kWaitMs); }));
        upserted.push_back(bench::timedMs([&] { test::await(bank->upsertLedgerEntries(alone, {}), kWaitMs); }));
        // Two of the import's steps on their own: its statement's lines stored, and the
        // ledger read again; and the whole ledger read.
        BankStatement copy = statement;
        // An id of its own for each round, so the lines stored here are kept apart from those of
        // the import and of earlier rounds.
        copy.id = QStringLiteral("copy%1").arg(round);
        stored.push_back(bench::timedMs([&] { test::await(bank->createTransactions(copy.id, lines), kWaitMs); }));
        // The lines upserted alone went straight to the repository, so this is where the ledger's
        // notifier reads them. It also means that the next round's import starts from a ledger
        // just read.
        reread.push_back(bench::timedMs([&] { test::await(device.notifier(bankLedgerProvider).reload(), kWaitMs); }));
        // The ledger grows from round to round, so these readings are not of equal sizes; the
        // median of three tends to be that of the middle size.
        whole.push_back(bench::timedMs([&] { bench::keep(test::await(bank->getLedger(), kWaitMs).records.size()); }));
    }
    bench::reportRatio("importing 5,000 lines", imported, upserted, 2.0);
    std::printf("%-44s %9.2f ms\n", "  its statement's lines stored alone", bench::percentile(stored, 0.5));
    std::printf("%-44s %9.2f ms\n", "  the ledger read again alone", bench::percentile(reread, 0.5));
    std::printf("%-44s %9.2f ms\n", "  the whole ledger read", bench::percentile(whole, 0.5));
}

// (d)
void categorisingOne(state::ProviderContainer& device, const LedgerReadCountingStore& counting)
{
    // Needs a ledger of more than 12,345 lines. figures() changes positions only up to 5,982, so
    // this line has not been touched by it.
    const QString lineId = device.read(bankLedgerProvider)[12'345].id;
    // Taken just before the change, so the reads of loading and of (a) are left out of the
    // difference.
    const qint64 before = counting.ledgerDocumentsRead();
    const double took
        = bench::timedMs([&] { test::await(device.notifier(bankLedgerProvider).updateCategory(lineId, BankCategory::rent), kWaitMs); });
    std::printf("%-44s %9lld documents, %.2f ms (goal: no whole-ledger read, %d lines)\n", "updateCategory reads of the ledger",
        qlonglong(counting.ledgerDocumentsRead() - before), took, kLines);
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(OperationJournal::kBox));
    // Held here as well as by the device, so that the reads the device makes can be counted from
    // outside it.
    const auto counting = std::make_shared<LedgerReadCountingStore>(
        std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite")));
    state::ProviderContainer device(bench::signedInDevice(home, boxes, kStoreId, counting));
    // Has to come before the loads below, which read what it has written. The returned copy is
    // what (b) matches on.
    const Shop shop = writeShop(*counting);
    test::await(device.notifier(bankStatementsProvider).ensureLoaded(), kWaitMs);
    test::await(device.notifier(bankCategoryRulesProvider).ensureLoaded(), kWaitMs);
    test::await(device.notifier(bankLedgerProvider).reload(), kWaitMs);
    std::printf("%lld ledger lines, %lld statements, %lld rules, %d invoices of %d suppliers on the embedded store\n",
        qlonglong(device.read(bankLedgerProvider).size()), qlonglong(device.read(bankStatementsProvider).size()),
        qlonglong(device.read(bankCategoryRulesProvider).size()), kInvoices, kSuppliers);
    // The order matters: these two run while the ledger still has the lines it was written with,
    // the reapply then books the open ones, and the import, which adds thousands more, comes last.
    figures(device);
    categorisingOne(device, *counting);
    reapplying(device, shop);
    importing(device);
    return 0;
}
