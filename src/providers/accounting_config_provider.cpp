#include "providers/accounting_config_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"

namespace ravelin {

const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider(
    QStringLiteral("accountingConfigProvider"));

AccountingConfigNotifier::AccountingConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("accounting-config-load"))
{
}

QCoro::Task<AccountingConfig> AccountingConfigNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getAccountingConfig();
}

} // namespace ravelin
