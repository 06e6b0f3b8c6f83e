#pragma once

#include "models/payables/invoice.h"

#include <QList>

#include <iterator>
#include <vector>

namespace ravelin {

// Some invoices of a list in an order of their own, holding the list (shared, as Qt
// lists are) and the positions of the invoices chosen instead of copies of them.
class InvoiceSelection {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Invoice;
        using difference_type = std::ptrdiff_t;
        using pointer = const Invoice*;
        using reference = const Invoice&;

        const_iterator() = default;
        const_iterator(const InvoiceSelection* selection, size_t at) : selection_(selection), at_(at) {}
        const Invoice& operator*() const { return (*selection_)[qsizetype(at_)]; }
        const Invoice* operator->() const { return &**this; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const InvoiceSelection* selection_ = nullptr;
        size_t at_ = 0;
    };

    InvoiceSelection() = default;
    InvoiceSelection(QList<Invoice> invoices, std::vector<qsizetype> positions)
        : invoices_(std::move(invoices)), positions_(std::move(positions))
    {
    }

    qsizetype size() const { return qsizetype(positions_.size()); }
    bool isEmpty() const { return positions_.empty(); }
    const Invoice& operator[](qsizetype i) const { return invoices_[positions_[size_t(i)]]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, positions_.size()}; }

    // The chosen invoices as a list of their own.
    QList<Invoice> toList() const { return QList<Invoice>(begin(), end()); }

private:
    QList<Invoice> invoices_;
    std::vector<qsizetype> positions_;
};

} // namespace ravelin
