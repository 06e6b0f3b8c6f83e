#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace ravelin {

// What a sales breakdown groups by. The value names are also the exports' file-name part.
enum class SalesDimension { product, salesperson, stream, category, vendor, time };

// "product", "stream", "time".
QString salesDimensionName(SalesDimension dimension);
// How exports head the dimension: "Product", "Channel", "Period".
QString salesDimensionLabel(SalesDimension dimension);

// One row of a sales breakdown. Money is pounds: revenue VAT-inclusive and net of
// discounts, cost ex-VAT; every sale is taken as 20 % VAT-inclusive.
struct SalesGroup {
    QString key;
    QString label;
    std::optional<QString> subLabel; // the SKU on product rows
    qint64 units = 0;
    double revenue = 0;
    double cost = 0;
    double discounts = 0;
    QSet<QString> orderIds;

    bool operator==(const SalesGroup&) const = default;

    qint64 orderCount() const { return orderIds.size(); }
    double revenueExVat() const { return revenue / 1.2; }
    // Revenue ex-VAT less cost.
    double grossProfit() const { return revenueExVat() - cost; }
    // Gross profit as a fraction of revenue ex-VAT; 0 when that is not above 0.
    double grossMarginPct() const;
    // Revenue per order; 0 without an order.
    double averageOrderValue() const;
};

// The sales of a range: its totals over every counted line, the gift cards sold (kept
// out of every group) and what was refunded in the range.
struct SalesReport {
    SalesGroup totals;
    double giftCardsSold = 0;
    double refundedInPeriod = 0;

    bool operator==(const SalesReport&) const = default;
};

} // namespace ravelin
