#pragma once

#include "models/online_store/catalogue.h"
#include "utils/stock/report_catalogue.h"
#include "utils/stock/overstock_target.h"
#include "utils/stock/report_variant_figures.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

// How badly a line with stock sells for what is held, worst first.
enum class OverstockBand { dead, veryslow, slow, aboveTarget, healthy };
inline constexpr std::array<OverstockBand, 5> kOverstockBands = {OverstockBand::dead, OverstockBand::veryslow,
    OverstockBand::slow, OverstockBand::aboveTarget, OverstockBand::healthy};

enum class OverstockSort { worstFirst, cashTiedUp, unitsAboveTarget, nameAsc };
inline constexpr std::array<OverstockSort, 4> kOverstockSorts = {
    OverstockSort::worstFirst, OverstockSort::cashTiedUp, OverstockSort::unitsAboveTarget, OverstockSort::nameAsc};

// "Dead", "Very slow", "Slow", "Above target", "Healthy".
QString overstockBandLabel(OverstockBand band);
// "Worst first", "Most cash tied up", "Most above target", "Name A–Z".
QString overstockSortLabel(OverstockSort sort);

// A variant's unit cost ex VAT in pounds and whether the online store records it (else it
// is the cheapest supplier price per bottle); no cost when neither is known.
struct ResolvedCost {
    std::optional<double> unitCost;
    bool recorded = false;

    bool operator==(const ResolvedCost&) const = default;
};

// The recorded cost when above 0, else the offers' lowest bottle cost (lowestBottleCost).
ResolvedCost resolveCost(const std::optional<double>& recordedCost, const std::optional<double>& lowestOffer);

// One variant with stock and the figures that judge it; never changed once made.
struct OverstockItem {
    ProductRecord product;
    qint64 unitsSold = 0;
    qint64 stock = 0; // available, summed over every level
    qint64 target = 0;
    std::optional<double> unitCost; // pounds ex VAT
    double price = 0; // pounds inc VAT, 0 when the variant's price does not parse
    int variantIndex = 0;
    int windowDays = 0;
    int titleRank = 0; // the product title's place among the catalogue's (ReportCatalogue)
    bool costRecorded = false;

    const ProductVariant& variant() const { return product->variants.at(variantIndex); }
    // The product title, with " — " and the variant title unless that is "Default Title".
    QString displayTitle() const;
    // Months the stock lasts at the window's rate of sale; none when nothing sold.
    std::optional<double> monthsOfCover() const;
    OverstockBand band() const;
    // stock − target, held to 0..999999.
    qint64 unitsAboveTarget() const;
    // unitCost × stock, in pounds; none without a cost.
    std::optional<double> cashTiedUp() const;
    std::optional<double> excessCashTiedUp() const;
    std::optional<double> currentMarginFraction() const;

    bool operator==(const OverstockItem&) const = default;
};


// Every variant with stock of 1 or more that is not healthy, sorted worst first; the
// sales and offers by the catalogue's numbering.
QList<OverstockItem> buildOverstockItems(const ReportCatalogue& catalogue, const VariantSales& sold,
    const VariantOffers& offers, int windowDays, int month);
QList<OverstockItem> sortOverstockItems(QList<OverstockItem> items, OverstockSort sort);

struct CashTiedUp {
    qint64 pence = 0; // over the lines with a cost, each rounded to pence
    int unpriced = 0; // lines without a cost

    bool operator==(const CashTiedUp&) const = default;
};
CashTiedUp totalCashTiedUp(const QList<OverstockItem>& items);
// The excess cash tied up over the lines with a cost, in pence.
qint64 totalExcessCashTiedUp(const QList<OverstockItem>& items);

} // namespace ravelin
