/*
 * Turns the shop and bar catalogues into figures and picker indexes on background threads, and
 * works out a set's costing from the figures. The costing watches the figures and the defaults, so
 * a catalogue change reaches it by way of new figures. The picker indexes are made straight from a
 * catalogue and do not depend on the figures.
 */
#include "providers/pricing/advent_costing_providers.h"

#include "platform/background.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/advent_config_notifier.h"
#include "state/provider_container.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

using Figures = std::shared_ptr<const pricing::AdventLiveFigures>;
using PickerIndex = std::shared_ptr<const pricing::AdventPickerIndex>;

// QJsonObject keeps its keys sorted, so equal field maps give the same text and share one family
// member.
QString providerArgKey(const AdventSet& set)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(set.toMap())).toJson(QJsonDocument::Compact));
}

QString providerArgKey(AdventSource source)
{
    return QString::number(int(source));
}

const state::FutureProvider<Figures> adventLiveFiguresProvider(
    QStringLiteral("adventLiveFiguresProvider"), [](state::Ref& ref) -> QCoro::Task<Figures> {
        // The outer lambda is no coroutine: it watches both catalogues before anything suspends
        // and passes them by value to the inner one, whose frame owns them from then on. A
        // catalogue without a value counts as empty.
        return [](Catalogue shop, Catalogue bar) -> QCoro::Task<Figures> {
            auto make = [shop = std::move(shop), bar = std::move(bar)] {
                return std::make_shared<const pricing::AdventLiveFigures>(pricing::adventLiveFigures(shop, bar));
            };
            co_return co_await platform::runInBackground(std::move(make));
        }(ref.watch(allProductsUnfilteredProvider).valueOr({}), ref.watch(barProductsProvider).valueOr({}));
    });

// The reference points into the object that the given value shares, or to the static empty
// figures, so it must not be kept longer than that value.
const pricing::AdventLiveFigures& adventFiguresIn(const state::AsyncValue<Figures>& figures)
{
    static const pricing::AdventLiveFigures none;
    const Figures* made = figures.valueOrNull();
    return made && *made ? **made : none;
}

const state::Family<state::Provider<AdventCosting>, AdventSet> adventLiveCostingProvider(
    QStringLiteral("adventLiveCostingProvider"),
    [](state::Ref& ref, const AdventSet& set) {
        return pricing::adventLiveCosting(
            ref.watch(adventConfigProvider), set, adventFiguresIn(ref.watch(adventLiveFiguresProvider)));
    },
    state::Lifetime::Disposable);

const state::Family<state::FutureProvider<PickerIndex>, AdventSource> adventPickerIndexProvider(
    QStringLiteral("adventPickerIndexProvider"),
    [](state::Ref& ref, const AdventSource& source) -> QCoro::Task<PickerIndex> {
        // Just the chosen catalogue is watched, so a change to the bar products leaves the shop
        // bottles' index as it is.
        const Catalogue products
            = ref.watch(source == AdventSource::barShot ? barProductsProvider : allProductsUnfilteredProvider).valueOr({});
        return [](Catalogue products, AdventSource source) -> QCoro::Task<PickerIndex> {
            auto make = [products = std::move(products), source] {
                return std::make_shared<const pricing::AdventPickerIndex>(products, source);
            };
            co_return co_await platform::runInBackground(std::move(make));
        }(products, source);
    },
    state::Lifetime::Disposable);

} // namespace ravelin
