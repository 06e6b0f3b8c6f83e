#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The suppliers' parsing templates, id = the template's own document id.
class FirestoreParsingTemplateRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("parsing_templates");

    FirestoreParsingTemplateRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every template, in the store's order.
    QCoro::Task<QList<SupplierParsingTemplate>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
