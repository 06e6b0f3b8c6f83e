#include "providers/accounting_config_provider.h"

#include "providers/repository_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_accounting_config_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreAccountingConfigRepository>> accountingConfigRepositoryProvider =
    repositoryProvider<FirestoreAccountingConfigRepository>("accountingConfigRepositoryProvider");

const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider(
    QStringLiteral("accountingConfigProvider"));

AccountingConfigNotifier::AccountingConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, accountingConfigRepositoryProvider, QStringLiteral("accounting-config-load"))
{
}

QCoro::Task<AccountingConfig> AccountingConfigNotifier::load(
    const FirestoreAccountingConfigRepository& repository) const
{
    return repository.get();
}

} // namespace ravelin
