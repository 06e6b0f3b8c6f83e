/*
 * Ages open invoices as at a chosen moment and sums what is owed by bucket and by supplier. Due
 * dates and the as-at moment are both turned into wall-clock seconds, from which agingDaysPast
 * takes whole days and agingBucketOf the bucket; the single-invoice functions and the report share
 * these two, so they agree on each invoice. The report is built in one pass over the invoices,
 * followed by a sort within each section and then a sort of the sections.
 */
#include "utils/payables/ap_aging.h"

#include "utils/payables/wall_clock.h"
#include "utils/pence.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace ravelin {

QString agingBucketLabel(AgingBucket bucket)
{
    switch (bucket) {
    case AgingBucket::current: return QStringLiteral("Current");
    case AgingBucket::days1to30: return QStringLiteral("1–30 days");
    case AgingBucket::days31to60: return QStringLiteral("31–60 days");
    case AgingBucket::days60plus: return QStringLiteral("60+ days");
    }
    return {};
}

QString asAtPresetLabel(AsAtPreset preset)
{
    switch (preset) {
    case AsAtPreset::today: return QStringLiteral("Today");
    case AsAtPreset::endLastMonth: return QStringLiteral("End of Last Month");
    case AsAtPreset::endLastQuarter: return QStringLiteral("End of Last Quarter");
    }
    return {};
}

QDateTime resolveAsAt(AsAtPreset preset, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    QDate day = today;
    switch (preset) {
    case AsAtPreset::today: break;
    // The day before the first of this month: 15 March 2025 gives 28 February, and a day in
    // January gives 31 December of the year before.
    case AsAtPreset::endLastMonth: day = QDate(today.year(), today.month(), 1).addDays(-1); break;
    case AsAtPreset::endLastQuarter: {
        // Quarters count from 0, so 3 * quarter is the last month of the quarter before. In May,
        // quarter is 1 and the day is 31 March; in January to March it would be month 0, hence the
        // separate case.
        const int quarter = (today.month() - 1) / 3;
        day = quarter == 0 ? QDate(today.year() - 1, 12, 31)
                           : QDate(today.year(), 3 * quarter, 1).addMonths(1).addDays(-1);
        break;
    }
    }
    // The last second of the day, so an invoice due at any earlier time that day already counts as
    // past due.
    return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime);
}

namespace {

constexpr qint64 kAgingSecondsPerDay = 86400;

// Whole days past due on the calendar's clock, or -1 while not past due.
qint64 agingDaysPast(qint64 dueSeconds, qint64 asAtSeconds)
{
    return asAtSeconds > dueSeconds ? (asAtSeconds - dueSeconds) / kAgingSecondsPerDay : -1;
}

AgingBucket agingBucketOf(qint64 days)
{
    if (days < 0)
        return AgingBucket::current;
    if (days <= 30)
        return AgingBucket::days1to30;
    if (days <= 60)
        return AgingBucket::days31to60;
    return AgingBucket::days60plus;
}

} // namespace

int daysPastDue(const Invoice& invoice, const QDateTime& asAt)
{
    if (!invoice.dueDate)
        return 0;
    // Raising -1 to 0 merges invoices not yet due with those less than a day late; bucketFor still
    // tells them apart.
    return int(std::max<qint64>(0, agingDaysPast(wallClockSeconds(*invoice.dueDate), wallClockSeconds(asAt))));
}

AgingBucket bucketFor(const Invoice& invoice, const QDateTime& asAt)
{
    if (!invoice.dueDate)
        return AgingBucket::current;
    return agingBucketOf(agingDaysPast(wallClockSeconds(*invoice.dueDate), wallClockSeconds(asAt)));
}

qint64 AgingReport::totalPence() const
{
    qint64 total = 0;
    for (const AgingBucketSummary& summary : buckets)
        total = pence::add(total, summary.totalPence);
    return total;
}

AgingReport buildAgingReport(
    const QList<Invoice>& openInvoices, const QDateTime& asAt, const std::function<qint64(const Invoice&)>& owedPence)
{
    AgingReport report;
    report.asAt = asAt;
    report.invoices = openInvoices;
    // The buckets are later indexed by the enum's value, so kAgingBuckets must keep the enum's
    // order.
    for (size_t i = 0; i < kAgingBuckets.size(); ++i)
        report.buckets[i].bucket = kAgingBuckets[i];
    const qint64 asAtSeconds = wallClockSeconds(asAt);
    // Each section's invoices with their due moments, for the sort.
    std::vector<std::vector<std::pair<AgedInvoice, qint64>>> sectionRows;
    // Supplier name to index, valid for both report.sections and sectionRows, which grow together.
    QHash<QString, qsizetype> sectionOf;
    for (qsizetype at = 0; at < openInvoices.size(); ++at) {
        const Invoice& invoice = openInvoices[at];
        const qint64 owed = owedPence(invoice);
        // The largest value sorts invoices without a due date last; their days are set apart so
        // that it never enters the subtraction.
        const qint64 dueSeconds = invoice.dueDate ? wallClockSeconds(*invoice.dueDate) : std::numeric_limits<qint64>::max();
        const qint64 days = invoice.dueDate ? agingDaysPast(dueSeconds, asAtSeconds) : -1;
        const AgingBucket bucket = agingBucketOf(days);
        AgingBucketSummary& summary = report.buckets[size_t(bucket)];
        summary.totalPence = pence::add(summary.totalPence, owed);
        ++summary.count;
        auto held = sectionOf.constFind(invoice.supplierName);
        if (held == sectionOf.cend()) {
            held = sectionOf.insert(invoice.supplierName, report.sections.size());
            report.sections.append({invoice.supplierName, {}, 0});
            sectionRows.emplace_back();
        }
        report.sections[*held].totalPence = pence::add(report.sections[*held].totalPence, owed);
        sectionRows[size_t(*held)].push_back({{at, owed, int(std::max<qint64>(days, 0)), bucket}, dueSeconds});
    }
    for (qsizetype s = 0; s < report.sections.size(); ++s) {
        auto& rows = sectionRows[size_t(s)];
        // Invoices at 0 days, due or not, are ordered by due moment; full ties keep the order of
        // the given list.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            if (a.first.days != b.first.days)
                return a.first.days > b.first.days;
            return a.second < b.second;
        });
        QList<AgedInvoice>& invoices = report.sections[s].invoices;
        invoices.reserve(qsizetype(rows.size()));
        for (const auto& row : rows)
            invoices.append(row.first);
    }
    // Must come after the rows are filled in, because sorting breaks the match between section and
    // sectionRows indexes. Each aged invoice's position points into report.invoices and is
    // unaffected.
    std::sort(report.sections.begin(), report.sections.end(),
        [](const AgingSupplierSection& a, const AgingSupplierSection& b) {
            return QString::compare(a.supplierName, b.supplierName, Qt::CaseSensitive) < 0;
        });
    return report;
}

} // namespace ravelin
