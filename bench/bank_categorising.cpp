// The categorising screens of a shop with years of bank lines: a ledger of 50,000 lines,
// 2,000 rules (a tenth of them regular expressions) and 200 custom categories, on the
// embedded store.
// (a) The categorising dialog's rule for a line that only the last rule matches, as the
// dialog finds it on opening, beside a plain pass of the rules' prepared matches over its
// description (goal: at most 2×); the preparing, once for each rule list, and the whole
// dialog built are reported beside it.
// (b) One keystroke in the rules sheet's search, beside a scan of the lowered patterns for
// the same text (goal: at most 3×).
// (c) VAT applied to 5,000 lines through the ledger (its commits counted; 10 expected),
// beside one batched update of them written straight through the repository (goal: at
// most 1.5×).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_figures.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/local_time_zone.h"
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "screens/finance/bank/categorising_dialog.h"
#include "screens/finance/bank/category_rules_sheet.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kLines = 50'000;
constexpr int kRules = 2'000;
constexpr int kCustom = 200;
constexpr int kVatLines = 5'000;
constexpr int kRounds = 5;
constexpr int kWaitMs = 600'000;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kFirstDay(QDate(2019, 1, 1), QTime(12, 0));

QString path(const QString& rest) { return QStringLiteral("stores/") + kStoreId + u'/' + rest; }

// The embedded store, counting the commits that write ledger lines.
class CommitCountingStore : public platform::DocumentStore {
public:
    explicit CommitCountingStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}

    // A running total since the store was made, the commits of writeShop() included, so a caller
    // takes the difference of two readings.
    int ledgerCommits() const { return commits_; }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<std::optional<platform::QueryChanges>> changesSince(
        platform::Query query, QString readTime, QStringList ids) override
    {
        return own_->changesSince(std::move(query), std::move(readTime), std::move(ids));
    }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        // The batch is judged by its first write alone, and before it is moved into the wrapped
        // store below. The empty check comes first because first() needs an element.
        if (!batch.isEmpty() && batch.writes().first().path.contains(QStringLiteral("/bank_ledger/")))
            ++commits_;
        return own_->commit(std::move(batch));
    }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    std::shared_ptr<platform::DocumentStore> own_;
    std::atomic<int> commits_ = 0;
};

// The number stands between two fixed words, so "payee 1 ltd" is not found inside "payee 1999 ltd"
// and a line answers to one payee only.
QString payee(int i) { return QStringLiteral("payee %1 ltd").arg(i % kRules); }

// Depends on nothing but i, so the benchmarks can make a stored line or its id again without
// reading the store.
BankLedgerEntry ledgerLine(int i)
{
    BankLedgerEntry line;
    line.id = QStringLiteral("l%1").arg(i, 6, 10, QLatin1Char('0'));
    // 25 lines a day, so the 50,000 lines run over 2,000 days.
    line.date = kFirstDay.addDays(i / 25);
    line.description = QStringLiteral("CARD PAYMENT %1 %2").arg(payee(i).toUpper()).arg(i);
    line.amount = -(10.0 + i % 90) - (i % 100) / 100.0;
    line.sourceStatementId = QStringLiteral("st1");
    line.categoryId = BankCategory::utilities;
    line.importedAt = kFirstDay;
    return line;
}

// Rule i matches the lines of payee i; every tenth is a regular expression.
BankCategoryRule ruleOf(int i)
{
    // 200 of the 2,000 rules. The last one, 1999, is of the contains kind.
    const bool regex = i % 10 == 0;
    BankCategoryRule rule = BankCategoryRule::create(regex ? QStringLiteral("^CARD PAYMENT PAYEE %1 LTD\\b").arg(i) : payee(i),
        {BankCategory::postage}, std::nullopt, regex ? RuleMatchType::regex : RuleMatchType::contains);
    rule.id = QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0'));
    // A second apart, so no two rules share a creation time and the times run in the same order as
    // the padded ids.
    rule.createdAt = kFirstDay.addSecs(i);
    return rule;
}

// Fills one batch at a time through add(), which commits it when full. Each commit is awaited
// before the next batch is begun, so everything is stored when this returns.
void writeShop(platform::DocumentStore& store)
{
    platform::WriteBatch batch;
    const auto flush = [&] {
        if (!batch.isEmpty())
            test::await(store.commit(std::move(batch)), kWaitMs);
        // The old batch was moved into the commit, so a fresh one takes its place before anything
        // more is added.
        batch = platform::WriteBatch();
    };
    const auto add = [&](const QString& where, const QVariantMap& data) {
        batch.set(path(where), data);
        // Writes are added one at a time, so the size meets the limit exactly and never passes it.
        if (batch.size() == platform::WriteBatch::kMaxWrites)
            flush();
    };
    for (int i = 0; i < kLines; ++i) {
        const BankLedgerEntry line = ledgerLine(i);
        add(QStringLiteral("bank_ledger/") + line.id, line.toMap());
    }
    for (int i = 0; i < kRules; ++i) {
        const BankCategoryRule rule = ruleOf(i);
        add(QStringLiteral("bank_category_rules/") + rule.id, rule.toMap());
    }
    for (int i = 0; i < kCustom; ++i) {
        const BankCustomCategory category{QStringLiteral("c%1").arg(i), QStringLiteral("Custom %1").arg(i),
            CustomCategoryGroup(i % 3), std::nullopt};
        add(QStringLiteral("bank_custom_categories/") + category.id, category.toMap());
    }
    // Commits the last batch, which is usually only partly full; without this its documents would
    // never reach the store.
    flush();
}

// Compares the medians of both lists. A floor too short to measure prints a ratio of 0.00 instead
// of dividing by zero.
void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double w = bench::percentile(work, 0.5);
    const double f = bench::percentile(floor, 0.5);
    std::printf("%s: %.3f ms beside %.3f ms, %.2f× (goal at most %.1f×)\n", what, w, f, f > 0 ? w / f : 0.0, goal);
}

void openingTheDialog(state::ProviderContainer& device)
{
    // Only the last rule matches this line.
    const BankLedgerEntry line = ledgerLine(kRules - 1);
    const QList<BankCategoryRule> rules = device.read(bankCategoryRulesProvider);
    // The floor's own matcher, built outside the timings so that the floor is the matching pass
    // alone.
    const BankRuleMatcher prepared(rules);
    const BankCategoryRulesNotifier& holder = device.notifier(bankCategoryRulesProvider);
    // The first call on the holder is timed apart and reported as the preparing. It has to come
    // before the rounds, or the first of them would carry that cost.
    const double preparing = bench::timedMs([&] { bench::keep(holder.firstMatching(line.description)); });
    std::vector<double> work;
    std::vector<double> floor;
    std::vector<double> whole;
    for (int round = 0; round < kRounds; ++round) {
        work.push_back(bench::timedMs([&] { bench::keep(holder.firstMatching(line.description)); }));
        floor.push_back(bench::timedMs([&] { bench::keep(prepared.firstMatch(line.description)); }));
        // Covers the dialog's making, its answer and its deletion, so no dialog is left over to
        // weigh on the next round.
        whole.push_back(bench::timedMs([&] {
            auto* dialog = new payables::CategorisingDialog(device, line);
            bench::keep(dialog->matchedRule());
            delete dialog;
        }));
    }
    report("(a) the categorising dialog's rule found", work, floor, 2);
    std::printf("    the rules prepared once for the list: %.3f ms; the whole dialog built: %.3f ms\n", preparing,
        bench::percentile(whole, 0.5));
}

void typingInTheRulesSheet(state::ProviderContainer& device)
{
    payables::CategoryRulesSheet sheet(device);
    sheet.show();
    const QList<BankCategoryRule> rules = device.read(bankCategoryRulesProvider);
    std::vector<double> work;
    std::vector<double> floor;
    const QStringList typed{QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pay"), QStringLiteral("paye"),
        QStringLiteral("payee")};
    for (int round = 0; round < kRounds; ++round) {
        // The round's number makes the texts "p0", "pa1", "pay2" and so on. Each differs from the
        // one before, so setText() is a real change in each round; a line edit given the text it
        // already holds signals nothing.
        const QString text = typed[round % typed.size()] + QString::number(round);
        work.push_back(bench::timedMs([&] {
            sheet.searchField()->setText(text);
            // Inside the timing, so that work the change has posted to the event loop is counted
            // in the keystroke.
            QCoreApplication::processEvents();
        }));
        floor.push_back(bench::timedMs([&] {
            const QString wanted = text.toLower();
            int found = 0;
            for (const BankCategoryRule& rule : rules)
                found += rule.pattern.toLower().contains(wanted) ? 1 : 0;
            bench::keep(found);
        }));
    }
    report("(b) one keystroke in the rules sheet", work, floor, 3);
}

// Each round applies the same amounts twice, first through the ledger's notifier and then straight
// through the repository, so both write the same lines and values.
void applyingVat(state::ProviderContainer& device, const CommitCountingStore& counting)
{
    const std::shared_ptr<FirestoreBankRepository> repository = device.read(bankRepositoryProvider);
    std::vector<double> work;
    std::vector<double> floor;
    int commits = 0;
    for (int round = 0; round < kRounds; ++round) {
        QMap<QString, double> vatOf;
        for (int i = 0; i < kVatLines; ++i)
            vatOf.insert(ledgerLine(i).id, 1.0 + (round + i) % 50 / 10.0);
        const int before = counting.ledgerCommits();
        work.push_back(bench::timedMs([&] { test::await(device.notifier(bankLedgerProvider).bulkUpdateVat(vatOf), kWaitMs); }));
        // Read before the floor runs, as the floor's own ledger commits would otherwise be counted
        // in. The last round's count is the one printed.
        commits = counting.ledgerCommits() - before;
        floor.push_back(bench::timedMs([&] { test::await(repository->batchUpdateLedgerVat(vatOf), kWaitMs); }));
    }
    report("(c) VAT applied to 5,000 lines", work, floor, 1.5);
    std::printf("    its commits: %d\n", commits);
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    // Must be set before the QApplication is made, which picks its platform plugin then; the
    // widgets then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the boxes and the store, so it is destroyed after them and the directory is
    // removed only once they are gone.
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(OperationJournal::kBox));
    // Held here as well as by the device, so that the commits made through the device can be read
    // from outside it.
    const auto counting =
        std::make_shared<CommitCountingStore>(std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite")));
    state::ProviderContainer device(bench::signedInDevice(home, boxes, kStoreId, counting));
    // The documents have to be in the store before the loads below, which are awaited so that the
    // benchmarks find the lists already held.
    writeShop(*counting);
    test::await(device.notifier(bankCategoryRulesProvider).ensureLoaded(), kWaitMs);
    test::await(device.notifier(bankCustomCategoriesProvider).ensureLoaded(), kWaitMs);
    test::await(device.notifier(bankLedgerProvider).reload(), kWaitMs);
    std::printf("%lld ledger lines, %lld rules, %lld custom categories on the embedded store\n",
        qlonglong(device.read(bankLedgerProvider).size()), qlonglong(device.read(bankCategoryRulesProvider).size()),
        qlonglong(device.read(bankCustomCategoriesProvider).size()));
    // The VAT comes last because it rewrites ledger lines, while the other two only look rules up.
    openingTheDialog(device);
    typingInTheRulesSheet(device);
    applyingVat(device, counting.operator*());
    return 0;
}
