/*
 * Reads and replaces the single settings document of one store; save() fetches the writable store
 * before it awaits, while get() just hands back the reading task.
 */
#include "repositories/accounting/firestore_hmrc_config_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<std::optional<HmrcConfig>> FirestoreHmrcConfigRepository::get() const
{
    return repository::readOne<HmrcConfig>(storeHandle(), document(kConfig, kDocument));
}

QCoro::Task<> FirestoreHmrcConfigRepository::save(HmrcConfig config) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kConfig, kDocument), config.toMap());
}

} // namespace ravelin
