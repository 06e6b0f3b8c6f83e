/*
 * Narrows a selection of invoices by search text and by field filters. The constructor lowers the
 * names and numbers into two vectors indexed by position in the list; `filtered` turns each entry
 * of the selection into such a position and asks `passes`, which compares the lowered texts first
 * and looks at the invoice itself only when a field filter is set. The texts are not refreshed, so
 * a changed list needs a new object.
 */
#include "utils/payables/invoice_list_filter.h"

#include "utils/ascii_lowered.h"

namespace ravelin {

namespace {

bool passesInvoiceFields(const Invoice& invoice, const InvoiceListFilter& filter)
{
    if (!filter.letter.isEmpty()) {
        // An invoice without a supplier name passes no letter.
        if (invoice.supplierName.isEmpty() || invoice.supplierName.left(1).toUpper() != filter.letter)
            return false;
    }
    if (filter.missingPdfOnly && invoice.pdfStoragePath)
        return false;
    if (filter.from && invoice.invoiceDate < QDateTime(*filter.from, QTime(0, 0)))
        return false;
    // Compares with the midnight after the last day: for 31 March, 23:59 that day passes and 00:00
    // on 1 April does not.
    if (filter.to && !(invoice.invoiceDate < QDateTime(filter.to->addDays(1), QTime(0, 0))))
        return false;
    return true;
}

} // namespace

InvoiceSearchTexts::InvoiceSearchTexts(const QList<Invoice>& invoices)
{
    names_.reserve(size_t(invoices.size()));
    numbers_.reserve(size_t(invoices.size()));
    for (const Invoice& invoice : invoices) {
        names_.push_back(lowerCased(invoice.supplierName));
        // The empty entry keeps both vectors the same length, so one position serves both.
        numbers_.push_back(invoice.invoiceNumber ? lowerCased(*invoice.invoiceNumber) : QString());
    }
}

bool InvoiceSearchTexts::passes(
    const QList<Invoice>& invoices, qsizetype position, const InvoiceListFilter& filter, const QString& loweredSearch) const
{
    // An invoice without a number has an empty one here, which holds no search text.
    if (!loweredSearch.isEmpty() && !names_[size_t(position)].contains(loweredSearch)
        && !numbers_[size_t(position)].contains(loweredSearch))
        return false;
    const bool fieldsFiltered = !filter.letter.isEmpty() || filter.missingPdfOnly || filter.from || filter.to;
    return !fieldsFiltered || passesInvoiceFields(invoices[position], filter);
}

InvoiceSelection InvoiceSearchTexts::filtered(const InvoiceSelection& selection, const InvoiceListFilter& filter) const
{
    if (filter.isEmpty())
        return selection;
    const QString lowered = lowerCased(filter.search);
    const QList<Invoice>& invoices = selection.source();
    std::vector<qsizetype> kept;
    kept.reserve(size_t(selection.size()));
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const qsizetype position = selection.positionAt(i);
        // `passes` indexes the texts unchecked, so a position beyond those prepared is dropped
        // here first.
        if (size_t(position) < names_.size() && passes(invoices, position, filter, lowered))
            kept.push_back(position);
    }
    return InvoiceSelection(invoices, std::move(kept));
}

} // namespace ravelin
