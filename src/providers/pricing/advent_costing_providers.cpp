#include "providers/pricing/advent_costing_providers.h"

#include "providers/online_store/products_provider.h"
#include "providers/pricing/advent_config_notifier.h"
#include "state/provider_container.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

QString providerArgKey(const AdventSet& set)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(set.toMap())).toJson(QJsonDocument::Compact));
}

const state::Provider<std::shared_ptr<const pricing::AdventLiveFigures>> adventLiveFiguresProvider(
    QStringLiteral("adventLiveFiguresProvider"), [](state::Ref& ref) {
        const Catalogue shop = ref.watch(allProductsUnfilteredProvider).valueOr({});
        const Catalogue bar = ref.watch(barProductsProvider).valueOr({});
        return std::make_shared<const pricing::AdventLiveFigures>(pricing::adventLiveFigures(shop, bar));
    });

const state::Family<state::Provider<AdventCosting>, AdventSet> adventLiveCostingProvider(
    QStringLiteral("adventLiveCostingProvider"),
    [](state::Ref& ref, const AdventSet& set) {
        return pricing::adventLiveCosting(ref.watch(adventConfigProvider), set, *ref.watch(adventLiveFiguresProvider));
    },
    state::Lifetime::Disposable);

} // namespace ravelin
