#pragma once

#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The session open on this device, as the engine holds it.
struct StockTakeActiveState {
    StockTakeSession session;
    // In the order they were made, or as the store last delivered them.
    StockTakeItems items;
    // Variant ids of the counts made on this device, oldest first; memory only.
    QStringList scanHistory;
    bool isApplying = false;
    // The text of the last failure of applying corrections.
    std::optional<QString> applyError;
    // The last failure was the online store refusing the corrections (a quantity changed
    // since it was read among them), not a failure to reach it.
    bool applyRefused = false;
    // While applying: the corrections the online store has taken so far, of those sent.
    qsizetype appliedSoFar = 0;
    qsizetype applyingCount = 0;

    bool operator==(const StockTakeActiveState&) const = default;

    qsizetype totalCount() const { return items.size(); }
    // Counted and skipped items.
    qsizetype countedCount() const { return items.countedCount(); }
    // countedCount over totalCount; 0 without items.
    double progressFraction() const;
    // The pending items that closing may offer to set to zero: those not zeroed yet.
    QList<StockTakeItem> itemsToZero() const;
};

// The last session opened on this device (box "stock_take_draft", key "draft"), so that
// the list screen can offer to go back to it.
struct StockTakeDraft {
    static inline const QString kBox = QStringLiteral("stock_take_draft");
    static inline const QString kKey = QStringLiteral("draft");
    static inline const QString kSessionId = QStringLiteral("sessionId");
    static inline const QString kLocationId = QStringLiteral("locationId");
    static inline const QString kLocationName = QStringLiteral("locationName");
    static inline const QString kSavedAt = QStringLiteral("savedAt");

    QString sessionId;
    QString locationId;
    QString locationName;
    QDateTime savedAt;

    bool operator==(const StockTakeDraft&) const = default;

    // Every value text; savedAt ISO-8601 local time.
    QVariantMap toMap() const;
    // None unless the map names a session.
    static std::optional<StockTakeDraft> fromMap(const QVariantMap& map);
};

} // namespace ravelin
