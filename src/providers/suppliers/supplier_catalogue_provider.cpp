#include "providers/suppliers/supplier_catalogue_provider.h"

#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"

namespace ravelin {

const state::NotifierProvider<SupplierCatalogueNotifier> supplierCatalogueProvider(
    QStringLiteral("supplierCatalogueProvider"));
const state::NotifierProvider<ParsingTemplatesNotifier> parsingTemplatesProvider(
    QStringLiteral("parsingTemplatesProvider"));

SupplierCatalogueNotifier::SupplierCatalogueNotifier()
    : StoreLoadedNotifier(
          storeIdProvider, supplierCatalogueRepositoryProvider, QStringLiteral("supplier-catalogue-load"))
{
}

QCoro::Task<QList<SupplierProduct>> SupplierCatalogueNotifier::load(
    const FirestoreSupplierCatalogueRepository& repository) const
{
    return repository.getAll();
}

ParsingTemplatesNotifier::ParsingTemplatesNotifier()
    : StoreLoadedNotifier(storeIdProvider, parsingTemplateRepositoryProvider, QStringLiteral("parsing-templates-load"))
{
}

QCoro::Task<QList<SupplierParsingTemplate>> ParsingTemplatesNotifier::load(
    const FirestoreParsingTemplateRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
