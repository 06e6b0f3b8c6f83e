// The holders' work that reaches past the bank store: a statement imported or the ledger
// backfilled on the operation journal, and a rule saved with the linking passes it runs.
#include "providers/payables/bank_providers.h"

#include "providers/payables/bank_auto_link.h"
#include "providers/payables/bank_statement_import.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "utils/payables/bank_rule_groups.h"

#include <algorithm>

namespace ravelin {

QCoro::Task<int> BankStatementsNotifier::importStatement(
    BankStatement statement, QList<BankTransaction> transactions, std::optional<CsvColumnMapping> mapping)
{
    BankStatementImport import(container());
    co_return co_await import.run(std::move(statement), std::move(transactions), std::move(mapping));
}

QCoro::Task<> BankStatementsNotifier::backfillLedger()
{
    BankStatementImport import(container());
    co_await import.backfill();
}

QCoro::Task<> BankCategoryRulesNotifier::save(BankCategoryRule rule)
{
    state::ProviderContainer& container = this->container();
    QList<BankCategoryRule> rules = state();
    const auto held = std::find_if(rules.begin(), rules.end(), [&](const BankCategoryRule& r) { return r.id == rule.id; });
    if (held != rules.end())
        *held = rule;
    else
        rules.insert(std::upper_bound(rules.begin(), rules.end(), rule, &BankCategoryRule::triedBefore), rule);
    supersedeLoad();
    setState(std::move(rules));
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->saveCategoryRule(rule);
    // The open lines it matches, as the held ledger shows them, booked where the store
    // still holds them open.
    BankLedgerNotifier& ledger = container.notifier(bankLedgerProvider);
    const QStringList matching = linesTheRuleTakes(ledger.state(), rule);
    if (!matching.isEmpty()) {
        const CategorySelection selection = rule.categorySelection();
        const QStringList booked = co_await repository->categoriseOpenLines(matching, selection.category, selection.customCategoryId);
        container.notifier(bankLedgerProvider).applyRuleCategory(booked, selection);
    }
    const bool supplierPass = rule.supplierId.has_value();
    const bool payeePass = rule.payeeId && isExpenseCategory(rule.categoryId);
    if (!supplierPass && !payeePass)
        co_return;
    BankAutoLink linking = co_await BankAutoLink::start(container);
    if (supplierPass)
        co_await linking.supplierPayments(rule);
    if (payeePass)
        co_await linking.expenseReceipts(rule);
}

} // namespace ravelin
