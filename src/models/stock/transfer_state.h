#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/transfer_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// How far the submission of a transfer got, kept until the transfer completes so that
// submitting again skips the steps done and sends a move whose answer was lost again
// under the same key (done once by the store) instead of moving the bottles twice.
struct TransferProgress {
    QString transferId;
    bool claimed = false; // the shared session names this device and transfer
    bool correctionsSet = false;
    bool shopRaised = false;
    // The move's attempt, part of its key: a refused move is made again afresh.
    int moveAttempt = 0;
    std::optional<QJsonObject> preparedMove; // sent, or about to be, under the attempt's key
    bool moved = false;

    bool operator==(const TransferProgress&) const = default;
};

// The storage-to-shop transfer under preparation: the two locations, the lines in
// picking order, whether a submission runs and the last submission's error.
struct TransferState {
    std::optional<ShopifyLocation> fromLocation;
    std::optional<ShopifyLocation> toLocation;
    QList<TransferItem> items;
    bool isSubmitting = false;
    std::optional<QString> error;
    std::optional<TransferProgress> progress;

    bool operator==(const TransferState&) const = default;

    bool isReady() const { return fromLocation && toLocation && !items.isEmpty(); }
};

} // namespace ravelin
