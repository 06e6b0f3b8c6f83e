#pragma once

#include "models/accounting_config.h"
#include "providers/store_loaded_notifier.h"

namespace ravelin {

class FirestoreBankRepository;

// The store's accounting settings: the defaults at once (and for good while the store
// id is empty), then the stored document, read once per build. A document that cannot
// be read leaves the defaults in force; the failure goes to the crash log.
class AccountingConfigNotifier : public StoreLoadedNotifier<AccountingConfig, FirestoreBankRepository> {
    Q_OBJECT
public:
    AccountingConfigNotifier();

protected:
    QCoro::Task<AccountingConfig> load(const FirestoreBankRepository& repository) const override;
};

extern const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider;

} // namespace ravelin
