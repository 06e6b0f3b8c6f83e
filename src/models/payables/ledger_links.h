#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A bank or card ledger line and the invoice it pays.
struct LedgerInvoiceLink {
    QString lineId;
    QString invoiceId;

    bool operator==(const LedgerInvoiceLink&) const = default;
};

// Lays links just written to the store over held ledger lines: each linked line matched to
// its invoice and passed to `alsoWritten` for whatever else the link's write changed. Lines
// not held are left to the next load. Returns whether any held line was linked.
template <typename Line, typename Written>
bool applyLedgerLinks(QList<Line>& lines, const QList<LedgerInvoiceLink>& links, Written alsoWritten)
{
    QHash<QString, QString> invoiceOf;
    invoiceOf.reserve(links.size());
    for (const LedgerInvoiceLink& link : links)
        invoiceOf.insert(link.lineId, link.invoiceId);
    bool linked = false;
    for (Line& line : lines) {
        const auto found = invoiceOf.constFind(line.id);
        if (found == invoiceOf.cend())
            continue;
        line.matchedInvoiceId = *found;
        alsoWritten(line);
        linked = true;
    }
    return linked;
}

// A ledger line that automatic linking matched to an invoice, with what the payment it
// makes is recorded from: the line's amount as a positive value and its date. A line
// without either makes no payment.
struct LinkedLinePayment {
    QString lineId;
    QString invoiceId;
    std::optional<double> amount;
    std::optional<QDateTime> date;

    bool operator==(const LinkedLinePayment&) const = default;
};

// What recording the payments of matched lines did: the lines it linked, in the order
// given, and how many distinct invoices they name.
struct RecordedLinks {
    QStringList lineIds;
    int invoices = 0;

    bool operator==(const RecordedLinks&) const = default;
};

// The ledger lines that deleted payments were matched to, in the order met.
struct PaymentLedgerLines {
    QStringList bankLineIds;
    QStringList cardLineIds;

    bool operator==(const PaymentLedgerLines&) const = default;
};

} // namespace ravelin
