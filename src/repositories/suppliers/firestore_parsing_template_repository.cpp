#include "repositories/suppliers/firestore_parsing_template_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierParsingTemplate>> FirestoreParsingTemplateRepository::getAll() const
{
    return repository::readAll<SupplierParsingTemplate>(storeHandle(), allQuery());
}

platform::Query FirestoreParsingTemplateRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreParsingTemplateRepository::queries() const
{
    return {
        {QStringLiteral("parsing templates"), allQuery()},
    };
}

} // namespace ravelin
