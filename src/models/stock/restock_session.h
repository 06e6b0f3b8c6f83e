#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The restock session document ("restock_active/session"), shared by every device of a
// store, and the local draft that copies this device's last full save of it. Both are
// plain maps with these fields; readers take them field by field.
struct RestockSession {
    static inline const QString kSavedAt = QStringLiteral("savedAt");
    static inline const QString kSavedBy = QStringLiteral("savedBy");
    static inline const QString kSavedByDeviceId = QStringLiteral("savedByDeviceId");
    static inline const QString kFromLocationId = QStringLiteral("fromLocationId");
    static inline const QString kToLocationId = QStringLiteral("toLocationId");
    static inline const QString kSinceDate = QStringLiteral("sinceDate");
    // Where earlier versions kept the since-date; read, never written.
    static inline const QString kDateOverride = QStringLiteral("dateOverride");
    static inline const QString kSelectedSizes = QStringLiteral("selectedSizes");
    static inline const QString kCategoryFilter = QStringLiteral("categoryFilter");
    static inline const QString kGroupByType = QStringLiteral("groupByType");
    static inline const QString kShowOutOfStock = QStringLiteral("showOutOfStock");
    static inline const QString kShowRecentlySold = QStringLiteral("showRecentlySold");
    static inline const QString kHideOverstockedSold = QStringLiteral("hideOverstockedSold");
    static inline const QString kShowMinMax = QStringLiteral("showMinMax");
    static inline const QString kItems = QStringLiteral("items");

    // The fields of one entry of `items`.
    static inline const QString kProductId = QStringLiteral("productId");
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kReason = QStringLiteral("reason");
    static inline const QString kFromStock = QStringLiteral("fromStock");
    static inline const QString kToStock = QStringLiteral("toStock");
    static inline const QString kSoldQty = QStringLiteral("soldQty");
    static inline const QString kMaxQuantity = QStringLiteral("maxQuantity");
    static inline const QString kMaxWasNull = QStringLiteral("maxWasNull");
    static inline const QString kIncluded = QStringLiteral("included");
    static inline const QString kQuantity = QStringLiteral("quantity");
    static inline const QString kFoundStock = QStringLiteral("foundStock");
    static inline const QString kEditedMaxNormal = QStringLiteral("editedMaxNormal");
    static inline const QString kEditedMaxDecember = QStringLiteral("editedMaxDecember");
    static inline const QString kEditedMinStock = QStringLiteral("editedMinStock");
    // The device whose picking list last wrote the entry's figures.
    static inline const QString kPickedByDeviceId = QStringLiteral("pickedByDeviceId");

    // The local draft: box "restock_draft", key "draft". `inStore` (the draft's alone)
    // says the store took the save it copies, so a draft whose session has gone from the
    // store since is of a restock submitted or discarded elsewhere.
    static inline const QString kInStore = QStringLiteral("inStore");
    static inline const QString kDraftBox = QStringLiteral("restock_draft");
    static inline const QString kDraftKey = QStringLiteral("draft");

    // The entries of `items`; none when the field is absent or not a list.
    static QVariantList items(const QVariantMap& session);
    // `sinceDate`, else `dateOverride`, as ISO-8601 text; none when neither holds a
    // valid date.
    static std::optional<QDateTime> sinceDate(const QVariantMap& session);
};

} // namespace ravelin
