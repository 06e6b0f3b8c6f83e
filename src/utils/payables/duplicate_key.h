#pragma once

#include "models/payables/invoice.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ravelin {

// The key two supplier invoices are the same by: the supplier name trimmed and lower
// case, "|", the number trimmed and upper case. None for an expense receipt or an
// invoice without a number, which are never duplicates.
std::optional<QString> duplicateKeyOf(const Invoice& invoice);

// Where each duplicate key stands in a list of invoices, built in one pass without
// making the keys' texts: each keyed invoice by a 64-bit hash of its key's number part
// (which tells most invoices apart alone) in an open table, those of one hash in list
// order. A look-up compares the whole keys of the few invoices its hash finds.
class DuplicateIndex {
public:
    explicit DuplicateIndex(QList<Invoice> invoices);

    // The list it was built from, held so that its storage is not reused meanwhile.
    const QList<Invoice>& invoices() const { return invoices_; }
    // The first invoice of the list, other than the given one (by id), with its key.
    std::optional<Invoice> findDuplicate(const Invoice& invoice) const;

private:
    struct Slot {
        quint64 hash = 0;
        qsizetype position = -1; // none: an empty slot
    };
    QList<Invoice> invoices_;
    std::vector<Slot> slots_; // a power of two of them, at most half taken
};

} // namespace ravelin
