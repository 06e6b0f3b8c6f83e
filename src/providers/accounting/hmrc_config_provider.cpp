#include "providers/accounting/hmrc_config_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"

namespace ravelin {

const state::NotifierProvider<HmrcConfigNotifier> hmrcConfigProvider(QStringLiteral("hmrcConfigProvider"));

HmrcConfigNotifier::HmrcConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("hmrc-config-load"))
{
}

QCoro::Task<std::optional<HmrcConfig>> HmrcConfigNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getHmrcConfig();
}

QCoro::Task<> HmrcConfigNotifier::save(HmrcConfig config)
{
    const std::shared_ptr<FirestoreBankRepository> bank = repository();
    supersedeLoad();
    setState(config);
    co_await bank->saveHmrcConfig(config);
}

} // namespace ravelin
