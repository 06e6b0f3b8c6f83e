#include "providers/suppliers/supplier_rows_tallies_provider.h"

#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<QHash<QString, SupplierRowsTally>> supplierRowsTalliesProvider(
    QStringLiteral("supplierRowsTalliesProvider"),
    [](state::Ref& ref) { return supplierRowsTallies(ref.watch(activeSupplierCatalogueProvider)); });

} // namespace ravelin
