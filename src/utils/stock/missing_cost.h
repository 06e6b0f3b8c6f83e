#pragma once

#include "models/bar_pricing_config.h"
#include "models/online_store/catalogue.h"
#include "utils/stock/report_catalogue.h"
#include "utils/stock/report_variant_figures.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

// Why a variant without a cost price matters: it has stock, it sold in the window, or
// neither.
enum class MissingCostReason { inStock, soldRecently, dormant };
inline constexpr std::array<MissingCostReason, 3> kMissingCostReasons = {
    MissingCostReason::inStock, MissingCostReason::soldRecently, MissingCostReason::dormant};
inline size_t qHash(MissingCostReason reason, size_t seed = 0) noexcept
{
    return ::qHash(int(reason), seed);
}
using MissingCostReasons = QSet<MissingCostReason>;

enum class MissingCostSort { stockDesc, soldDesc, priceDesc, titleAsc };
inline constexpr std::array<MissingCostSort, 4> kMissingCostSorts = {
    MissingCostSort::stockDesc, MissingCostSort::soldDesc, MissingCostSort::priceDesc, MissingCostSort::titleAsc};

// "In stock", "Sold recently", "Dormant".
QString missingCostReasonLabel(MissingCostReason reason);
// "Most stock", "Most sold", "Highest price", "Name (A–Z)".
QString missingCostSortLabel(MissingCostSort sort);

// One variant whose cost is missing, 0 or below; made only by buildMissingCostReport. It
// holds its product's record and the variant's place in it and reads its texts from them
// when asked, so that a copy of it copies no text of its own.
struct MissingCostItem {
    ProductRecord product;
    int variantIndex = 0;
    std::optional<double> sellPrice; // pounds inc VAT
    qint64 stock = 0;
    std::optional<qint64> unitsSold;
    bool bar = false;
    MissingCostReason reason = MissingCostReason::dormant;
    std::optional<double> supplierCost; // pounds ex VAT
    std::optional<QString> supplierName;
    BarPricingConfig barPricing;
    int titleRank = 0; // the shown title's place among the catalogue's (ReportCatalogue)

    const ProductVariant& variant() const { return product->variants.at(variantIndex); }
    const QString& variantId() const { return variant().id; }
    const QString& inventoryItemId() const { return variant().inventoryItemId; }
    const QString& productTitle() const { return product->title; }
    // None for "Default Title".
    std::optional<QString> variantTitle() const;
    const std::optional<QString>& sku() const { return variant().sku; }
    const std::optional<QString>& barcode() const { return variant().barcode; }
    const std::optional<QString>& vendor() const { return product->vendor; }
    // The product title, with " — " and the variant title unless that is "Default Title".
    QString displayTitle() const;
    // The cost worked back from the selling price.
    std::optional<double> estimatedCost() const;
    bool fixable() const { return supplierCost && *supplierCost > 0; }

    bool operator==(const MissingCostItem&) const = default;
};

// Every variant without a positive cost, products in list order and variants in product
// order; bar products as the catalogue's keys tell them, the sales and each suggestion
// (cheapestSuggestion) by its numbering.
QList<MissingCostItem> buildMissingCostReport(const BarPricingConfig& barPricing, const ReportCatalogue& catalogue,
    const VariantSales& sold, const VariantOffers& offers);

struct MissingCostTotals {
    int count = 0;
    int inStock = 0;
    int soldRecently = 0;
    int dormant = 0;
    int fixable = 0;
    qint64 shelfValuePence = 0; // in-stock items with a price, at selling price

    int countOf(MissingCostReason reason) const;
    bool operator==(const MissingCostTotals&) const = default;
};
MissingCostTotals missingCostTotals(const QList<MissingCostItem>& items);

struct MissingCostFilter {
    MissingCostReasons reasons = {MissingCostReason::inStock, MissingCostReason::soldRecently};
    bool onlyFixable = false;
    bool showBar = true;
    QString search;
    MissingCostSort sort = MissingCostSort::stockDesc;

    bool operator==(const MissingCostFilter&) const = default;
};

void sortMissingCost(QList<MissingCostItem>& items, MissingCostSort sort);
// The items the filter keeps (an empty reason set keeps every reason), sorted.
QList<MissingCostItem> filterMissingCost(const QList<MissingCostItem>& items, const MissingCostFilter& filter);

// A cost typed by hand: digits with at most one point (no sign, exponent, NaN or
// infinity), above 0; none for anything else.
std::optional<double> parseTypedCost(const QString& text);

// The question asked before supplier prices are used for `count` items: its title and
// its text.
QString suggestionsQuestionTitle(qsizetype count);
QString suggestionsQuestionText(qsizetype count);
// "Set 1 cost price", "Set 3 cost prices — 4 failed: A, B, C…".
QString suggestionsOutcomeMessage(qsizetype written, const QStringList& failedTitles);

} // namespace ravelin
