/*
 * Derives the balances and checks drawn from the held bank statements and the ledger's timeline,
 * as a chain of providers that read one another. Each statement is first checked against the
 * ledger lines of its days; those checks feed both the balance anchor and the choice of superseded
 * statements. The anchor then fixes the running balances, from which the latest balance and the
 * reconciliation follow. The timeline sums in whole pence while statements state pounds, so each
 * step that mixes the two converts. Apart from these, one live stream per statement delivers its
 * own lines.
 */
#include "providers/payables/bank_statement_figures.h"

#include "providers/payables/bank_providers.h"
#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

namespace {

std::shared_ptr<const LedgerTimeline> timelineOf(state::Ref& ref)
{
    // The value is dropped on purpose: the watch ties the calling provider to the ledger's state,
    // while the timeline comes from the notifier. Without it a figure would keep the timeline of
    // an earlier load.
    ref.watch(bankLedgerProvider);
    return ref.readNotifier(bankLedgerProvider).timeline();
}

} // namespace

std::optional<double> earliestOpeningBalance(const QList<BankStatement>& statements)
{
    const BankStatement* earliest = nullptr;
    for (const BankStatement& statement : statements) {
        // On a shared start date the later import wins; when the import dates are equal too, the
        // one nearer the front of the list stays.
        if (!earliest || statement.startDate < earliest->startDate
            || (statement.startDate == earliest->startDate && statement.importDate > earliest->importDate))
            earliest = &statement;
    }
    // A chosen statement without an opening balance gives none; the search does not fall back to
    // the next earliest.
    return earliest ? earliest->openingBalance : std::nullopt;
}

const state::Provider<QList<StatementCheck>> statementChecksProvider(QStringLiteral("statementChecksProvider"), [](state::Ref& ref) {
    const QList<BankStatement> statements = ref.watch(bankStatementsProvider);
    const std::shared_ptr<const LedgerTimeline> timeline = timelineOf(ref);
    QList<StatementCheck> checks;
    checks.reserve(statements.size());
    for (const BankStatement& statement : statements) {
        const qint64 sum = timeline->sumOnDays(statement.startDate.date(), statement.endDate.date());
        // The sum is in pence. An opening of 100.00 and lines summing to 2550 give 125.50
        // expected; against a stated closing of 120.00 the delta is 5.50, positive because the
        // ledger exceeds the statement.
        const double expected = statement.openingBalance.value_or(0) + double(sum) / 100.0;
        const double delta = expected - statement.closingBalance.value_or(0);
        checks.append({withinStatementTolerance(delta), delta, expected, statement});
    }
    return checks;
});

const state::Provider<std::optional<BalanceAnchor>> bankBalanceAnchorProvider(
    QStringLiteral("bankBalanceAnchorProvider"), [](state::Ref& ref) {
        QList<StatementTotals> totals;
        for (const StatementCheck& check : ref.watch(statementChecksProvider)) {
            const BankStatement& statement = check.statement;
            // Taking the opening off the expected closing gives back the ledger's movement over
            // the statement in pounds (125.50 less 100.00 is 25.50). The same default of 0 as in
            // the check must be used here, or a statement without an opening would give a wrong
            // movement.
            totals.append({statement.closingBalance, statement.endDate, statement.openingBalance,
                check.expectedClosing - statement.openingBalance.value_or(0), statement.importDate});
        }
        return anchorBalance(totals);
    });

const state::Provider<std::optional<double>> bankStatedBalanceProvider(
    QStringLiteral("bankStatedBalanceProvider"), [](state::Ref& ref) -> std::optional<double> {
        const std::optional<BalanceAnchor> anchor = ref.watch(bankBalanceAnchorProvider);
        return anchor ? std::optional(anchor->balance) : std::nullopt;
    });

const state::Provider<BalancedLedger> bankLedgerWithBalanceProvider(
    QStringLiteral("bankLedgerWithBalanceProvider"), [](state::Ref& ref) {
        BalancedLedger balanced;
        balanced.timeline = timelineOf(ref);
        if (const std::optional<BalanceAnchor> anchor = ref.watch(bankBalanceAnchorProvider)) {
            const qsizetype through = balanced.timeline->countThrough(anchor->endDate.date());
            // The base is what stood before the first line, so that base plus the lines through
            // the anchor's day equals the stated balance. With 500.00 stated and those lines
            // summing to 12000 pence, it is 50000 - 12000 = 38000.
            balanced.basePence = pence::add(pence::fromPounds(anchor->balance), -balanced.timeline->sumOfFirst(through));
        } else {
            balanced.basePence = pence::fromPounds(earliestOpeningBalance(ref.watch(bankStatementsProvider)).value_or(0));
        }
        return balanced;
    });

const state::Provider<std::optional<double>> latestLedgerBalanceProvider(
    QStringLiteral("latestLedgerBalanceProvider"), [](state::Ref& ref) -> std::optional<double> {
        const BalancedLedger balanced = ref.watch(bankLedgerWithBalanceProvider);
        // An empty ledger has no last line, and the index below would be -1.
        if (balanced.isEmpty())
            return ref.watch(bankStatedBalanceProvider);
        return balanced.balance(balanced.size() - 1);
    });

const state::Provider<BankReconciliation> bankReconciliationProvider(
    QStringLiteral("bankReconciliationProvider"), [](state::Ref& ref) {
        return bankReconciliation(ref.watch(bankStatementsProvider), ref.watch(bankLedgerWithBalanceProvider),
            ref.watch(latestLedgerBalanceProvider));
    });

const state::Provider<QMap<QString, QString>> supersededStatementsProvider(
    QStringLiteral("supersededStatementsProvider"), [](state::Ref& ref) {
        QList<StatementCoverage> coverage;
        for (const StatementCheck& check : ref.watch(statementChecksProvider))
            coverage.append({check.consistent, check.statement.endDate, check.statement.id, check.statement.startDate});
        return supersededStatements(coverage);
    });

const state::Provider<QList<StatementCheck>> actionableStatementChecksProvider(
    QStringLiteral("actionableStatementChecksProvider"), [](state::Ref& ref) {
        const QMap<QString, QString> superseded = ref.watch(supersededStatementsProvider);
        QList<StatementCheck> actionable;
        for (const StatementCheck& check : ref.watch(statementChecksProvider)) {
            // Superseded statements are looked up by id, so a failing check is dropped once a
            // fuller consistent statement covers it.
            if (!check.consistent && !superseded.contains(check.statement.id))
                actionable.append(check);
        }
        return actionable;
    });

const state::Provider<std::optional<BankLedgerDiscrepancy>> bankLedgerDiscrepancyProvider(
    QStringLiteral("bankLedgerDiscrepancyProvider"), [](state::Ref& ref) -> std::optional<BankLedgerDiscrepancy> {
        const std::optional<BalanceAnchor> anchor = ref.watch(bankBalanceAnchorProvider);
        const std::optional<double> opening = earliestOpeningBalance(ref.watch(bankStatementsProvider));
        // Unlike the running balances, this does not take a missing opening as 0, which would
        // report a difference that only reflects the absent figure.
        if (!anchor || !opening)
            return std::nullopt;
        const std::shared_ptr<const LedgerTimeline> timeline = timelineOf(ref);
        const qint64 throughAnchor = timeline->sumOfFirst(timeline->countThrough(anchor->endDate.date()));
        // An opening of 100.00 and 39000 pence of lines compute to 490.00; against 500.00 stated,
        // the delta is -10.00, negative when the ledger falls short of the bank.
        const double computed = *opening + double(throughAnchor) / 100.0;
        const double delta = computed - anchor->balance;
        if (withinStatementTolerance(delta))
            return std::nullopt;
        return BankLedgerDiscrepancy{computed, delta, anchor->balance};
    });

const state::Family<state::StreamProvider<QList<BankTransaction>>, QString> bankTransactionsProvider(
    QStringLiteral("bankTransactionsProvider"),
    [](state::Ref& ref, const QString& statementId, state::Emitter<QList<BankTransaction>> sink) {
        // The store id is watched before returning, so the stream is set up anew once an id
        // arrives.
        if (ref.watch(storeIdProvider).isEmpty())
            return;
        const auto repository = ref.watch(bankRepositoryProvider);
        // Held by shared pointer so that the dispose callback keeps the registration alive after
        // this function returns.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchTransactions(
            statementId, [sink](QList<BankTransaction> lines) { sink.data(std::move(lines)); },
            [sink](const QString& message) { sink.error(message); }));
        // Ends the listener with the provider; otherwise it would go on delivering to a sink whose
        // stream is gone.
        ref.onDispose([registration] { registration->remove(); });
    },
    state::Lifetime::Disposable);

} // namespace ravelin
