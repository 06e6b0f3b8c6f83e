/*
 * Works out progress and the items still to be zeroed from the held session, and turns the draft
 * into a flat map and back under shared keys.
 */
#include "providers/stock/stock_take_active_state.h"

#include "models/stored_fields.h"

namespace ravelin {

double StockTakeActiveState::progressFraction() const
{
    // The empty check avoids 0/0, which would be NaN; the casts keep 3 of 12 at 0.25 instead of
    // truncating it to 0.
    return items.isEmpty() ? 0.0 : double(countedCount()) / double(items.size());
}

QList<StockTakeItem> StockTakeActiveState::itemsToZero() const
{
    QList<StockTakeItem> out;
    for (const StockTakeItemRecord& item : items.records()) {
        // Status alone is not enough: applying a correction sets correctionApplied but leaves the
        // status as it was.
        if (item->status == StockTakeItemStatus::pending && !item->correctionApplied)
            out.append(*item);
    }
    return out;
}

QVariantMap StockTakeDraft::toMap() const
{
    return {{kSessionId, sessionId}, {kLocationId, locationId}, {kLocationName, locationName},
        {kSavedAt, stored::isoText(savedAt)}};
}

std::optional<StockTakeDraft> StockTakeDraft::fromMap(const QVariantMap& map)
{
    const QString sessionId = stored::text(map, kSessionId);
    // Only the session id decides; a draft with an empty location or name is still returned.
    if (sessionId.isEmpty())
        return std::nullopt;
    return StockTakeDraft{sessionId, stored::text(map, kLocationId), stored::text(map, kLocationName),
        stored::dateTime(map, kSavedAt)};
}

} // namespace ravelin
