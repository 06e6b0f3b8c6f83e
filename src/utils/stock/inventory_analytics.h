#pragma once

#include "models/online_store/catalogue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// How fast a product sold over the velocity window (90 days).
enum class VelocityCategory { fast, normal, slow, dead };

// One catalogue product's stock, valued at retail and at cost, in whole pence.
struct ProductAnalytics {
    // The product the figures are of, shared with the catalogue: its title and vendor
    // are read from it, never copied (tens of thousands of rows are made at a time).
    ProductRecord product;
    qint64 units = 0; // every level's available quantity; negative levels count
    qint64 retailPence = 0; // units × selling price, summed over the variants
    qint64 costPence = 0; // units × recorded cost, else the cost estimated from the price
    bool hasCost = false; // some variant has a recorded cost above 0
    qint64 unitsSold = 0; // over the velocity window; 0 before it is loaded
    VelocityCategory velocity = VelocityCategory::dead;

    const QString& title() const { return product->title; }
    // None when the product has none or an empty one.
    std::optional<QString> vendor() const
    {
        return product->vendor && !product->vendor->isEmpty() ? product->vendor : std::nullopt;
    }

    bool operator==(const ProductAnalytics&) const = default;
};

struct AbcTierSummary {
    qint64 count = 0;
    qint64 valuePence = 0;
    double valueShare = 0; // of the total retail value
    double productShare = 0; // of the number of products

    bool operator==(const AbcTierSummary&) const = default;
};

// Tier A: the most valuable products up to 70 % of the retail value (at least the most
// valuable one); B: those after them up to 90 %; C: the rest.
struct AbcSummary {
    AbcTierSummary a;
    AbcTierSummary b;
    AbcTierSummary c;

    bool operator==(const AbcSummary&) const = default;
};

struct InventoryAnalyticsState {
    QList<ProductAnalytics> products; // most retail value first
    bool velocityLoaded = false;

    bool operator==(const InventoryAnalyticsState&) const = default;

    qint64 totalUnits() const;
    qint64 totalRetailPence() const;
    qint64 totalCostPence() const;
    bool hasCostData() const;
    AbcSummary abcSummary() const;
};

// Units sold per variant id.
using VariantVelocity = QHash<QString, qint64>;

// The velocity class of the units sold in the window.
VelocityCategory velocityOf(qint64 unitsSold);

// Every product of the catalogue, in catalogue order, valued and classed, then sorted
// by retail value, most first. Without velocity every product is dead with 0 sold.
InventoryAnalyticsState computeInventoryAnalytics(
    const Catalogue& products, const VariantVelocity& velocity = {}, bool velocityLoaded = false);

// The ABC tiers of products sorted by retail value, most first, whose values sum to
// the total given.
AbcSummary abcSummaryOf(const QList<ProductAnalytics>& byValue, qint64 totalRetailPence);

} // namespace ravelin
