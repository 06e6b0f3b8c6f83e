/*
 * Checks which open invoices or receipts are offered for a bank line, in what order, and how
 * supplier payments fall into headed groups. The small builders make invoices and ledger lines in
 * memory, the functions under test filter and sort them, and the result is flattened into a list
 * of strings, so that one comparison covers membership, order and the close-match mark. The tests
 * share no state and can run in any order.
 */
#include "utils/payables/invoice_link_candidates.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The party id goes into payeeId for an expense receipt and into supplierId for any other type, so
// a receipt built with "s1" gets no supplier id here.
Invoice invoiceOf(const QString& id, double amount, const QString& supplierId, InvoiceStatus status = InvoiceStatus::outstanding,
    InvoiceType type = InvoiceType::supplierInvoice)
{
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceAmount = amount;
    invoice.invoiceType = type;
    invoice.status = status;
    if (type == InvoiceType::expenseReceipt)
        invoice.payeeId = supplierId;
    else
        invoice.supplierId = supplierId;
    return invoice;
}

// The amount is signed, with money out negative: a payment of a 120 invoice is passed as -120. The
// id is fixed, so a test that must tell several lines apart has to overwrite it.
BankLedgerEntry lineOf(double amount, BankCategory category = BankCategory::supplierPayment,
    std::optional<QString> supplier = std::nullopt, std::optional<QString> payee = std::nullopt)
{
    BankLedgerEntry line;
    line.id = "l1";
    line.amount = amount;
    line.categoryId = category;
    line.suggestedSupplierId = std::move(supplier);
    line.suggestedPayeeId = std::move(payee);
    return line;
}

// Writes a close match as its id with a star after it, so "120*" is the invoice "120" marked
// close.
QStringList candidateIdsMarked(const QList<LinkCandidate>& candidates)
{
    QStringList ids;
    for (const LinkCandidate& candidate : candidates)
        ids << candidate.invoice.id + (candidate.closeMatch ? "*" : "");
    return ids;
}

TEST(InvoiceLinkCandidates, OpenInvoicesOfTheSuggestedSupplierNearestFirstWithCloseMatchesMarked)
{
    // The list is not in order of distance from 120, so the expected order has to come from
    // sorting. "paid", "other" and "receipt" each differ from "120" in one respect only: status,
    // supplier or type.
    const QList<Invoice> invoices{invoiceOf("150", 150, "s1"), invoiceOf("119.99", 119.99, "s1"), invoiceOf("120", 120, "s1"),
        invoiceOf("paid", 120, "s1", InvoiceStatus::paid), invoiceOf("overdue", 130, "s1", InvoiceStatus::overdue),
        invoiceOf("part", 140, "s1", InvoiceStatus::partiallyPaid), invoiceOf("other", 120, "s2"),
        invoiceOf("receipt", 120, "s1", InvoiceStatus::outstanding, InvoiceType::expenseReceipt)};
    const BankLedgerEntry line = lineOf(-120, BankCategory::supplierPayment, "s1");
    // Distances from 120 run 0, 0.01, 10, 20 and 30, and the first two are close enough for the
    // star. Overdue and partly paid invoices count as open.
    EXPECT_EQ(candidateIdsMarked(invoiceLinkCandidates(line, invoices, false)), QStringList({"120*", "119.99*", "overdue", "part", "150"}));
    // With the flag true, other suppliers' invoices join in. "other" ties with "120" at distance 0
    // and follows it, as in the input, while the paid invoice and the receipt stay out.
    EXPECT_EQ(candidateIdsMarked(invoiceLinkCandidates(line, invoices, true)),
        QStringList({"120*", "other*", "119.99*", "overdue", "part", "150"}));
    // A line without a suggestion lists every open invoice of its kind.
    EXPECT_EQ(candidateIdsMarked(invoiceLinkCandidates(lineOf(-120), invoices, false)).size(), 6);
    // A supplier id no record has keeps only invoices of that id.
    EXPECT_TRUE(invoiceLinkCandidates(lineOf(-120, BankCategory::supplierPayment, "gone"), invoices, false).isEmpty());
}

TEST(InvoiceLinkCandidates, ACloseMatchIsTwoPenceEitherSide)
{
    struct Row {
        const char* name;
        double amount;
        bool close;
    };
    // Most of these amounts have no exact binary form, so 120.02 less 120 need not equal 0.02.
    // Rows at two and at three pence on both sides pin where the mark stops.
    const Row rows[] = {{"same", 120.00, true}, {"a penny over", 120.01, true}, {"two pence over", 120.02, true},
        {"three pence over", 120.03, false}, {"two pence under", 119.98, true}, {"three pence under", 119.97, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<LinkCandidate> found = invoiceLinkCandidates(lineOf(-120), {invoiceOf("i", row.amount, "s1")}, false);
        // An invoice three pence off is still listed and only loses its mark. The assert also
        // guards the index below.
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].closeMatch, row.close);
    }
}

TEST(InvoiceLinkCandidates, AnExpenseLineListsTheReceiptsOfItsSuggestedPayee)
{
    // "inv" carries the same party id and amount as "mail", so only its type can keep it out.
    const QList<Invoice> invoices{invoiceOf("inv", 9.5, "p1"),
        invoiceOf("mail", 9.5, "p1", InvoiceStatus::outstanding, InvoiceType::expenseReceipt),
        invoiceOf("other", 9.5, "p2", InvoiceStatus::outstanding, InvoiceType::expenseReceipt)};
    // The category makes this an expense line, and its suggested party is then read from the
    // payee.
    const BankLedgerEntry postage = lineOf(-9.5, BankCategory::postage, std::nullopt, "p1");
    EXPECT_TRUE(isExpenseLine(postage));
    EXPECT_EQ(suggestedPartyOf(postage), "p1");
    EXPECT_EQ(candidateIdsMarked(invoiceLinkCandidates(postage, invoices, false)), QStringList({"mail*"}));
    EXPECT_EQ(candidateIdsMarked(invoiceLinkCandidates(postage, invoices, true)), QStringList({"mail*", "other*"}));
}

TEST(SupplierPaymentGroups, NamedGroupsInPlainOrderThenUnknownIdsByIdAndTheLinesWithoutASupplierLast)
{
    const auto line = [](const char* id, std::optional<QString> supplier) {
        BankLedgerEntry entry = lineOf(-1, BankCategory::supplierPayment, std::move(supplier));
        entry.id = id;
        return entry;
    };
    const QList<BankLedgerEntry> lines{line("1", std::nullopt), line("2", "s-alpha"), line("3", "m-gone"), line("4", "s-zeta"),
        line("5", "s-alpha"), line("6", std::nullopt)};
    // "m-gone" is left out of the names, so its line has a supplier id without a name.
    const QList<SupplierPaymentGroup> groups =
        supplierPaymentGroups(lines, {{"s-alpha", "alpha spirits"}, {"s-zeta", "Zeta Wines"}});
    QStringList seen;
    for (const SupplierPaymentGroup& group : groups) {
        QStringList ids;
        for (const BankLedgerEntry& entry : group.lines)
            ids << entry.id;
        seen << group.heading + ": " + ids.join(',');
    }
    // "Zeta Wines" precedes "alpha spirits" because a capital Z has a lower character code than a
    // small a. The unknown id and the lines without a supplier share a heading but stay separate
    // groups, told apart here by their line ids. Lines within a group keep their input order, as
    // in 2,5.
    EXPECT_EQ(seen, QStringList({"Zeta Wines: 4", "alpha spirits: 2,5", "Unknown supplier: 3", "Unknown supplier: 1,6"}));
}

} // namespace
