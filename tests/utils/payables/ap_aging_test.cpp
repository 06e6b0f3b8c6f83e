/*
 * Checks the ageing of unpaid supplier invoices: days past due, the bucket that follows, the dates
 * a report can be made for, and the report itself. buildAgingReport takes the open invoices, a
 * moment to age them at and a function giving what is still owed, and arranges the same amounts by
 * bucket and by supplier. Invoices hold pounds, the report holds whole pence.
 */
#include "utils/payables/ap_aging.h"

#include "utils/pence.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The last second of the day makes an invoice due that same day count as past due, since due dates
// are set at midnight.
const QDateTime kEndOfMay(QDate(2025, 5, 31), QTime(23, 59, 59));

Invoice agingInvoice(const QString& id, const QString& supplier, std::optional<QDate> due, double amount = 100)
{
    Invoice invoice = Invoice::create(
        {.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s", .supplierName = supplier, .amount = amount});
    invoice.id = id;
    if (due)
        invoice.dueDate = QDateTime(*due, QTime(0, 0));
    return invoice;
}

// Stands for an invoice with nothing paid yet; the report test replaces it for the one that is
// part paid.
qint64 fullAmount(const Invoice& invoice) { return pence::fromPounds(invoice.invoiceAmount); }

TEST(ApAging, BucketsByWholeDaysPastDueAsAtTheEndOfTheDay)
{
    struct Case {
        std::optional<QDate> due;
        int days;
        AgingBucket bucket;
    };
    // The rows sit on both sides of each limit: 60 days is still 31–60, and 61 is the first in the
    // last bucket. An invoice due on 31 May has 0 whole days behind it but is already out of
    // current, so the bucket cannot be worked out from the day count alone.
    const QList<Case> cases = {
        {QDate(2025, 5, 1), 30, AgingBucket::days1to30},
        {QDate(2025, 4, 30), 31, AgingBucket::days31to60},
        {QDate(2025, 4, 1), 60, AgingBucket::days31to60},
        {QDate(2025, 3, 31), 61, AgingBucket::days60plus},
        {QDate(2025, 5, 31), 0, AgingBucket::days1to30},
        {QDate(2025, 6, 1), 0, AgingBucket::current},
        {std::nullopt, 0, AgingBucket::current},
    };
    for (const Case& c : cases) {
        const Invoice invoice = agingInvoice("i", "Acme", c.due);
        SCOPED_TRACE(c.due ? c.due->toString(Qt::ISODate).toStdString() : "no due date");
        EXPECT_EQ(daysPastDue(invoice, kEndOfMay), c.days);
        EXPECT_EQ(bucketFor(invoice, kEndOfMay), c.bucket);
    }
    EXPECT_EQ(agingBucketLabel(AgingBucket::days1to30), QStringLiteral("1–30 days"));
    EXPECT_EQ(agingBucketLabel(AgingBucket::days31to60), QStringLiteral("31–60 days"));
    EXPECT_EQ(agingBucketLabel(AgingBucket::days60plus), QStringLiteral("60+ days"));
}

TEST(ApAging, AsAtPresetsNameTheLastDayAtOneSecondToMidnight)
{
    struct Case {
        QDate today;
        AsAtPreset preset;
        QDate day;
    };
    // February must step back into the year before, 1 October must give the quarter that ended the
    // day before, and March 2024 must find the leap day.
    const QList<Case> cases = {
        {QDate(2025, 2, 15), AsAtPreset::endLastQuarter, QDate(2024, 12, 31)},
        {QDate(2025, 10, 1), AsAtPreset::endLastQuarter, QDate(2025, 9, 30)},
        {QDate(2025, 5, 20), AsAtPreset::endLastQuarter, QDate(2025, 3, 31)},
        {QDate(2025, 8, 2), AsAtPreset::endLastQuarter, QDate(2025, 6, 30)},
        {QDate(2025, 1, 9), AsAtPreset::endLastMonth, QDate(2024, 12, 31)},
        {QDate(2024, 3, 9), AsAtPreset::endLastMonth, QDate(2024, 2, 29)},
        {QDate(2025, 1, 9), AsAtPreset::today, QDate(2025, 1, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The time of day passed in, 10:30, has no effect on the result.
        EXPECT_EQ(resolveAsAt(c.preset, QDateTime(c.today, QTime(10, 30))), QDateTime(c.day, QTime(23, 59, 59)));
    }
    const Invoice undated = agingInvoice("i", "Acme", std::nullopt);
    for (const AsAtPreset preset : kAsAtPresets)
        EXPECT_EQ(bucketFor(undated, resolveAsAt(preset, kEndOfMay)), AgingBucket::current);
}

TEST(ApAging, ReportAgesWhatIsOwedAndSplitsSuppliersByExactName)
{
    // The two spellings of the supplier differ in case alone and must stay apart.
    const QList<Invoice> open = {
        agingInvoice("a1", "acme", QDate(2025, 5, 20), 10),
        agingInvoice("a2", "Acme", QDate(2025, 5, 1), 500),
        agingInvoice("a3", "Acme", QDate(2025, 3, 1), 40),
        agingInvoice("a4", "Acme", std::nullopt, 7.25),
        agingInvoice("a5", "Acme", QDate(2025, 7, 1), 3),
    };
    // a2 has £200 paid against it.
    const AgingReport report = buildAgingReport(open, kEndOfMay,
        [](const Invoice& invoice) { return invoice.id == "a2" ? pence::fromPounds(300) : fullAmount(invoice); });

    // 725 for the undated a4 and 300 for a5, which is not due until July.
    EXPECT_EQ(report.buckets[0], (AgingBucketSummary{AgingBucket::current, 1025, 2}));
    // a1 adds 1000 and a2 adds the 30000 still owed, not its full 50000.
    EXPECT_EQ(report.buckets[1], (AgingBucketSummary{AgingBucket::days1to30, 31000, 2}));
    EXPECT_EQ(report.buckets[2], (AgingBucketSummary{AgingBucket::days31to60, 0, 0}));
    EXPECT_EQ(report.buckets[3], (AgingBucketSummary{AgingBucket::days60plus, 4000, 1}));

    ASSERT_EQ(report.sections.size(), 2);
    EXPECT_EQ(report.sections[0].supplierName, QStringLiteral("Acme"));
    EXPECT_EQ(report.sections[1].supplierName, QStringLiteral("acme"));
    EXPECT_EQ(report.sections[0].totalPence, 30000 + 4000 + 725 + 300);
    QStringList order;
    // An aged entry leads back to its invoice through the report, which is how the ids are found.
    for (const AgedInvoice& aged : report.sections[0].invoices)
        order.append(report.invoiceOf(aged).id);
    // Most days past due first, then by due date with none last.
    EXPECT_EQ(order, (QStringList{"a3", "a2", "a5", "a4"}));

    qint64 sections = 0;
    for (const AgingSupplierSection& section : report.sections)
        sections += section.totalPence;
    // Buckets and sections split the same money: 1025 + 31000 + 4000 is 36025, as is 35025 for
    // Acme plus 1000 for acme.
    EXPECT_EQ(report.totalPence(), sections);
}

TEST(ApAging, NothingOpenGivesFourEmptyBuckets)
{
    const AgingReport report = buildAgingReport({}, kEndOfMay, fullAmount);
    // Buckets are present even when empty and follow the order of kAgingBuckets, so they can be
    // read by position.
    for (size_t i = 0; i < report.buckets.size(); ++i) {
        EXPECT_EQ(report.buckets[i].bucket, kAgingBuckets[i]);
        EXPECT_EQ(report.buckets[i].totalPence, 0);
        EXPECT_EQ(report.buckets[i].count, 0);
    }
    EXPECT_TRUE(report.sections.isEmpty());
}

} // namespace
