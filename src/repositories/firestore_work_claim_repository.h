#pragma once

#include "models/work_claim.h"
#include "repositories/firestore_repository.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

// The shared claims on work two devices can start on the same thing
// ("stores/<id>/work_claims/<key>", models/work_claim.h). A claim is made only where
// none is (a create, never a read then a write), and changed only while it is still at
// the version read, on the embedded store and the cloud alike. Store errors reach the
// caller unchanged.
class FirestoreWorkClaimRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("work_claims");

    FirestoreWorkClaimRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    struct Stored {
        WorkClaim claim;
        // Empty while this store instance has a write of it on its way.
        QString updateTime;
    };
    // The claim as stored now; none when there is none.
    QCoro::Task<std::optional<Stored>> read(QString key) const;
    // Makes the claim; WritePreconditionError (AlreadyExists) when one is there already.
    QCoro::Task<> create(QString key, WorkClaim claim) const;
    // Writes the claim whole while the stored one is still at the version read;
    // WritePreconditionError (Changed) when another write came first.
    QCoro::Task<> replace(QString key, WorkClaim claim, QString updateTime) const;
};

} // namespace ravelin
