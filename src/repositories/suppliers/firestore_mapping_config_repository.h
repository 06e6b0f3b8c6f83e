#pragma once

#include "models/suppliers/mapping_config.h"
#include "repositories/firestore_repository.h"

#include <qcoro/qcorotask.h>

namespace ravelin {

// The matching vocabulary, one document ("mapping_config/config"). A whole write names
// the version it was worked from, so the document another device wrote since is never
// replaced; a supplier's substitutions are written alone.
class FirestoreMappingConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("mapping_config");
    static inline const QString kDocument = QStringLiteral("config");

    // The vocabulary as read, and the version of the document it came from.
    struct Stored {
        MappingConfig config;
        bool exists = false;
        // Empty when the document does not exist, or when this device still has a
        // write of it on its way.
        QString updateTime;
    };

    FirestoreMappingConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The built-in vocabulary when the document does not exist; fails for a document
    // it cannot read.
    QCoro::Task<MappingConfig> get() const;
    QCoro::Task<Stored> read() const;
    // Replaces the document with the vocabulary while it is still the version read
    // (creates it when it did not exist): a plain set, so a field the vocabulary
    // leaves out goes. WritePreconditionError when another write came first.
    QCoro::Task<> save(MappingConfig config, Stored read) const;
    // Writes only this supplier's substitutions (the field supplierSubstitutions.<id>,
    // removed when there are none), so that two devices changing two suppliers'
    // substitutions keep both. Refuses a supplier id that holds a ".".
    QCoro::Task<> saveSupplierSubstitutions(QString supplierId, NameSubstitutions substitutions) const;
};

} // namespace ravelin
