#pragma once

#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// The items a stock-take report lists, each table in its order: the corrections already
// applied, the differences counted but not yet applied, and how many items are still
// pending. Skipped items, and counts without a difference that were not applied, are in
// none. The items stay owned by the list they came from.
struct StockTakeReportGroups {
    QList<const StockTakeItem*> applied;
    QList<const StockTakeItem*> remaining;
    qint64 notCounted = 0;

    static StockTakeReportGroups of(const StockTakeItems& items, bool scanOrder);
};

// The order of the report's tables: in scan order, by the first count's time, earliest
// first, an item never counted before all others; otherwise by the size of the
// difference, largest first (0 without a count). Ties are left in no fixed order.
bool sortItems(const StockTakeItem& a, const StockTakeItem& b, bool scanOrder);

// "Full Count", "Partial Count — " + the filter, "Cycle Count", "Spot Check".
QString stockTakeKindText(const StockTakeSession& session);

// The printable report of one session, A4 portrait with 32 pt margins: the header on
// every page, the inventory summary when there is one, the applied corrections, the
// remaining differences and the count of items not yet counted, with the price and cost
// columns when asked. Built on the thread pool.
QCoro::Task<QByteArray> buildStockTakePdf(StockTakeSession session, StockTakeItems items, bool showCostAndPrice,
    bool scanOrder, std::optional<StockTakeSummary> summary);

// "stock_take_" + the location name with blanks and what no file name may hold made
// "_", "_", the day the session started (local, yyyy-MM-dd) and ".pdf", made safe.
QString stockTakeReportFileName(const StockTakeSession& session);

} // namespace ravelin
