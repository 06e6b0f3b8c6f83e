#include "providers/stock/overstock_providers.h"

#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/overstock_sales_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<HeldChoice<int>> overstockWindowProvider(QStringLiteral("overstockWindowProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<int>>(kDefaultOverstockWindow); });

const state::Provider<state::AsyncValue<QList<OverstockItem>>> overstockReportProvider(
    QStringLiteral("overstockReportProvider"), [](state::Ref& ref) {
        using Value = state::AsyncValue<QList<OverstockItem>>;
        const int window = ref.watch(overstockWindowProvider);
        const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
        if (sold.isLoading())
            return Value::loading();
        if (sold.hasError())
            return Value::error(sold.error());
        const Catalogue products = ref.watch(allProductsCachedProvider).valueOr({});
        const RestockOffers offers = ref.watch(restockOffersProvider);
        const int month = ref.read(clockProvider)().date().month();
        const CostResolution costOf = [&offers](const ShopifyProduct&, const ProductVariant& variant) {
            return resolveCost(variant, offers);
        };
        return Value::data(buildOverstockItems(products, sold.valueOr({}), costOf, window, month));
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

const state::Provider<state::AsyncValue<QList<MissingCostItem>>> missingCostReportProvider(
    QStringLiteral("missingCostReportProvider"), [](state::Ref& ref) {
        using Value = state::AsyncValue<QList<MissingCostItem>>;
        const int window = ref.watch(missingCostWindowProvider);
        const state::AsyncValue<Catalogue> catalogue = ref.watch(productsProvider);
        if (catalogue.isLoading() && !catalogue.hasValue())
            return Value::loading();
        const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
        if (sold.isLoading())
            return Value::loading();
        if (sold.hasError())
            return Value::error(sold.error());
        const Catalogue products = ref.watch(allProductsUnfilteredProvider).valueOr({});
        const CostSuggestions suggestions = costSuggestionsOf(ref.watch(restockOffersProvider));
        const AccountingConfig config = ref.watch(accountingConfigProvider).config;
        return Value::data(
            buildMissingCostReport(config.barPricing, config.barIdentity, products, sold.valueOr({}), suggestions));
    });

const state::Provider<state::AsyncValue<QList<MissingCostItem>>> missingCostFilteredProvider(
    QStringLiteral("missingCostFilteredProvider"), [](state::Ref& ref) {
        using Value = state::AsyncValue<QList<MissingCostItem>>;
        const Value report = ref.watch(missingCostReportProvider);
        if (!report.isData())
            return report.hasError() ? Value::error(report.error()) : Value::loading();
        return Value::data(filterMissingCost(*report.value(), missingCostFilterOf(ref)));
    });

} // namespace ravelin
