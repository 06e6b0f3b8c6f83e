#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_selection.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ravelin {

// The invoices list's narrowing: the first letter of the supplier, a search of the
// supplier name or invoice number ignoring case, records without a PDF, and an invoice
// date range whose last day is included whole.
struct InvoiceListFilter {
    // One upper-case letter, or empty for none.
    QString letter;
    QString search;
    bool missingPdfOnly = false;
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool isEmpty() const { return letter.isEmpty() && search.isEmpty() && !missingPdfOnly && !from && !to; }
};

// The lowered supplier names and invoice numbers of a list of invoices, worked out once
// for the list, so that each keystroke only compares.
class InvoiceSearchTexts {
public:
    InvoiceSearchTexts() = default;
    explicit InvoiceSearchTexts(const QList<Invoice>& invoices);

    // Whether the invoices at the position of the list passes the filter, the search
    // text lowered by the caller once.
    bool passes(const QList<Invoice>& invoices, qsizetype position, const InvoiceListFilter& filter,
        const QString& loweredSearch) const;
    // The selection's invoices that pass, in order.
    InvoiceSelection filtered(const InvoiceSelection& selection, const InvoiceListFilter& filter) const;

private:
    std::vector<QString> names_;
    std::vector<QString> numbers_;
};

} // namespace ravelin
