/*
 * Runs a table of filters over four invoices and compares the ids that remain, in list order. The
 * search texts and the starting selection are built once from the same list, and each case then
 * narrows that full selection afresh, so no case depends on another.
 */
#include "utils/payables/invoice_list_filter.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Supplier id and amount are the same for all invoices, so neither can explain why one is kept and
// another dropped.
Invoice listedInvoiceOf(const QString& id, const QString& supplier, std::optional<QString> number, const QDateTime& dated,
    std::optional<QString> pdf = std::nullopt)
{
    Invoice invoice = Invoice::create({.invoiceDate = dated, .supplierId = "s", .supplierName = supplier, .amount = 1,
        .invoiceNumber = std::move(number)});
    invoice.id = id;
    invoice.pdfStoragePath = std::move(pdf);
    return invoice;
}

TEST(InvoiceListFilter, EachFilterKeepsWhatTheListShows)
{
    // The dates sit on the edges of March: "numbered" is an hour before its end, "bare" at the
    // first moment of April, "early" at the first moment of March and "unnamed" a minute before
    // it.
    const QList<Invoice> invoices = {
        listedInvoiceOf("numbered", "Acme", "INV-2041", QDateTime(QDate(2025, 3, 31), QTime(23, 0))),
        listedInvoiceOf("bare", "inverness ales", std::nullopt, QDateTime(QDate(2025, 4, 1), QTime(0, 0)), "stores/x/a.pdf"),
        listedInvoiceOf("early", "bramble", "B-1", QDateTime(QDate(2025, 3, 1), QTime(0, 0))),
        listedInvoiceOf("unnamed", "", "X", QDateTime(QDate(2025, 2, 28), QTime(23, 59))),
    };
    const InvoiceSearchTexts texts(invoices);
    const InvoiceSelection all(invoices, {0, 1, 2, 3});
    const auto ids = [&](const InvoiceListFilter& filter) {
        QStringList kept;
        for (const Invoice& invoice : texts.filtered(all, filter))
            kept.append(invoice.id);
        return kept;
    };
    struct Case {
        const char* what;
        InvoiceListFilter filter;
        QStringList kept;
    };
    // "INV" finds "numbered" by its number and "bare" by its supplier, while "acme" in the last
    // case finds "numbered" by its supplier. The letter X finds nothing although "unnamed" has the
    // number X, since the letter is compared with the supplier name.
    const QList<Case> cases = {
        {"none", {}, {"numbered", "bare", "early", "unnamed"}},
        {"number ignoring case", {.search = "inv-204"}, {"numbered"}},
        {"supplier name only without a number", {.search = "INV"}, {"numbered", "bare"}},
        {"lower-case supplier under its capital", {.letter = "B"}, {"early"}},
        {"empty supplier fails a letter", {.letter = "X"}, {}},
        {"missing PDF", {.missingPdfOnly = true}, {"numbered", "early", "unnamed"}},
        {"to date keeps its whole day", {.to = QDate(2025, 3, 31)}, {"numbered", "early", "unnamed"}},
        {"from date keeps its midnight", {.from = QDate(2025, 3, 1)}, {"numbered", "bare", "early"}},
        {"every filter at once", {.letter = "A", .search = "acme", .missingPdfOnly = true, .from = QDate(2025, 3, 1),
                                     .to = QDate(2025, 3, 31)},
            {"numbered"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.filter), c.kept) << c.what;
}

} // namespace
