#include "providers/stock/overstock_providers.h"

#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/overstock_sales_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<HeldChoice<int>> overstockWindowProvider(QStringLiteral("overstockWindowProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<int>>(kDefaultOverstockWindow); });

const state::NotifierProvider<OverstockReportNotifier> overstockReportProvider(
    QStringLiteral("overstockReportProvider"), [](state::Ref& owner) {
        return std::make_unique<OverstockReportNotifier>(
            QStringLiteral("overstock report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<OverstockItem>>;
                using Value = state::AsyncValue<QList<OverstockItem>>;
                const int window = ref.watch(overstockWindowProvider);
                const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
                if (sold.isLoading())
                    return Plan::shown(Value::loading());
                if (sold.hasError())
                    return Plan::shown(Value::error(sold.error()));
                const int month = ref.read(clockProvider)().date().month();
                return Plan::built([products = ref.watch(allProductsCachedProvider).valueOr({}),
                                       offers = ref.watch(restockOffersProvider), sold = sold.valueOr({}), window, month] {
                    const CostResolution costOf = [&offers](const ShopifyProduct&, const ProductVariant& variant) {
                        return resolveCost(variant, offers);
                    };
                    return buildOverstockItems(products, sold, costOf, window, month);
                });
            },
            owner.read(valueReleaserProvider));
    });

const state::Provider<int> missingCostWindowProvider(
    QStringLiteral("missingCostWindowProvider"), [](state::Ref&) { return kMissingCostWindow; });

const state::NotifierProvider<HeldChoice<MissingCostReasons>> missingCostReasonFilterProvider(
    QStringLiteral("missingCostReasonFilterProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<MissingCostReasons>>(MissingCostFilter().reasons); });
const state::NotifierProvider<HeldChoice<bool>> missingCostOnlyFixableProvider(
    QStringLiteral("missingCostOnlyFixableProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<bool>>(false); });
const state::NotifierProvider<HeldChoice<bool>> missingCostShowBarProvider(
    QStringLiteral("missingCostShowBarProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<bool>>(true); });
const state::NotifierProvider<HeldChoice<MissingCostSort>> missingCostSortProvider(QStringLiteral("missingCostSortProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<MissingCostSort>>(MissingCostSort::stockDesc); });
const state::NotifierProvider<HeldChoice<QString>> missingCostSearchProvider(
    QStringLiteral("missingCostSearchProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<QString>>(QString()); });

MissingCostFilter missingCostFilterOf(state::Ref& ref)
{
    MissingCostFilter filter;
    filter.reasons = ref.watch(missingCostReasonFilterProvider);
    filter.onlyFixable = ref.watch(missingCostOnlyFixableProvider);
    filter.showBar = ref.watch(missingCostShowBarProvider);
    filter.search = ref.watch(missingCostSearchProvider);
    filter.sort = ref.watch(missingCostSortProvider);
    return filter;
}

const state::NotifierProvider<MissingCostReportNotifier> missingCostReportProvider(
    QStringLiteral("missingCostReportProvider"), [](state::Ref& owner) {
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const int window = ref.watch(missingCostWindowProvider);
                const state::AsyncValue<Catalogue> catalogue = ref.watch(productsProvider);
                if (catalogue.isLoading() && !catalogue.hasValue())
                    return Plan::shown(Value::loading());
                const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
                if (sold.isLoading())
                    return Plan::shown(Value::loading());
                if (sold.hasError())
                    return Plan::shown(Value::error(sold.error()));
                return Plan::built([products = ref.watch(allProductsUnfilteredProvider).valueOr({}),
                                       offers = ref.watch(restockOffersProvider), sold = sold.valueOr({}),
                                       config = ref.watch(accountingConfigProvider).config] {
                    return buildMissingCostReport(config.barPricing, config.barIdentity, products, sold, offers);
                });
            },
            owner.read(valueReleaserProvider));
    });

const state::NotifierProvider<MissingCostReportNotifier> missingCostFilteredProvider(
    QStringLiteral("missingCostFilteredProvider"), [](state::Ref& owner) {
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost filter"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const Value report = ref.watch(missingCostReportProvider);
                const MissingCostFilter filter = missingCostFilterOf(ref);
                if (report.hasError())
                    return Plan::shown(Value::error(report.error()));
                if (!report.isData())
                    return report.hasValue() ? Plan::waiting() : Plan::shown(Value::loading());
                return Plan::built([items = *report.value(), filter] { return filterMissingCost(items, filter); });
            },
            owner.read(valueReleaserProvider));
    });

} // namespace ravelin
