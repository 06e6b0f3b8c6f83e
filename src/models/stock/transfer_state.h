#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/transfer_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The storage-to-shop transfer under preparation: the two locations, the lines in
// picking order, whether a submission runs, the last submission's error and, once it
// was first submitted, the id of its journal entry (models/stock/restock_transfer_plan).
struct TransferState {
    std::optional<ShopifyLocation> fromLocation;
    std::optional<ShopifyLocation> toLocation;
    QList<TransferItem> items;
    bool isSubmitting = false;
    std::optional<QString> error;
    std::optional<QString> transferId;

    bool operator==(const TransferState&) const = default;

    bool isReady() const { return fromLocation && toLocation && !items.isEmpty(); }
};

} // namespace ravelin
