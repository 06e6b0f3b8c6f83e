/*
 * Keeps the payroll settings in one document, turned into a PayrollConfig on reading and into a
 * field map on writing. An edit goes through saveChanged, which compares two such maps and sends
 * the store the fields that differ.
 */
#include "repositories/people/firestore_payroll_config_repository.h"

#include "platform/document_store/document_store.h"
#include "repositories/changed_fields.h"
#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<PayrollConfig> FirestorePayrollConfigRepository::getPayrollConfig() const
{
    const std::optional<PayrollConfig> stored =
        co_await repository::readOne<PayrollConfig>(storeHandle(), document(kConfig, kDocument));
    co_return stored.value_or(PayrollConfig());
}

QCoro::Task<> FirestorePayrollConfigRepository::savePayrollConfig(PayrollConfig config) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kConfig, kDocument), config.toMap());
}

QCoro::Task<> FirestorePayrollConfigRepository::saveChanged(PayrollConfig before, PayrollConfig after) const
{
    QVariantMap fields = repository::changedFields(before.toMap(), after.toMap());
    if (fields.isEmpty())
        co_return;
    // The names have to be taken before the map is moved into the call below.
    const QStringList names = fields.keys();
    const auto documents = storeForWrite();
    co_await documents->mergeFields(document(kConfig, kDocument), std::move(fields), names);
}

} // namespace ravelin
