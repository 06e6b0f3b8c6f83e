#pragma once

#include "models/accounting/accounting_period.h"
#include "models/sales/sales_group.h"
#include "models/sales/sales_report_filter.h"

#include <QString>

namespace ravelin {

// The sales report's words and figures, shared by its tab and its exports.

// "£1,234.56" and "£1,235": money on the tab, grouped by thousands.
QString reportMoney(double pounds);
QString reportMoney0(double pounds);
// "1 Apr 2025".
QString reportDate(const QDate& day);
// "1 Apr 2025 – 30 Apr 2025".
QString reportRangeText(const DateRange& range);
// The trend chart's word for the grouping: "daily", "weekly", "monthly".
QString groupingAdjective(SalesGrouping grouping);
// The tick under a bucket's bar: its day of the month (day and week buckets) or its
// month's first letter; empty for a key that is not a date.
QString bucketTick(const QString& key, SalesGrouping grouping);
// A bucket as a row names it: "Wed 9 Apr", "Week of Mon 7 Apr", "Apr 2025"; a key that
// is not a date is itself.
QString bucketLabel(const QString& key, SalesGrouping grouping);
// The one-line description of the active filters that the PDF prints:
// "channels Shop/Bar, fulfilled only"; empty without a filter.
QString summariseFilter(const SalesReportFilter& filter);
// "Shop", "Bar", "Online".
QString revenueStreamLabel(RevenueStream stream);

// The e-mail that carries the report: its subject and body.
QString salesReportEmailSubject(SalesDimension dimension, const DateRange& range);
QString salesReportEmailBody(SalesDimension dimension, const DateRange& range, const SalesReport& report);

} // namespace ravelin
