#pragma once

#include "utils/pricing/pricing_table.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The pricing screen's price actions on its selection, as pure sums and texts: the 30 %
// update, a price for a target margin or one typed price. Prices are whole pence and are
// written with two decimals; compare-at prices are never touched.
namespace ravelin::pricing {

// A typed number: digits with at most one point and at least one digit ("19.5", ".5",
// "30."); none for anything else, so no sign, exponent, infinity or NaN gets through.
std::optional<double> typedNumber(const QString& text);

// A typed price in whole pence, from its decimal digits (0.005 is 1p, 0.004 is 0p),
// halves away from zero; none for a value too large to hold.
std::optional<qint64> typedPricePence(double pounds);

// Cost × 1.2 ÷ (1 − margin ÷ 100) in whole pence, worked exactly from the margin's
// decimal digits and rounded once, halves away from zero (cost 1.0050 at 60 is 3.015,
// so £3.02). None without a cost above 0, for a margin not above 0 or not below 100,
// and for a price below a penny.
std::optional<qint64> priceForMarginPence(std::optional<qint64> costTenThousandths, double marginPct);

// "Set to @30% margin" takes the selected filtered rows that have a cost; "Custom price…"
// every selected filtered row. Both in list order.
QList<PricingRow> selectedRows(const QList<PricingRow>& rows, const QList<qsizetype>& filtered,
    const QSet<QString>& selected, bool costRequired);

// The title, or "title — variant title" when the variant has one.
QString priceRowLabel(const PricingRow& row);

// The question of "Update prices?": the count, the first five rows with their 30 %
// price and "…and N more".
QString bulkConfirmText(const QList<PricingRow>& rows);

// What the custom price dialog chose.
struct CustomPriceChoice {
    bool isManual = false;
    double value = 0; // the target margin in percent, or the price in pounds
};

// Whether the dialog's value may be applied: a price of a penny or more in whole pence,
// or a margin above 0 and below 100.
bool customPriceApplies(bool isManual, std::optional<double> value);

// A row's preview in the dialog: "£17.14", "—" for a value that does not apply (or a
// margin price below a penny), or "no cost data" for a margin on a row without a cost.
QString customPricePreview(const PricingRow& row, bool isManual, std::optional<double> value);

// One price to write.
struct PricedRow {
    PricingRow row;
    qint64 pricePence = 0;
};

// The 30 % prices of rows that have a cost.
QList<PricedRow> bulkPricedRows(const QList<PricingRow>& rows);
// The chosen prices; in margin mode a row without a cost is skipped, and no price below
// a penny is ever given.
QList<PricedRow> customPricedRows(const QList<PricingRow>& rows, const CustomPriceChoice& choice);

// "7 prices updated"; after a failure "Update failed: " and the error, and when some of
// the prices were written, how many of them and whether their labels were queued.
QString priceUpdateMessage(int written, int asked, bool labelsQueued, const std::optional<QString>& failure);

} // namespace ravelin::pricing
