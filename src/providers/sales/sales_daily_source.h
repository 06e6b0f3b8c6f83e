#pragma once

#include "providers/payables/daily_sales_source.h"

namespace ravelin {

// The daily sales history as the cash flow reads it.
class SalesHistoryForCashFlow : public DailySalesSource {
public:
    std::optional<QMap<QDateTime, double>> watchDailySales(state::Ref& ref) const override;
    double forecastFor(const QDateTime& date, const QMap<QDateTime, double>& history) const override;
};

} // namespace ravelin
