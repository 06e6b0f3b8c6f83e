#pragma once

#include "models/stock/restock_item.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace ravelin {

struct RestockMergeResult {
    QList<RestockItem> upserts; // new lines and changed ones, in the generated order
    QList<RestockItem> stale; // generated lines no longer suggested, in list order
    QSet<QString> refreshed; // the ids of the upserts that refresh lines the list holds
};

// Merges freshly generated lines into the list by id (variant and supplier together).
// A line added by hand or while picking is never touched; any other is refreshed with
// the generated figures while keeping its identity and the decisions made on it (the
// supplier, basis, a quantity set by hand, a supplier chosen by hand and who added it),
// and written only when it differs. New lines are moved out of the generated ones.
RestockMergeResult mergeRestockItems(const QList<RestockItem>& existing, QList<RestockItem> generated);
// Whether a refreshed line must be written: a quantity, reason, figure or price differs.
bool differs(const RestockItem& a, const RestockItem& b);
// The fields a merge refreshes on a stored line, besides its quantity.
QStringList mergeRefreshedFields();

// The list's order: lines without a supplier first, then by supplier name (its name,
// else its id) and product title, both ignoring case, then by id.
bool restockLineBefore(const RestockItem& a, const RestockItem& b);
QList<RestockItem> sortedRestockList(QList<RestockItem> lines);
// A sorted list with a merge's lines written into it: each line of a held id takes its
// place (a merge keeps what the order goes by), the others are put in order.
QList<RestockItem> withMergedLines(QList<RestockItem> sorted, const QList<RestockItem>& upserts);

} // namespace ravelin
