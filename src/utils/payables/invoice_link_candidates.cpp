/*
 * Finds the open invoices a bank line can be linked to, and groups bank lines under their
 * suggested suppliers. For linking, the line's category fixes both the kind of invoice sought and
 * the id compared, a payee's or a supplier's; what passes is ranked by the difference in pence.
 * Grouping looks only at the suggested supplier id, whatever the category. Both return copies, so
 * the results do not depend on the input lists staying alive.
 */
#include "utils/payables/invoice_link_candidates.h"

#include "utils/pence.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {
const QString kUnknownSupplier = QStringLiteral("Unknown supplier");
}

bool isExpenseLine(const BankLedgerEntry& line) { return isExpenseCategory(line.categoryId); }

std::optional<QString> suggestedPartyOf(const BankLedgerEntry& line)
{
    const std::optional<QString>& party = isExpenseLine(line) ? line.suggestedPayeeId : line.suggestedSupplierId;
    // An empty id counts as no suggestion; otherwise the line would be narrowed to invoices of a
    // party with an empty id.
    if (party && party->isEmpty())
        return std::nullopt;
    return party;
}

QList<LinkCandidate> invoiceLinkCandidates(const BankLedgerEntry& line, const QList<Invoice>& invoices, bool showAll)
{
    const bool expense = isExpenseLine(line);
    const InvoiceType kind = expense ? InvoiceType::expenseReceipt : InvoiceType::supplierInvoice;
    // No party means no narrowing, so a line without a suggestion gets the same list as `showAll`.
    const std::optional<QString> party = showAll ? std::nullopt : suggestedPartyOf(line);
    const qint64 target = pence::fromPounds(std::abs(line.amount));
    struct Ranked {
        qint64 difference;
        const Invoice* invoice;
    };
    // Holds pointers into `invoices`, so that sorting does not move whole records; they are used
    // only within this call.
    std::vector<Ranked> ranked;
    for (const Invoice& invoice : invoices) {
        if (invoice.invoiceType != kind || !isOpen(invoice.status))
            continue;
        if (party && (expense ? invoice.payeeId : invoice.supplierId) != party)
            continue;
        // For a line of -100.00 the target is 10000 pence: an invoice of 100.02 differs by 2 and
        // is still close, one of 100.03 differs by 3 and is not.
        ranked.push_back({std::abs(pence::add(pence::fromPounds(invoice.invoiceAmount), -target)), &invoice});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.difference < b.difference; });
    QList<LinkCandidate> candidates;
    candidates.reserve(qsizetype(ranked.size()));
    for (const Ranked& one : ranked)
        candidates.append({*one.invoice, one.difference <= kCloseMatchPence});
    return candidates;
}

QList<SupplierPaymentGroup> supplierPaymentGroups(
    const QList<BankLedgerEntry>& lines, const QHash<QString, QString>& supplierNames)
{
    QList<SupplierPaymentGroup> named;
    SupplierPaymentGroup none{std::nullopt, kUnknownSupplier, {}};
    // Supplier id to index in `named`. The indexes hold only while groups are appended, so they
    // are not used after the sort below.
    QHash<QString, qsizetype> at;
    QHash<QString, QString> sortKey;
    for (const BankLedgerEntry& line : lines) {
        const std::optional<QString>& supplier = line.suggestedSupplierId;
        if (!supplier || supplier->isEmpty()) {
            none.lines.append(line);
            continue;
        }
        if (!at.contains(*supplier)) {
            const auto name = supplierNames.constFind(*supplier);
            const bool known = name != supplierNames.cend();
            named.append({supplier, known ? *name : kUnknownSupplier, {}});
            sortKey.insert(*supplier, known ? *name : *supplier);
            at.insert(*supplier, named.size() - 1);
        }
        named[at.value(*supplier)].lines.append(line);
    }
    // The comparison dereferences each group's supplier id, so the group without one joins only
    // after the sort, which also keeps it last.
    std::stable_sort(named.begin(), named.end(), [&](const SupplierPaymentGroup& a, const SupplierPaymentGroup& b) {
        return sortKey.value(*a.supplierId) < sortKey.value(*b.supplierId);
    });
    if (!none.lines.isEmpty())
        named.append(std::move(none));
    return named;
}

} // namespace ravelin
