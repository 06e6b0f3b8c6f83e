#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// Whether the line pays an expense (an expense category, a custom one among them), and
// so is tied to an expense receipt and suggested a payee; every other line is tied to a
// supplier invoice and suggested a supplier.
bool isExpenseLine(const BankLedgerEntry& line);
// The supplier, or payee, suggested for the line; none without one.
std::optional<QString> suggestedPartyOf(const BankLedgerEntry& line);

// Invoices whose amount is this close to the line's, in whole pence either side, are
// marked as close matches.
inline constexpr qint64 kCloseMatchPence = 2;

struct LinkCandidate {
    Invoice invoice;
    bool closeMatch = false;

    bool operator==(const LinkCandidate&) const = default;
};

// The open invoices of the line's kind the line can be linked to, nearest amount first
// (equal differences in list order): only those of its suggested party unless `showAll`.
QList<LinkCandidate> invoiceLinkCandidates(const BankLedgerEntry& line, const QList<Invoice>& invoices, bool showAll);

// Lines of one suggested supplier, under its heading.
struct SupplierPaymentGroup {
    std::optional<QString> supplierId;
    QString heading;
    QList<BankLedgerEntry> lines;

    bool operator==(const SupplierPaymentGroup&) const = default;
};

// The lines grouped by suggested supplier, lines keeping their order: groups by the
// supplier's name (plain character order, capitals first; an unknown id by the id
// itself, headed "Unknown supplier"), and the lines without a supplier last.
QList<SupplierPaymentGroup> supplierPaymentGroups(
    const QList<BankLedgerEntry>& lines, const QHash<QString, QString>& supplierNames);

} // namespace ravelin
