#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The mark-up calculator's sums: a selling price as a mark-up on cost, at the standard
// VAT rate, in whole pence. Mark-up here is on cost, not the margin of the pricing rules.
namespace ravelin::markup {

// A mark-up's selling price without and with VAT, its VAT and its profit (without VAT).
struct MarkupResult {
    qint64 exVatPence = 0;
    qint64 vatPence = 0;
    qint64 incVatPence = 0;
    qint64 profitPence = 0;

    bool operator==(const MarkupResult&) const = default;
};

// The price ex VAT is the cost × (1 + mark-up ÷ 100) to the nearest penny, halves away
// from zero; the VAT is 20 % of that, likewise; the price inc VAT their sum and the
// profit the price ex VAT less the cost. The mark-up is in hundredths of a percent
// (1250 is 12.5 %). None without a cost above 0 or without a mark-up; a mark-up of 0
// is one.
std::optional<MarkupResult> markupOn(std::optional<qint64> costPence, std::optional<qint64> markupHundredths);

// What an amount field keeps of the text typed into it: its leading digits, at most one
// point and at most two digits after it. Anything else ends it ("1e3" keeps "1"; text
// that starts otherwise keeps nothing).
QString keptAmountText(const QString& typed);

// A kept text read in hundredths (pence, or hundredths of a percent); none for empty
// text, a lone point, or a billion or more.
std::optional<qint64> hundredthsOf(const QString& kept);

// A mark-up as its card's pill writes it: "15%", "12.5%".
QString markupLabel(qint64 markupHundredths);

} // namespace ravelin::markup
