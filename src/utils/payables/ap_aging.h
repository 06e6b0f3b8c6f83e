#pragma once

#include "models/payables/invoice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ravelin {

// How long an open invoice has been past its due date as at a moment, in order.
enum class AgingBucket { current, days1to30, days31to60, days60plus };
inline constexpr std::array<AgingBucket, 4> kAgingBuckets = {
    AgingBucket::current, AgingBucket::days1to30, AgingBucket::days31to60, AgingBucket::days60plus};
// "Current", "1–30 days", "31–60 days", "60+ days".
QString agingBucketLabel(AgingBucket bucket);

// The day an aged report is drawn up at, in order.
enum class AsAtPreset { today, endLastMonth, endLastQuarter };
inline constexpr std::array<AsAtPreset, 3> kAsAtPresets = {AsAtPreset::today, AsAtPreset::endLastMonth, AsAtPreset::endLastQuarter};
// "Today", "End of Last Month", "End of Last Quarter".
QString asAtPresetLabel(AsAtPreset preset);

// 23:59:59 local time of the day the preset names, counted from now's local date: today,
// the last day of the previous month, or the last day of the latest calendar quarter
// that has ended.
QDateTime resolveAsAt(AsAtPreset preset, const QDateTime& now);

// The whole days (fraction dropped) the as-at moment is after the invoice's due date,
// counted on the local calendar's clock; 0 when it has none or is not past due.
int daysPastDue(const Invoice& invoice, const QDateTime& asAt);
// Current without a due date or while the moment is not after it; else by whole days
// past due: up to 30 (0 included), up to 60, beyond.
AgingBucket bucketFor(const Invoice& invoice, const QDateTime& asAt);

// One bucket of the summary: what is owed on its invoices, in pence, and how many.
struct AgingBucketSummary {
    AgingBucket bucket = AgingBucket::current;
    qint64 totalPence = 0;
    int count = 0;

    // Every bucket but the current one.
    bool overdue() const { return bucket != AgingBucket::current; }
    bool operator==(const AgingBucketSummary&) const = default;
};

// An open invoice aged: where it stands in the report's list, what is owed on it, its
// whole days past due and its bucket.
struct AgedInvoice {
    qsizetype position = 0;
    qint64 owedPence = 0;
    int days = 0;
    AgingBucket bucket = AgingBucket::current;
};

// One supplier's open invoices, most days past due first, then by due date (none last).
struct AgingSupplierSection {
    QString supplierName;
    QList<AgedInvoice> invoices;
    qint64 totalPence = 0;
};

// The aged report of open invoices as at a moment: each invoice aged and summed at what
// is still owed on it (`owedPence`), the four buckets always present, and one section
// per distinct supplier name, sorted by code unit (so names differing only in case are
// separate, the capital first). The strip's totals and the sections' add up to the same
// pence.
struct AgingReport {
    QDateTime asAt;
    // The open invoices aged, shared with the list given.
    QList<Invoice> invoices;
    std::array<AgingBucketSummary, 4> buckets;
    QList<AgingSupplierSection> sections;

    qint64 totalPence() const;
    const Invoice& invoiceOf(const AgedInvoice& aged) const { return invoices[aged.position]; }
};

AgingReport buildAgingReport(
    const QList<Invoice>& openInvoices, const QDateTime& asAt, const std::function<qint64(const Invoice&)>& owedPence);

} // namespace ravelin
