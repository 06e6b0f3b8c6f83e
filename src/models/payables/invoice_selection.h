#pragma once

#include "models/payables/invoice.h"
#include "utils/position_iterator.h"

#include <QList>

#include <vector>

namespace ravelin {

// Some invoices of a list in an order of their own, holding the list (shared, as Qt
// lists are) and the positions of the invoices chosen instead of copies of them.
class InvoiceSelection {
public:
    using const_iterator = PositionIterator<InvoiceSelection, Invoice>;

    InvoiceSelection() = default;
    InvoiceSelection(QList<Invoice> invoices, std::vector<qsizetype> positions)
        : invoices_(std::move(invoices)), positions_(std::move(positions))
    {
    }

    qsizetype size() const { return qsizetype(positions_.size()); }
    bool isEmpty() const { return positions_.empty(); }
    const Invoice& at(qsizetype i) const { return invoices_[positions_[size_t(i)]]; }
    const Invoice& operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Where the i-th chosen invoice stands in the list it was chosen from, and that list.
    qsizetype positionAt(qsizetype i) const { return positions_[size_t(i)]; }
    const QList<Invoice>& source() const { return invoices_; }

    // The chosen invoices as a list of their own.
    QList<Invoice> toList() const { return QList<Invoice>(begin(), end()); }

private:
    QList<Invoice> invoices_;
    std::vector<qsizetype> positions_;
};

} // namespace ravelin
