#include "utils/purchasing/reorder_suggested_qty.h"

#include <algorithm>

namespace ravelin {

qint64 reorderSuggestedQty(bool byBottle, std::optional<int> packSize, qint64 stock, qint64 target, qint64 notBelowQty)
{
    const qint64 shortfall = target - stock;
    if (shortfall <= 0)
        return notBelowQty;
    if (byBottle)
        return std::min<qint64>(shortfall, 9999);
    const qint64 pack = std::max(1, packSize.value_or(1));
    return std::clamp<qint64>((shortfall + pack - 1) / pack, 1, 99);
}

} // namespace ravelin
