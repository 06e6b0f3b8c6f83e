/*
 * Loads the store's HMRC settings through the shared store-loading base and saves changes to them.
 */
#include "providers/accounting/hmrc_config_provider.h"

#include "providers/accounting/accounting_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/accounting/firestore_hmrc_config_repository.h"

namespace ravelin {

const state::NotifierProvider<HmrcConfigNotifier> hmrcConfigProvider(QStringLiteral("hmrcConfigProvider"));

HmrcConfigNotifier::HmrcConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, hmrcConfigRepositoryProvider, QStringLiteral("hmrc-config-load"))
{
}

QCoro::Task<std::optional<HmrcConfig>> HmrcConfigNotifier::load(const FirestoreHmrcConfigRepository& repository) const
{
    return repository.get();
}

QCoro::Task<> HmrcConfigNotifier::save(HmrcConfig config)
{
    // Fetched before the state changes and held for the whole coroutine, so the repository
    // outlives the awaited write even if a new store id brings another instance meanwhile.
    const std::shared_ptr<FirestoreHmrcConfigRepository> settings = repository();
    supersedeLoad();
    setState(config);
    co_await settings->save(config);
}

} // namespace ravelin
