// The bank ledger holder's writes: a line categorised, lines booked in bulk, VAT, the
// rules reapplied, invoice references matched again and the simple links. Each lays what
// it wrote over the held lines rather than reading the ledger again.
#include "providers/payables/bank_providers.h"

#include "platform/error.h"
#include "providers/payables/bank_auto_link.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "utils/payables/bank_rule_groups.h"

#include <algorithm>

namespace ravelin {

// The change's pattern and supplier are left out of what the line stores; they serve ruleMadeBy,
// which puts them in the rule.
LedgerCategoryWrite categoryWriteOf(const LedgerCategoryChange& change)
{
    return {change.autoAssign, change.customCategoryId, change.vatAmount, change.vatExempt};
}

BankCategoryRule ruleMadeBy(const LedgerCategoryChange& change, BankCategory category, const QString& description)
{
    // A custom category wins over the category passed in: the rule then books to
    // BankCategory::other with the custom id, whatever the line's own category says.
    const CategorySelection selection = change.customCategoryId ? CategorySelection{BankCategory::other, change.customCategoryId}
                                                                 : CategorySelection{category, std::nullopt};
    // With no pattern given, the line's whole description becomes the pattern.
    return BankCategoryRule::create(change.pattern.value_or(description), selection, change.supplierId);
}

// Stores the line's category and VAT, lays the same values over the held line and, when autoAssign
// is set, makes a rule from the line. A failed store write throws before the held line is touched.
// The container and the repository are taken before the first wait, so nothing after it goes
// through this holder.
QCoro::Task<> BankLedgerNotifier::updateCategory(QString lineId, BankCategory category, LedgerCategoryChange change)
{
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->updateLedgerCategory(lineId, category, categoryWriteOf(change));
    BankLedgerNotifier& ledger = container.notifier(bankLedgerProvider);
    const QStringList lineIds{lineId};
    // All five fields are overwritten, the empty ones too: a change without a custom category or a
    // VAT amount clears what the line had.
    ledger.patchLines(lineIds, [category, change](BankLedgerEntry& line) {
        line.categoryId = category;
        line.autoAssigned = change.autoAssign;
        line.customCategoryId = change.customCategoryId;
        line.vatAmount = change.vatAmount;
        line.vatExempt = change.vatExempt;
    });
    if (!change.autoAssign)
        co_return;
    const QList<BankLedgerEntry>& held = ledger.state();
    const auto line = std::find_if(held.cbegin(), held.cend(), [&](const BankLedgerEntry& l) { return l.id == lineId; });
    // The line's category is already stored at this point and stays so; the error says no more
    // than that the rule is missing.
    if (line == held.cend())
        throw Error(QStringLiteral("The line was categorised, but no rule was made from it: it is not in the ledger."));
    // Saving the rule also books the other open lines it matches and runs its linking passes, so
    // one categorised line can change many.
    co_await container.notifier(bankCategoryRulesProvider).save(ruleMadeBy(change, category, line->description));
}

QCoro::Task<> BankLedgerNotifier::bulkUpdateCategory(QStringList lineIds, CategorySelection selection)
{
    if (lineIds.isEmpty())
        co_return;
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->batchUpdateLedgerCategory(lineIds, selection.category, selection.customCategoryId);
    // Besides the category, this marks the held lines as autoAssigned, as it does for lines a rule
    // booked.
    container.notifier(bankLedgerProvider).applyRuleCategory(lineIds, selection);
}

QCoro::Task<> BankLedgerNotifier::bulkUpdateVat(QMap<QString, double> vatOf, QStringList exemptIds)
{
    if (vatOf.isEmpty() && exemptIds.isEmpty())
        co_return;
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->batchUpdateLedgerVat(vatOf, exemptIds);
    BankLedgerNotifier& holder = container.notifier(bankLedgerProvider);
    // An id in both arguments ends up exempt in the held ledger, because the exempt patch runs
    // second: 12.50 is set first, then reset.
    holder.patchLines(vatOf.keys(), [vatOf](BankLedgerEntry& line) {
        line.vatAmount = vatOf.value(line.id);
        line.vatExempt = false;
    });
    holder.patchLines(exemptIds, [](BankLedgerEntry& line) {
        line.vatAmount.reset();
        line.vatExempt = true;
    });
}

// Books the open lines by the first rule that takes each, then runs the linking passes. The result
// counts the lines booked, not the lines linked or given a suggestion.
QCoro::Task<int> BankLedgerNotifier::reapplyRules()
{
    state::ProviderContainer& container = this->container();
    BankCategoryRulesNotifier& rulesHolder = container.notifier(bankCategoryRulesProvider);
    co_await rulesHolder.ensureLoaded();
    // A copy, so that every step of this run works with the same rules even if the held list
    // changes during a wait.
    const QList<BankCategoryRule> rules = container.read(bankCategoryRulesProvider);
    if (rules.isEmpty())
        co_return 0;
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await container.notifier(bankLedgerProvider).ensureLoaded();
    int count = 0;
    for (const RuleGroup& group : groupByFirstRule(container.read(bankLedgerProvider), rules)) {
        const QStringList booked = co_await repository->categoriseOpenLines(
            group.lineIds, group.selection.category, group.selection.customCategoryId);
        // The held lines follow what the store reports as booked, not the whole group: if 5 lines
        // were sent and 3 came back, 3 are patched and counted.
        container.notifier(bankLedgerProvider).applyRuleCategory(booked, group.selection);
        count += int(booked.size());
    }
    QList<BankCategoryRule> supplierRules;
    QList<BankCategoryRule> payeeRules;
    for (const BankCategoryRule& rule : rules) {
        if (rule.supplierId && rule.categoryId == BankCategory::supplierPayment)
            supplierRules.append(rule);
        if (rule.payeeId && isExpenseCategory(rule.categoryId))
            payeeRules.append(rule);
    }
    // Leaves before the run is started, which would read every invoice for nothing.
    if (supplierRules.isEmpty() && payeeRules.isEmpty())
        co_return count;
    // One run for every pass, so that an invoice paid by one rule's line is no candidate
    // for another's.
    BankAutoLink linking = co_await BankAutoLink::start(container);
    for (const BankCategoryRule& rule : std::as_const(supplierRules))
        co_await linking.supplierPayments(rule);
    if (!payeeRules.isEmpty()) {
        // The supplier passes may have recorded payments since the run read its invoices. Without
        // such passes the first reading still serves.
        if (!supplierRules.isEmpty())
            co_await linking.readInvoicesAgain();
        for (const BankCategoryRule& rule : std::as_const(payeeRules))
            co_await linking.expenseReceipts(rule);
    }
    co_return count;
}

// Rules and ledger are both loaded first, as the matching works on unlinked lines and on the
// active rules of each supplier.
QCoro::Task<int> BankLedgerNotifier::rematchInvoiceRefs()
{
    state::ProviderContainer& container = this->container();
    co_await container.notifier(bankCategoryRulesProvider).ensureLoaded();
    co_await container.notifier(bankLedgerProvider).ensureLoaded();
    const int linked = co_await BankAutoLink::invoiceReferences(container);
    // The links are not handed back, just their number, so the ledger is read again to show them;
    // with none made, that read is spared.
    if (linked > 0)
        co_await container.notifier(bankLedgerProvider).reload();
    co_return linked;
}

// An empty cardId removes the link, in the store and then in the held line.
QCoro::Task<> BankLedgerNotifier::linkCreditCard(QString lineId, std::optional<QString> cardId)
{
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->updateLedgerLinkedCreditCard(lineId, cardId);
    const QStringList lineIds{lineId};
    container.notifier(bankLedgerProvider).patchLines(lineIds, [cardId](BankLedgerEntry& line) { line.linkedCreditCardId = cardId; });
}

QCoro::Task<> BankLedgerNotifier::clearMatchedInvoice(QString lineId)
{
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    const QStringList lineIds{lineId};
    co_await repository->batchClearLedgerMatchedInvoices(lineIds);
    // Suggestions that applyLinks cleared when the line was linked do not come back here.
    container.notifier(bankLedgerProvider).patchLines(lineIds, [](BankLedgerEntry& line) { line.matchedInvoiceId.reset(); });
}

} // namespace ravelin
