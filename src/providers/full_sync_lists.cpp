/*
 * Walks the lists in the order they were added, so the names come in the order of the reloads.
 */
#include "providers/full_sync_lists.h"

namespace ravelin {

QStringList FullSyncLists::names() const
{
    QStringList names;
    for (const List& list : lists_)
        names.append(list.name);
    return names;
}

void FullSyncLists::reloadAll(state::ProviderContainer& container) const
{
    for (const List& list : lists_)
        list.reload(container);
}

} // namespace ravelin
