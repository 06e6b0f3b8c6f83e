#pragma once

#include "models/accounting_config.h"
#include "providers/store_loaded_notifier.h"

#include <memory>

namespace ravelin {

class FirestoreAccountingConfigRepository;

// The accounting settings' repository, built for the current store id and kept alive.
extern const state::Provider<std::shared_ptr<FirestoreAccountingConfigRepository>>
    accountingConfigRepositoryProvider;

// The store's accounting settings: the defaults at once (and for good while the store
// id is empty), then the stored document, read once per build. A document that cannot
// be read leaves the defaults in force; the failure goes to the crash log.
class AccountingConfigNotifier
    : public StoreLoadedNotifier<AccountingConfig, FirestoreAccountingConfigRepository> {
    Q_OBJECT
public:
    AccountingConfigNotifier();

protected:
    QCoro::Task<AccountingConfig> load(const FirestoreAccountingConfigRepository& repository) const override;
};

extern const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider;

} // namespace ravelin
