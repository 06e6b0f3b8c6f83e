#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The suppliers' parsing templates, id = the template's own document id, listed in the
// store's order.
class FirestoreParsingTemplateRepository : public CollectionRepository<SupplierParsingTemplate> {
public:
    static inline const QString kCollection = QStringLiteral("parsing_templates");

    FirestoreParsingTemplateRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("parsing templates")})
    {
    }
};

} // namespace ravelin
