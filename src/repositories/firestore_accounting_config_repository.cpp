#include "repositories/firestore_accounting_config_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<AccountingConfig> FirestoreAccountingConfigRepository::get() const
{
    const std::optional<AccountingConfig> stored =
        co_await repository::readOne<AccountingConfig>(storeHandle(), document(kConfig, kDocument));
    co_return stored.value_or(AccountingConfig());
}

} // namespace ravelin
