#pragma once

#include "providers/setting_notifier.h"
#include "repositories/firestore_repository.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {
class AreaRegistry;
}

namespace ravelin::test {

// An area that the application does not have, made of nothing but its own files: a
// cellar-door screen in the side navigation behind its own key, a shared setting, a
// collection with one query and a list that a full data sync loads again.
inline const QString kCellarDoorPath = QStringLiteral("/cellar-door");
inline const QString kCellarDoorKey = QStringLiteral("cellarDoor");

class CellarVisitRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("cellar_visits");

    CellarVisitRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId);
    QList<RepositoryQuery> queries() const override;
};

extern const state::NotifierProvider<Setting<bool>> cellarDoorOpenProvider;
extern const state::Provider<std::shared_ptr<CellarVisitRepository>> cellarVisitRepositoryProvider;
// A fresh value at every build, so that a reload shows.
extern const state::Provider<std::shared_ptr<const int>> cellarVisitsProvider;

void registerCellarDoorArea(AreaRegistry& registry);

} // namespace ravelin::test
