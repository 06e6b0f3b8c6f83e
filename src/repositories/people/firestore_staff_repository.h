#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Worked time, the rota and absences.
class FirestoreStaffRepository : public FirestoreRepository {
public:
    static inline const QString kTimeEntries = QStringLiteral("time_entries");
    static inline const QString kRosterShifts = QStringLiteral("roster_shifts");
    static inline const QString kAbsences = QStringLiteral("absences");

    FirestoreStaffRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
