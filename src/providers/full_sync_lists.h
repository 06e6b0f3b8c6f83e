#pragma once

#include "state/provider_container.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace ravelin {

// The shared lists and settings that a full data sync loads again from the store, each
// added by its area; the sync discards them in the order they were added. An area can
// also add a step that the sync runs and waits for, once the lists are discarded (the
// catalogue's download).
class FullSyncLists {
public:
    // Gives what it brought, as a count with its noun ("42 products"), or nothing for a
    // step that counts nothing, or throws an error whose message says what failed.
    using Step = std::function<QCoro::Task<QString>(state::ProviderContainer&)>;

    // The provider lives as long as the program (a provider declared at namespace scope).
    template <typename K>
    void add(const K& provider)
    {
        lists_.push_back({provider.name(), [&provider](state::ProviderContainer& container) {
                              container.invalidate(provider);
                          }});
    }

    void addStep(Step step) { steps_.push_back(std::move(step)); }

    // The providers' names, in the order of the sync.
    QStringList names() const;
    const std::vector<Step>& steps() const { return steps_; }
    // Discards each list's value: it starts again from its empty or default value, at once
    // when something listens to it, otherwise when it is next read.
    void reloadAll(state::ProviderContainer& container) const;

private:
    struct List {
        QString name;
        std::function<void(state::ProviderContainer&)> reload;
    };
    std::vector<List> lists_;
    std::vector<Step> steps_;
};

} // namespace ravelin
