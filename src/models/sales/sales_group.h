#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// What a sales breakdown groups by. The value names are also the exports' file-name part.
enum class SalesDimension { product, salesperson, stream, category, vendor, time };
inline constexpr SalesDimension kSalesDimensions[] = {SalesDimension::product, SalesDimension::salesperson,
    SalesDimension::stream, SalesDimension::category, SalesDimension::vendor, SalesDimension::time};

// "product", "stream", "time".
QString salesDimensionName(SalesDimension dimension);
// How exports and the table head the dimension: "Product", "Channel", "Period".
QString salesDimensionLabel(SalesDimension dimension);
// The breakdown's chip on the report: "Product", "Channel", "Over time".
QString salesDimensionChipLabel(SalesDimension dimension);

// The size of the report's time buckets, in this order.
enum class SalesGrouping { day, week, month };

// The first day of the bucket that holds the moment, by its local calendar date: that
// date, the Monday of its week, or the first of its month.
QDate bucketStart(SalesGrouping grouping, const QDateTime& moment);

// One row of a sales breakdown. Money is whole pence, summed line by line, so a total
// is always the sum of its rows: revenue VAT-inclusive and net of discounts, cost
// ex-VAT, and the revenue ex-VAT taken off each line at its VAT rate and rounded to the
// penny there, so that a footer casts: it adds the pence of its rows. The lines of one
// order are counted together, so the group keeps the count of its distinct orders.
struct SalesGroup {
    QString key;
    QString label;
    std::optional<QString> subLabel; // the SKU on product rows
    qint64 units = 0;
    qint64 revenuePence = 0;
    qint64 costPence = 0;
    qint64 discountsPence = 0;
    qint64 orders = 0;
    qint64 revenueExVatPence = 0;

    bool operator==(const SalesGroup&) const = default;

    qint64 orderCount() const { return orders; }
    double revenue() const { return double(revenuePence) / 100; }
    double cost() const { return double(costPence) / 100; }
    double discounts() const { return double(discountsPence) / 100; }
    double revenueExVat() const { return double(revenueExVatPence) / 100; }
    // Revenue ex-VAT less cost.
    qint64 grossProfitPence() const { return revenueExVatPence - costPence; }
    double grossProfit() const { return double(grossProfitPence()) / 100; }
    // Gross profit as a fraction of revenue ex-VAT; 0 when that is not above 0.
    double grossMarginPct() const;
    // Revenue per order; 0 without an order.
    double averageOrderValue() const;
};

// The salesperson of an order that names none.
inline const QString kUnattributed = QStringLiteral("Unattributed");

// The sales of a range: one breakdown per dimension (the time buckets in date order,
// the others by revenue, highest first), the totals over every counted line, the gift
// cards sold (kept out of every group) and what was refunded in the range.
struct SalesReport {
    QList<SalesGroup> byProduct;
    QList<SalesGroup> bySalesperson;
    QList<SalesGroup> byStream;
    QList<SalesGroup> byCategory;
    QList<SalesGroup> byVendor;
    QList<SalesGroup> byBucket;
    SalesGroup totals{QString(), QStringLiteral("Total")};
    qint64 giftCardsSoldPence = 0;
    qint64 refundedInPeriodPence = 0;

    bool operator==(const SalesReport&) const = default;

    double giftCardsSold() const { return double(giftCardsSoldPence) / 100; }
    double refundedInPeriod() const { return double(refundedInPeriodPence) / 100; }
    bool hasUnattributed() const;
    const QList<SalesGroup>& breakdown(SalesDimension dimension) const;
};

// What the report knows of an order line from the catalogue.
struct SalesLineMeta {
    std::optional<QString> productType;
    QStringList tags;
    double unitCost = 0; // pounds ex VAT
    std::optional<QString> vendor;

    bool operator==(const SalesLineMeta&) const = default;
};

// The values the salesperson, category and vendor filters offer for a range.
struct SalesFilterOptions {
    QStringList productTypes;
    QStringList salespeople;
    QStringList vendors;

    bool operator==(const SalesFilterOptions&) const = default;
};

} // namespace ravelin
