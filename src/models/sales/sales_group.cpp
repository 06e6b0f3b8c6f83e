#include "models/sales/sales_group.h"

#include <array>

namespace ravelin {

namespace {

constexpr std::array<const char*, 6> kNames = {"product", "salesperson", "stream", "category", "vendor", "time"};
constexpr std::array<const char*, 6> kLabels = {"Product", "Salesperson", "Channel", "Category", "Vendor", "Period"};

} // namespace

QString salesDimensionName(SalesDimension dimension)
{
    return QString::fromLatin1(kNames[static_cast<size_t>(dimension)]);
}

QString salesDimensionLabel(SalesDimension dimension)
{
    return QString::fromLatin1(kLabels[static_cast<size_t>(dimension)]);
}

double SalesGroup::grossMarginPct() const
{
    const double exVat = revenueExVat();
    return exVat > 0 ? grossProfit() / exVat : 0;
}

double SalesGroup::averageOrderValue() const
{
    const qint64 orders = orderCount();
    return orders > 0 ? revenue / double(orders) : 0;
}

} // namespace ravelin
