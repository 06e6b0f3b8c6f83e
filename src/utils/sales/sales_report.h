#pragma once

#include "models/bar_identity.h"
#include "models/bar_pricing_config.h"
#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_order.h"
#include "models/sales/sales_group.h"
#include "models/sales/sales_report_filter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace ravelin {

// The line meta of every variant of the catalogue, by variant id: its product's type,
// tags and vendor, and its cost, or where it has none the estimate from its price (with
// its product's bar flag), else 0. A later variant of one id replaces an earlier one.
using SalesLineMetaLookup = QHash<QString, SalesLineMeta>;
SalesLineMetaLookup salesLineMetaLookup(
    const Catalogue& catalogue, const BarIdentity& barIdentity, const BarPricingConfig& barPricing);

// What the report knows of a line: the catalogue's entry for its variant, else the
// line's own product type, no tags, no vendor, and the estimate from the price it was
// sold at (bar by its title), else 0.
SalesLineMeta salesLineMetaFor(const OrderLineItem& line, const SalesLineMetaLookup& lookup,
    const BarMatcher& bar, const BarPricingConfig& barPricing);

// The unit price a line was sold at, in pence: the order's own, else the variant's
// current price, else 0.
qint64 soldUnitPence(const OrderLineItem& line);
// The line's sold value less its discount, in pence (negative for a free line with a
// discount).
qint64 lineRevenuePence(const OrderLineItem& line);

// The sales report of the orders: each order that passes the order filters adds its
// refund, each line that passes the line filters counts once in every breakdown and in
// the totals, and gift-card lines count only as gift cards sold, whatever the filter.
// One pass; a pure function of its arguments (and of the local time zone, which dates
// the buckets).
SalesReport buildSalesReport(const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity,
    const SalesReportFilter& filter, const std::function<SalesLineMeta(const OrderLineItem&)>& metaFor);
// The same report with each line's meta as salesLineMetaFor gives it from the lookup,
// read in place and looked up once per product's variant rather than once per line.
SalesReport buildSalesReport(const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity,
    const SalesReportFilter& filter, const SalesLineMetaLookup& lookup, const BarPricingConfig& barPricing);

// The values the report's filters offer over the orders, unfiltered: the salespeople
// ("Unattributed" last), the categories and the vendors of the lines that are not gift
// cards, each distinct and in character-code order; lines take their meta from the
// catalogue only.
SalesFilterOptions salesFilterOptions(const QList<ShopifyOrder>& orders, const SalesLineMetaLookup& lookup);

} // namespace ravelin
