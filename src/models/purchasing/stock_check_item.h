#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// One product of a supplier stock check: the stock on record and the count, absent
// while not counted.
struct StockCheckItem {
    QString title;
    QString sku;
    qint64 expected = 0;
    std::optional<qint64> counted;

    bool operator==(const StockCheckItem&) const = default;
};

} // namespace ravelin
