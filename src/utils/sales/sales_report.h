#pragma once

#include "models/bar_identity.h"
#include "models/bar_pricing_config.h"
#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_order.h"
#include "models/sales/line_revenue.h"
#include "models/sales/sales_group.h"
#include "models/sales/sales_report_filter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace ravelin {

// The line meta of every variant of the catalogue, by variant id: its product's type,
// tags and vendor, and its cost, or where it has none the estimate from its price (with
// its product's bar flag), else 0. A later variant of one id replaces an earlier one.
//
// Each variant also keeps what a report works out of it once rather than for every
// line it sells on: its product's title and its own, the product group's label they
// make, whether it is the bar's by tag and by title under the bar identity the lookup
// was made with, and its category and vendor as places in the lookup's lists of them.
class SalesLineMetaLookup {
public:
    // What a report reads of every line comes first, next to the id it finds the
    // variant by, so that a line's look-up loads as little memory as it can.
    struct Variant {
        QString id;
        QString label; // what the two titles make as a product group's label
        QString title; // its product's
        bool barTagged = false;
        bool titleIsBar = false;
        int category = -1; // in categories(); -1 where the meta names none (the line's own type decides)
        int vendor = -1;   // in vendors()
        SalesLineMeta meta;
        QString variantTitle; // its own
    };

    SalesLineMetaLookup() = default;

    // The variant of the id, if the catalogue has it.
    const Variant* find(QStringView variantId) const;
    // Hints for a pass that finds ids a few steps on, each only starting loads: where
    // find would first look for the id; with that in the cache, the variant it likely
    // leads to; with that in the cache too, its label's text.
    void prefetchSlotOf(QStringView variantId) const;
    void prefetchVariantOf(QStringView variantId) const;
    void prefetchLabelOf(QStringView variantId) const;
    qsizetype size() const { return variants_.size(); }
    // The identity the variants' bar flags were worked out under.
    const BarIdentity& barIdentity() const { return barIdentity_; }
    // The distinct categories and vendors the variants name.
    const QStringList& categories() const { return categories_; }
    const QStringList& vendors() const { return vendors_; }

    friend SalesLineMetaLookup salesLineMetaLookup(
        const Catalogue& catalogue, const BarIdentity& barIdentity, const BarPricingConfig& barPricing);

private:
    // A place in the open-addressed index of the ids: the top half of the id's hash and
    // the variant's place (-1 for an empty slot).
    struct Slot {
        quint32 tag = 0;
        int place = -1;
    };
    static size_t hashOf(QStringView id);
    // The first variant along the id's slots that holds its tag and is the same by
    // `same`; none at an empty slot.
    template <typename Same>
    const Variant* probe(QStringView id, Same same) const;
    // The first variant whose slot holds the id's tag, its text not compared.
    const Variant* likelyVariant(QStringView id) const;

    BarIdentity barIdentity_;
    QList<Variant> variants_;
    std::vector<Slot> slots_;
    QStringList categories_;
    QStringList vendors_;
};
SalesLineMetaLookup salesLineMetaLookup(
    const Catalogue& catalogue, const BarIdentity& barIdentity, const BarPricingConfig& barPricing);

// What the report knows of a line: the catalogue's entry for its variant, else the
// line's own product type, no tags, no vendor, and the estimate from the price it was
// sold at (bar by its title), else 0.
SalesLineMeta salesLineMetaFor(const OrderLineItem& line, const SalesLineMetaLookup& lookup,
    const BarMatcher& bar, const BarPricingConfig& barPricing);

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
