#pragma once

#include "models/suppliers/mapping_config.h"
#include "repositories/firestore_repository.h"

#include <qcoro/qcorotask.h>

namespace ravelin {

// The matching vocabulary, one document ("mapping_config/config").
class FirestoreMappingConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("mapping_config");
    static inline const QString kDocument = QStringLiteral("config");

    FirestoreMappingConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // An empty vocabulary when the document does not exist.
    QCoro::Task<MappingConfig> get() const;
    // Writes only this supplier's substitutions (the field supplierSubstitutions.<id>,
    // removed when the list is empty), so that two devices changing two suppliers'
    // substitutions keep both. Refuses a supplier id that holds a ".".
    QCoro::Task<> saveSupplierSubstitutions(QString supplierId, NameSubstitutions substitutions) const;
};

} // namespace ravelin
