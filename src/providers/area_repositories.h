#pragma once

#include "state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ravelin::platform {
class DocumentStore;
}

namespace ravelin {

class FirestoreRepository;

// The store repositories the areas build, each added by its area with its provider, so
// that what must see every one of them (the check of the database's indexes against
// every query) builds one of each from here.
class AreaRepositories {
public:
    using Build = std::function<std::unique_ptr<FirestoreRepository>(
        std::shared_ptr<platform::DocumentStore> store, QString storeId)>;

    struct Entry {
        QString name; // the provider's
        Build build;
    };

    // The repository of the provider, built as the provider builds it.
    template <typename R>
    void add(const state::Provider<std::shared_ptr<R>>& provider)
    {
        entries_.push_back({provider.name(), [](std::shared_ptr<platform::DocumentStore> store, QString storeId) {
                                return std::unique_ptr<FirestoreRepository>(
                                    std::make_unique<R>(std::move(store), std::move(storeId)));
                            }});
    }

    // In the order the areas added them.
    const std::vector<Entry>& entries() const { return entries_; }
    // One of every repository, for the store.
    std::vector<std::unique_ptr<FirestoreRepository>> buildEach(
        const std::shared_ptr<platform::DocumentStore>& store, const QString& storeId) const;

private:
    std::vector<Entry> entries_;
};

} // namespace ravelin
