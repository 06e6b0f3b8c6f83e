#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/suggested_item.h"
#include "utils/online_store/sold_quantities.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ravelin::restock {

// The orders a restock counts are those created after the since-date's UTC day:
// "created_at:>" + yyyy-MM-dd, of at most kRestockOrderLimit orders, newest first.
inline constexpr int kRestockOrderLimit = 250;
QString restockOrdersQuery(const QDateTime& since);
// The since-date chosen by hand; else the last restock; else 30 days before now.
QDateTime restockSinceDate(const std::optional<QDateTime>& chosen, const std::optional<QDateTime>& lastRestock,
    const QDateTime& now);

// The lines of a restock from storage to the shop, from the cached stock at the two
// locations, the units sold and the stock levels in force in the month (1–12): first
// every variant out of stock in the shop, then every one sold since with room in the
// shop, then every one whose total stock is at or below its product's minimum; each
// needs stock in storage, and a variant is listed once, by the first rule it meets.
// Within a rule, lines follow the catalogue's order of products and variants.
QList<SuggestedItem> buildSuggestionLines(
    const Catalogue& catalogue, const QString& fromId, const QString& toId, const SoldTally& sold, int month);

// A line added by hand: 1 bottle when storage has none (at most 10), else the maximum
// in force held to 1..storage.
SuggestedItem manualLine(const ProductRecord& product, const ProductVariant& variant, const QString& fromId,
    const QString& toId, int month);
// The generated lines, then the hand-added lines of the current list (those added
// while the run went on) whose variant the generated lines do not hold, in order.
QList<SuggestedItem> withManualLines(QList<SuggestedItem> generated, const QList<SuggestedItem>& current);
// The list with the line appended; unchanged when a line of the variant is on it.
QList<SuggestedItem> withAddedLine(QList<SuggestedItem> list, SuggestedItem line);

} // namespace ravelin::restock
