#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The shared margin, rounding and promotion rules of proposed selling prices. Selling
// prices are shelf prices in pounds including VAT at 20 %; costs are per bottle in
// pounds excluding VAT; margins are fractions of the net selling price (0.30 is 30 %).
// Nothing here stores, reads a setting or fails.
namespace ravelin::pricing {

inline constexpr double kVatFactor = 1.2;

// How a proposed price is rounded: to the nearest penny, 0.25, 0.50 or whole pound.
enum class RoundMode { none, p25, p50, p1 };
// The names a setting stores, in the order of the values.
inline constexpr std::array<const char*, 4> kRoundModeNames = {"none", "p25", "p50", "p1"};

// "None", "25p", "50p", "£1".
QString roundModeLabel(RoundMode mode);
// The mode a setting names; none for any other text.
std::optional<RoundMode> roundModeFromName(const QString& name);

// One proposed promotion price, made only by promoCandidates.
struct PromoCandidate {
    double price = 0; // a multiple of 0.50
    double margin = 0; // the gross margin at price; 0 when there is none
    double saving = 0; // the current price minus price, at least 0.25
    bool atFloor = false; // proposed as the 25 % margin floor

    bool operator==(const PromoCandidate&) const = default;
};

// (sell / 1.2 − cost) / (sell / 1.2), not clamped; none when sell / 1.2 is not above 0.
std::optional<double> grossMarginFraction(double sell, double cost);
// cost × 1.2 / (1 − margin), the margin clamped to 0..0.99; not rounded.
double sellForMarginPct(double cost, double margin);
// The price that keeps on the new cost the margin the current price made on the old
// one; 30 % when that margin is not strictly between 0 and 1. Not rounded.
double sellPreservingMargin(double currentSell, double oldCost, double newCost);
// The nearest multiple of the mode's step, a half-way value away from zero.
double roundPrice(RoundMode mode, double price);
// 10, 15 and 20 % off and the 25 % margin floor, each to the nearest 0.50, kept when at
// or above the floor and at least 0.25 below the current price, each price once;
// mildest saving first. Empty without a cost or price, or at a margin of 25 % or less.
QList<PromoCandidate> promoCandidates(double cost, double currentPrice);

} // namespace ravelin::pricing
