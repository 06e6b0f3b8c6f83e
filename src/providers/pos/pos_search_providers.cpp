#include "providers/pos/pos_search_providers.h"

#include "platform/background.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"
#include "platform/error.h"

#include <mutex>

namespace ravelin {

const state::NotifierProvider<PosProductSearchNotifier> posProductSearchProvider(
    QStringLiteral("posProductSearchProvider"));

const state::NotifierProvider<PosScanningNotifier> posScanningProvider(QStringLiteral("posScanningProvider"));

namespace {

// The index last made, from which the next is patched when only some records changed;
// it also holds the one before, so that an index is let go on the thread pool, when
// the next but one is made, and never on the UI thread that showed it.
class TillSearchIndexKeeper {
public:
    std::shared_ptr<const TillSearchIndex> last() const
    {
        const std::lock_guard lock(mutex_);
        return last_;
    }
    void keep(std::shared_ptr<const TillSearchIndex> index)
    {
        std::shared_ptr<const TillSearchIndex> retired;
        const std::lock_guard lock(mutex_);
        retired = std::exchange(retired_, std::exchange(last_, std::move(index)));
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TillSearchIndex> last_;
    std::shared_ptr<const TillSearchIndex> retired_;
};

const state::Provider<std::shared_ptr<TillSearchIndexKeeper>> tillSearchIndexKeeperProvider(
    QStringLiteral("tillSearchIndexKeeperProvider"),
    [](state::Ref&) { return std::make_shared<TillSearchIndexKeeper>(); });

// The index of `list`: the last one made when the list is the same (as while the
// catalogue reloads), patched from it when it can be, else made anew.
std::shared_ptr<const TillSearchIndex> indexOf(const TillSearchIndexKeeper& keeper, const Catalogue& list,
    const std::optional<QString>& shop, const std::optional<QString>& bar)
{
    if (std::shared_ptr<const TillSearchIndex> last = keeper.last();
        last && last->shopLocationId() == shop && last->barLocationId() == bar) {
        if (last->products() == list)
            return last;
        if (std::optional<TillSearchIndex> patched = last->patched(list))
            return std::make_shared<const TillSearchIndex>(std::move(*patched));
    }
    return std::make_shared<const TillSearchIndex>(list, shop, bar);
}

} // namespace

const state::FutureProvider<std::shared_ptr<const TillSearchIndex>> tillSearchIndexProvider(
    QStringLiteral("tillSearchIndexProvider"),
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const TillSearchIndex>> {
        const state::AsyncValue<Catalogue> products = ref.watch(allProductsCachedProvider);
        std::optional<QString> shop = ref.watch(shopLocationIdProvider);
        std::optional<QString> bar = ref.watch(barLocationIdProvider);
        const QString failure = products.hasValue() ? QString() : products.error();
        return [](std::shared_ptr<TillSearchIndexKeeper> keeper, std::optional<Catalogue> list, QString failure,
                   std::optional<QString> shop,
                   std::optional<QString> bar) -> QCoro::Task<std::shared_ptr<const TillSearchIndex>> {
            if (!failure.isEmpty())
                throw Error(failure);
            if (!list)
                co_return std::shared_ptr<const TillSearchIndex>();
            auto build = [keeper, list = std::move(*list), shop = std::move(shop), bar = std::move(bar)] {
                std::shared_ptr<const TillSearchIndex> index = indexOf(*keeper, list, shop, bar);
                keeper->keep(index);
                return index;
            };
            co_return co_await platform::runInBackground(std::move(build));
        }(ref.read(tillSearchIndexKeeperProvider), products.hasValue() ? std::optional(*products.valueOrNull()) : std::nullopt,
            failure, std::move(shop), std::move(bar));
    });

} // namespace ravelin
