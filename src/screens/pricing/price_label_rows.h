#pragma once

#include "models/pricing/price_label_change.h"

#include <QList>
#include <QString>

namespace ravelin::pricing {

// The price line of a label entry: "£20.00 → £18.50", then the difference "(£1.50)",
// "+" only for a rise, which is shown green; a fall or no change is shown red.
struct PriceChangeText {
    QString prices;
    QString difference;
    bool rise = false;
};
PriceChangeText priceChangeText(double oldPrice, double newPrice);

// The product name, with " · " and the variant title unless it is "Default Title".
QString labelTitle(const PriceLabelChange& change);
// "Sell at RRP" or "Compare at RRP".
QString modeLabel(PriceUpdateMode mode);
// "4 Mar 2026", "—" for none.
QString labelDate(const std::optional<QDateTime>& at);

// The Pending tab's entries: not acknowledged, new products first, newest first within
// each kind.
QList<PriceLabelChange> pendingEntries(const QList<PriceLabelChange>& queue);
// "2 new products · 1 price change", each part only when it counts something.
QString pendingSummary(const QList<PriceLabelChange>& pending);

// One row of the Archived tab: a month heading ("March 2026") or the place of an entry
// under it.
struct ArchivedRow {
    QString heading;
    qsizetype entry = -1; // in the list's entries; -1 for a heading
};
// The acknowledged entries in the queue's order, under the month of their change; the
// months in the order of their first entry.
struct ArchivedList {
    QList<PriceLabelChange> entries; // in the rows' order
    QList<ArchivedRow> rows;
};
ArchivedList archivedList(const QList<PriceLabelChange>& queue);

} // namespace ravelin::pricing
