#pragma once

#include "models/bar_identity.h"
#include "models/bar_pricing_config.h"
#include "models/online_store/catalogue.h"
#include "models/sales/sales_aggregates.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ravelin {

// The unit cost of each line the channel sales read, from one look-up of the whole
// catalogue built for that read: a variant's own cost when it has one above 0, else an
// estimate from the line's sale price (the catalogue price when the line was sold at
// 0), with the bar pricing for the bar's products; none for a line without a variant,
// a variant the catalogue no longer has, or one with no price to go on.
class ChannelCosts {
public:
    ChannelCosts(const Catalogue& catalogue, const BarIdentity& barIdentity, BarPricingConfig barPricing);

    std::optional<UnitCost> costOf(const std::optional<QString>& variantId, double unitPrice) const;
    CostLookup lookup() const;

private:
    // Kept small: the look-up of every sold line goes through a table of these.
    struct Variant {
        double unitCost = 0; // pounds; 0 when the catalogue has none above 0
        double retail = 0; // pounds; 0 when the price does not read
        // The estimate from the catalogue price, which most lines are sold at; 0 when
        // there is none.
        double retailEstimate = 0;
        bool isBar = false;
    };
    double estimate(const Variant& variant, double price) const;
    QHash<QString, Variant> variants_;
    BarPricingConfig barPricing_;
};

} // namespace ravelin
