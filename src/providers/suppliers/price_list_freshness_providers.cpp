#include "providers/suppliers/price_list_freshness_providers.h"

#include "providers/device_providers.h"
#include "providers/suppliers/supplier_rows_tallies_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<QHash<QString, PriceListStanding>> priceListStandingsProvider(
    QStringLiteral("priceListStandingsProvider"), [](state::Ref& ref) {
        const QHash<QString, SupplierRowsTally> tallies = ref.watch(supplierRowsTalliesProvider);
        const QList<Supplier> suppliers = ref.watch(suppliersProvider);
        return priceListStandings(tallies, ref.read(clockProvider)(), suppliers);
    });

const state::Family<state::Provider<std::optional<PriceListStanding>>, QString> priceListStandingForProvider(
    QStringLiteral("priceListStandingForProvider"),
    [](state::Ref& ref, const QString& supplierId) -> std::optional<PriceListStanding> {
        const QHash<QString, PriceListStanding> standings = ref.watch(priceListStandingsProvider);
        const auto found = standings.constFind(supplierId);
        return found == standings.cend() ? std::nullopt : std::optional<PriceListStanding>(*found);
    },
    state::Lifetime::Disposable);

} // namespace ravelin
