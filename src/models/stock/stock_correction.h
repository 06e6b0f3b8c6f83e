#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// A new available quantity for one item of a session, at the session's location. With
// the available quantity read from the online store when the correction was worked out,
// the store sets it only while it still holds that quantity (a sale since then fails
// the correction); without one the quantity is read just before it is sent.
struct StockCorrection {
    QString variantId;
    qint64 quantity = 0;
    std::optional<qint64> expectedAvailable;

    bool operator==(const StockCorrection&) const = default;
};

} // namespace ravelin
