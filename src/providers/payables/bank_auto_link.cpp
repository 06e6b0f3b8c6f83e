/*
 * Links bank ledger lines to the invoices they pay, in two ways. The amount passes take one rule,
 * pair its unlinked lines with open invoices by amount and date, and store a suggested supplier or
 * payee for the lines left over. The reference pass looks for invoice numbers in the line texts of
 * suppliers that have patterns. Both ask the store for existing payments before recording, so
 * money already entered is not counted twice. An object's passes share `invoices_` and `taken_`,
 * so an invoice found covered in one is left out of the next; the reference pass uses neither.
 */
#include "providers/payables/bank_auto_link.h"

#include "models/payables/payment_status.h"
#include "models/suppliers/supplier.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "state/provider_container.h"
#include "utils/payables/bank_amount_matching.h"
#include "utils/payables/invoice_reference_patterns.h"
#include "utils/pence.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace ravelin {

namespace {

// A line the reference pass links to an invoice.
struct ReferenceLink {
    // Both point into lists held by `invoiceReferences`, which must stay unchanged until the links
    // are recorded.
    const BankLedgerEntry* line = nullptr;
    const Invoice* invoice = nullptr;
};

// The unlinked lines that an active rule of each supplier books to the line's category,
// per supplier (in `suppliers` order), each list in ledger order. Every line's text is
// lowered once and tried only against the rules of its category.
std::vector<QList<const BankLedgerEntry*>> linesBySupplierRules(const QList<BankLedgerEntry>& ledger,
    const QList<const Supplier*>& suppliers, const QList<BankCategoryRule>& rules)
{
    QHash<QString, qsizetype> supplierAt;
    for (qsizetype i = 0; i < suppliers.size(); ++i)
        supplierAt.insert(suppliers[i]->id, i);
    // A rule has the same index here, in `ruleSupplier` and in the matcher, so one number leads
    // from a category's bucket to both the rule's test and its supplier.
    QList<BankCategoryRule> supplierRules;
    QList<qsizetype> ruleSupplier;
    QHash<int, QList<qsizetype>> rulesOfCategory;
    for (const BankCategoryRule& rule : rules) {
        if (!rule.active || !rule.supplierId)
            continue;
        // Rules of suppliers not in the given list are left out.
        const auto at = supplierAt.constFind(*rule.supplierId);
        if (at == supplierAt.cend())
            continue;
        // The size before the append is the index the rule is about to get.
        rulesOfCategory[int(rule.categoryId)].append(supplierRules.size());
        supplierRules.append(rule);
        ruleSupplier.append(*at);
    }
    // Sized before the early return, so callers can index it by supplier even when no rule
    // applies.
    std::vector<QList<const BankLedgerEntry*>> linesOf(size_t(suppliers.size()));
    if (supplierRules.isEmpty())
        return linesOf;
    const BankRuleMatcher matcher(supplierRules);
    for (const BankLedgerEntry& line : ledger) {
        if (line.matchedInvoiceId)
            continue;
        const auto bucket = rulesOfCategory.constFind(int(line.categoryId));
        if (bucket == rulesOfCategory.cend())
            continue;
        const QString lowered = line.description.toLower();
        // Two matching rules of one supplier add the line once, but rules of two suppliers put it
        // in both lists; the caller settles which of them gets it.
        QSet<qsizetype> added;
        for (const qsizetype rule : *bucket) {
            const qsizetype supplier = ruleSupplier[rule];
            if (added.contains(supplier) || !matcher.matches(rule, line.description, lowered))
                continue;
            added.insert(supplier);
            // The address is that of the caller's ledger entry, so the ledger must outlive the
            // result.
            linesOf[size_t(supplier)].append(&line);
        }
    }
    return linesOf;
}

// The first payment of the invoice not linked to any ledger line, of the amount, that no
// other line of the run has taken.
std::optional<QString> unlinkedPaymentOf(const QList<InvoicePayment>& payments, qint64 amountPence, const QSet<QString>& used)
{
    // Amounts are compared in whole pence, as pounds held as doubles may differ by a rounding
    // error. `used` matters when two lines of 12.50 pay one invoice: the first takes one payment
    // of 1250 pence, and the second must find another.
    for (const InvoicePayment& payment : payments) {
        if (!payment.bankTransactionId && !payment.ccTransactionId && !used.contains(payment.id)
            && pence::fromPounds(payment.amount) == amountPence)
            return payment.id;
    }
    return std::nullopt;
}

} // namespace

// The passes work on `invoices_`, so the object is handed out only once they have been read.
QCoro::Task<BankAutoLink> BankAutoLink::start(state::ProviderContainer& container)
{
    BankAutoLink run(container);
    co_await run.readInvoicesAgain();
    co_return run;
}

// Replaces the invoices but leaves `taken_` alone, so invoices already ruled out stay so. It must
// not run during a pass, which holds pointers into the list.
QCoro::Task<> BankAutoLink::readInvoicesAgain()
{
    const std::shared_ptr<FirestoreInvoiceRepository> invoices = container_->read(invoiceRepositoryProvider);
    invoices_ = co_await invoices->getAll();
}

QCoro::Task<> BankAutoLink::supplierPayments(BankCategoryRule rule)
{
    if (rule.supplierId)
        co_await amountPass(std::move(rule), Pass::supplier);
}

QCoro::Task<> BankAutoLink::expenseReceipts(BankCategoryRule rule)
{
    if (rule.payeeId)
        co_await amountPass(std::move(rule), Pass::payee);
}

// Gathers the rule's lines and the named party's open invoices, rules out invoices that stored
// payments already cover, then records the matches and stores suggestions for the rest.
QCoro::Task<> BankAutoLink::amountPass(BankCategoryRule rule, Pass pass)
{
    state::ProviderContainer& container = *container_;
    const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
    const std::shared_ptr<FirestoreInvoiceRepository> invoiceStore = container.read(invoiceRepositoryProvider);
    const bool payee = pass == Pass::payee;
    const QString named = payee ? *rule.payeeId : *rule.supplierId;
    // This copy keeps the line pointers below valid across the awaits, whatever happens to the
    // provider's ledger meanwhile.
    const QList<BankLedgerEntry> held = container.read(bankLedgerProvider);
    const BankRuleMatcher matcher({rule});
    QList<const BankLedgerEntry*> lines;
    for (const BankLedgerEntry& line : held) {
        if (line.matchedInvoiceId)
            continue;
        // A payee's rule takes lines of any expense category, while a supplier's rule takes only
        // lines of its own category.
        if (payee ? !isExpenseCategory(line.categoryId) : line.categoryId != rule.categoryId)
            continue;
        if (matcher.matches(0, line.description))
            lines.append(&line);
    }
    if (lines.isEmpty())
        co_return;
    // `candidates` holds all open invoices of the party; `reachable` holds the ids of those that
    // some line could pay by amount and date. Only the latter have their payments read, which
    // keeps the request small.
    QList<const Invoice*> candidates;
    QStringList reachable;
    for (const Invoice& invoice : std::as_const(invoices_)) {
        if (invoice.status == InvoiceStatus::paid || taken_.contains(invoice.id))
            continue;
        // For a payee, only expense receipts count, not other invoices that name them.
        const bool belongs = payee ? invoice.invoiceType == InvoiceType::expenseReceipt && invoice.payeeId == named
                                  : invoice.supplierId == named;
        if (!belongs)
            continue;
        candidates.append(&invoice);
        if (std::any_of(lines.cbegin(), lines.cend(), [&](const BankLedgerEntry* line) {
                return isAmountCandidate(invoice.invoiceAmount, invoice.invoiceDate, line->amount, line->date);
            }))
            reachable.append(invoice.id);
    }
    // An invoice its stored payments cover already (paid by hand, or on another device,
    // since its status was read) pays for no line.
    if (!reachable.isEmpty()) {
        const QHash<QString, QList<InvoicePayment>> stored = co_await invoiceStore->getPaymentsOf(reachable);
        // An invoice of 100.00 with 10000 pence paid is ruled out; with 6000 pence it stays a
        // candidate. One without stored payments stays too.
        for (const Invoice* invoice : std::as_const(candidates)) {
            const auto payments = stored.constFind(invoice->id);
            if (payments != stored.cend() && paidPenceOf(*payments) >= pence::fromPounds(invoice->invoiceAmount))
                taken_.insert(invoice->id);
        }
    }
    const AmountMatches matches = matchByAmount(lines, candidates, taken_);
    if (!matches.links.isEmpty()) {
        // The matches carry only ids, so the line is found again for its amount and date. This
        // relies on each link naming a line out of `lines`, as the pointer is used unchecked.
        QHash<QString, const BankLedgerEntry*> lineOf;
        for (const BankLedgerEntry* line : std::as_const(lines))
            lineOf.insert(line->id, line);
        QList<LinkedLinePayment> links;
        // The payment is the amount without its sign: a line of -45.20 records 45.20.
        for (const LedgerInvoiceLink& link : matches.links) {
            const BankLedgerEntry* line = lineOf.value(link.lineId);
            links.append({link.lineId, link.invoiceId, std::abs(line->amount), line->date});
        }
        co_await container.notifier(invoicesProvider).recordBankLinks(std::move(links));
    }
    // A line with no matching invoice still tells whom it concerns, as the rule names the party.
    // The store is written first, so a failed write leaves the ledger held here without the
    // suggestion.
    if (!matches.unmatched.isEmpty()) {
        QMap<QString, QString> suggested;
        for (const QString& lineId : matches.unmatched)
            suggested.insert(lineId, named);
        if (payee) {
            co_await bank->batchUpdateLedgerSuggestedPayee(suggested);
            container.notifier(bankLedgerProvider).applySuggestions({}, suggested);
        } else {
            co_await bank->batchUpdateLedgerSuggestedSupplier(suggested);
            container.notifier(bankLedgerProvider).applySuggestions(suggested, {});
        }
    }
}

// Returns the number of lines linked. Finding is done in memory over the whole ledger first; the
// store is then asked only about the lines and invoices found.
QCoro::Task<int> BankAutoLink::invoiceReferences(state::ProviderContainer& container)
{
    SuppliersNotifier& supplierList = container.notifier(suppliersProvider);
    // Awaited before the list is read, so that suppliers still loading are not taken for none.
    co_await supplierList.listed();
    // `withPatterns` points into this copy, which therefore has to live as long as the function
    // runs.
    const QList<Supplier> suppliers = container.read(suppliersProvider);
    QList<const Supplier*> withPatterns;
    for (const Supplier& supplier : suppliers) {
        if (!supplier.invoiceRefPatterns.isEmpty())
            withPatterns.append(&supplier);
    }
    if (withPatterns.isEmpty())
        co_return 0;
    const std::shared_ptr<FirestoreInvoiceRepository> invoiceStore = container.read(invoiceRepositoryProvider);
    const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
    // Every change this device makes to an invoice goes through the list, and the store's
    // deliveries bring the others: while its query is live it holds what a read would give.
    QList<Invoice> invoices = container.read(invoicesProvider);
    if (!container.notifier(invoicesProvider).isLive())
        invoices = co_await invoiceStore->getAll();
    const QList<BankLedgerEntry> held = container.read(bankLedgerProvider);
    const QList<BankCategoryRule> rules = container.read(bankCategoryRulesProvider);
    const std::vector<QList<const BankLedgerEntry*>> linesOf = linesBySupplierRules(held, withPatterns, rules);

    QList<ReferenceLink> found;
    QSet<QString> linkedLines;
    // `s` indexes both lists, since `linesOf` follows the order of `withPatterns`.
    for (qsizetype s = 0; s < withPatterns.size(); ++s) {
        const QList<const BankLedgerEntry*>& lines = linesOf[size_t(s)];
        if (lines.isEmpty())
            continue;
        const Supplier& supplier = *withPatterns[s];
        const InvoiceReferenceFinder finder(supplier.id, supplier.invoiceRefPatterns);
        if (finder.isEmpty())
            continue;
        // Numbers are compared in lower case, so "INV-7" and "inv-7" are the same. Paid invoices
        // are included: a payment entered by hand may still lack its bank line.
        QHash<QString, QList<const Invoice*>> byNumber;
        for (const Invoice& invoice : invoices) {
            if (invoice.supplierId == supplier.id && invoice.invoiceNumber)
                byNumber[invoice.invoiceNumber->toLower()].append(&invoice);
        }
        for (const BankLedgerEntry* line : lines) {
            // A line listed under two suppliers goes to the first whose reference leads to an
            // invoice.
            if (linkedLines.contains(line->id))
                continue;
            const std::optional<QString> reference = finder.find(line->description);
            if (!reference)
                continue;
            const QList<const Invoice*> numbered = byNumber.value(reference->toLower());
            // No invoice, or several with the same number, gives no link, as there would be
            // nothing to choose between them by.
            if (numbered.size() != 1)
                continue;
            found.append({line, numbered.first()});
            linkedLines.insert(line->id);
        }
    }
    if (found.isEmpty())
        co_return 0;
    // A line the store shows matched since the ledger was read is left to that match.
    QStringList foundIds(linkedLines.cbegin(), linkedLines.cend());
    const QHash<QString, QString> matchedNow = co_await bank->storedMatchedInvoices(foundIds);
    // Several lines may pay one invoice, whose payments are then asked for once.
    QStringList invoiceIds;
    for (const ReferenceLink& link : std::as_const(found)) {
        if (!invoiceIds.contains(link.invoice->id))
            invoiceIds.append(link.invoice->id);
    }
    const QHash<QString, QList<InvoicePayment>> stored = co_await invoiceStore->getPaymentsOf(invoiceIds);
    QList<LinkedLinePayment> recording;
    struct PaymentLink {
        QString invoiceId, paymentId, lineId;
    };
    QList<PaymentLink> paymentLinks;
    QSet<QString> usedPayments;
    for (const ReferenceLink& link : std::as_const(found)) {
        const auto matched = matchedNow.constFind(link.line->id);
        // Only a match to a different invoice rules the line out; one to this same invoice lets it
        // go on.
        if (matched != matchedNow.cend() && *matched != link.invoice->id)
            continue;
        const double amount = std::abs(link.line->amount);
        // A payment already stored for the amount is tied to the line, and no second one is
        // recorded. With an unlinked payment of 80.00, a line of -80.00 takes it (8000 pence
        // each), while a line of -50.00 is recorded as a new payment of 50.00.
        if (const std::optional<QString> payment = unlinkedPaymentOf(stored.value(link.invoice->id), pence::fromPounds(amount), usedPayments)) {
            usedPayments.insert(*payment);
            paymentLinks.append({link.invoice->id, *payment, link.line->id});
        } else {
            recording.append({link.line->id, link.invoice->id, amount, link.line->date});
        }
    }
    int linked = 0;
    if (!recording.isEmpty()) {
        const RecordedLinks recorded = co_await container.notifier(invoicesProvider).recordBankLinks(std::move(recording));
        // Counts the lines reported back as recorded, not those handed over.
        linked += int(recorded.lineIds.size());
    }
    for (const PaymentLink& link : std::as_const(paymentLinks)) {
        // Links are written one after another, so if one throws, those before it stay in place and
        // no count is returned.
        co_await container.notifier(invoicesProvider).linkPaymentToBank(link.invoiceId, link.paymentId, link.lineId);
        ++linked;
    }
    co_return linked;
}

} // namespace ravelin
