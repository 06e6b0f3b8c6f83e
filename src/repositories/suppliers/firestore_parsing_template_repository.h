#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The suppliers' parsing templates, each at its own document id (firestoreDocId),
// listed in the store's order.
class FirestoreParsingTemplateRepository : public CollectionRepository<SupplierParsingTemplate> {
public:
    static inline const QString kCollection = QStringLiteral("parsing_templates");

    FirestoreParsingTemplateRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId);

    // Writes the template at its document id. A price-sheet or invoice layout writes
    // every field but those only the other of the two uses, which the document keeps
    // (the two share the document of a supplier without a price list); a field left
    // empty is removed. Any other template replaces its document whole.
    QCoro::Task<> save(SupplierParsingTemplate parsingTemplate) const;
};

} // namespace ravelin
