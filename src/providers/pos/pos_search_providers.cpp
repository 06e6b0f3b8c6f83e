#include "providers/pos/pos_search_providers.h"

#include "platform/background.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"
#include "platform/error.h"

namespace ravelin {

const state::NotifierProvider<PosProductSearchNotifier> posProductSearchProvider(
    QStringLiteral("posProductSearchProvider"));

const state::NotifierProvider<PosScanningNotifier> posScanningProvider(QStringLiteral("posScanningProvider"));

const state::FutureProvider<std::shared_ptr<const TillSearchIndex>> tillSearchIndexProvider(
    QStringLiteral("tillSearchIndexProvider"),
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const TillSearchIndex>> {
        const state::AsyncValue<Catalogue> products = ref.watch(allProductsCachedProvider);
        std::optional<QString> shop = ref.watch(shopLocationIdProvider);
        std::optional<QString> bar = ref.watch(barLocationIdProvider);
        const QString failure = products.hasValue() ? QString() : products.error();
        return [](std::optional<Catalogue> list, QString failure, std::optional<QString> shop,
                   std::optional<QString> bar) -> QCoro::Task<std::shared_ptr<const TillSearchIndex>> {
            if (!failure.isEmpty())
                throw Error(failure);
            if (!list)
                co_return std::shared_ptr<const TillSearchIndex>();
            auto build = [list = std::move(*list), shop = std::move(shop), bar = std::move(bar)] {
                return std::make_shared<const TillSearchIndex>(list, shop, bar);
            };
            co_return co_await platform::runInBackground(std::move(build));
        }(products.hasValue() ? std::optional(*products.valueOrNull()) : std::nullopt, failure, std::move(shop),
            std::move(bar));
    });

} // namespace ravelin
