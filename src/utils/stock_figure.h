#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// The most a stock figure typed by hand may be: the online store keeps quantities as
// 32-bit integers, and refuses a larger one with a confusing message.
inline constexpr qint64 kMostStockFigure = 999'999;

// A stock figure typed into a box: the trimmed text as a whole number from 0 to
// kMostStockFigure; none for anything else (empty, fractional, negative, too large).
std::optional<qint64> parseStockFigure(const QString& text);
// A stock level set by hand, which may be below zero: the trimmed text as a whole
// number, with an optional leading "-", from -kMostStockFigure to kMostStockFigure
// (leading zeros allowed); none for anything else.
std::optional<qint64> parseStockLevel(const QString& text);

} // namespace ravelin
