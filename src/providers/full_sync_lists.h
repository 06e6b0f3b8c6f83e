#pragma once

#include "state/provider_container.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ravelin {

// The shared lists and settings that a full data sync loads again from the store, each
// added by its area; the sync discards them in the order they were added.
class FullSyncLists {
public:
    // The provider lives as long as the program (a provider declared at namespace scope).
    template <typename K>
    void add(const K& provider)
    {
        lists_.push_back({provider.name(), [&provider](state::ProviderContainer& container) {
                              container.invalidate(provider);
                          }});
    }

    // The providers' names, in the order of the sync.
    QStringList names() const;
    // Discards each list's value: it starts again from its empty or default value, at once
    // when something listens to it, otherwise when it is next read.
    void reloadAll(state::ProviderContainer& container) const;

private:
    struct List {
        QString name;
        std::function<void(state::ProviderContainer&)> reload;
    };
    std::vector<List> lists_;
};

} // namespace ravelin
