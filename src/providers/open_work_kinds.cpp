/*
 * Looks up a kind of open work by its journal name; the first added wins when two share it.
 */
#include "providers/open_work_kinds.h"

#include <algorithm>

namespace ravelin {

const OpenWorkKind* OpenWorkKinds::find(const QString& journalKind) const
{
    const auto found =
        std::find_if(kinds_.cbegin(), kinds_.cend(), [&](const OpenWorkKind& kind) { return kind.journalKind == journalKind; });
    // Points into the list itself, so adding a kind later may invalidate it.
    return found == kinds_.cend() ? nullptr : &*found;
}

} // namespace ravelin
