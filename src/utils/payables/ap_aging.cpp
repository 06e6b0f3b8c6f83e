#include "utils/payables/ap_aging.h"

#include "utils/pence.h"

#include <QHash>

#include <algorithm>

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
    case AsAtPreset::endLastMonth: day = QDate(today.year(), today.month(), 1).addDays(-1); break;
    case AsAtPreset::endLastQuarter: {
        const int quarter = (today.month() - 1) / 3;
        day = quarter == 0 ? QDate(today.year() - 1, 12, 31)
                           : QDate(today.year(), 3 * quarter, 1).addMonths(1).addDays(-1);
        break;
    }
    }
    return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime);
}

int daysPastDue(const Invoice& invoice, const QDateTime& asAt)
{
    if (!invoice.dueDate || asAt <= *invoice.dueDate)
        return 0;
    return int(invoice.dueDate->secsTo(asAt) / 86400);
}

AgingBucket bucketFor(const Invoice& invoice, const QDateTime& asAt)
{
    if (!invoice.dueDate || asAt <= *invoice.dueDate)
        return AgingBucket::current;
    const int days = daysPastDue(invoice, asAt);
    if (days <= 30)
        return AgingBucket::days1to30;
    if (days <= 60)
        return AgingBucket::days31to60;
    return AgingBucket::days60plus;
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
    for (size_t i = 0; i < kAgingBuckets.size(); ++i)
        report.buckets[i].bucket = kAgingBuckets[i];
    QHash<QString, qsizetype> sectionOf;
    for (const Invoice& invoice : openInvoices) {
        const qint64 owed = owedPence(invoice);
        const AgingBucket bucket = bucketFor(invoice, asAt);
        AgingBucketSummary& summary = report.buckets[size_t(bucket)];
        summary.totalPence = pence::add(summary.totalPence, owed);
        ++summary.count;
        auto held = sectionOf.constFind(invoice.supplierName);
        if (held == sectionOf.cend()) {
            held = sectionOf.insert(invoice.supplierName, report.sections.size());
            report.sections.append({invoice.supplierName, {}, 0});
        }
        AgingSupplierSection& section = report.sections[*held];
        section.invoices.append({invoice, owed, daysPastDue(invoice, asAt), bucket});
        section.totalPence = pence::add(section.totalPence, owed);
    }
    std::sort(report.sections.begin(), report.sections.end(),
        [](const AgingSupplierSection& a, const AgingSupplierSection& b) {
            return QString::compare(a.supplierName, b.supplierName, Qt::CaseSensitive) < 0;
        });
    for (AgingSupplierSection& section : report.sections) {
        std::stable_sort(section.invoices.begin(), section.invoices.end(), [](const AgedInvoice& a, const AgedInvoice& b) {
            if (a.days != b.days)
                return a.days > b.days;
            const std::optional<QDateTime>& dueA = a.invoice.dueDate;
            const std::optional<QDateTime>& dueB = b.invoice.dueDate;
            if (dueA.has_value() != dueB.has_value())
                return dueA.has_value();
            return dueA && *dueA < *dueB;
        });
    }
    return report;
}

} // namespace ravelin
