#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// What the store has done for one sale. A step marked tried was sent and its outcome
// is not known: it is asked of the store before it is sent again (the draft by the
// sale key it carries, the completion by the draft's order).
struct SaleCompletionProgress {
    bool draftCreationTried = false;
    std::optional<QString> draftOrderId;
    bool completionTried = false;
    std::optional<QString> orderId;
    QString orderName;
    // The order's status page for the customer, when the completion gave it.
    std::optional<QString> statusPageUrl;
    bool fulfilled = false;

    bool operator==(const SaleCompletionProgress&) const = default;
};

} // namespace ravelin
