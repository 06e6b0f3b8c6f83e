#include "repositories/pos/firestore_loyalty_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<std::optional<LoyaltyAccount>> FirestoreLoyaltyRepository::get(QString customerId) const
{
    return repository::readOne<LoyaltyAccount>(storeHandle(), accountPath(customerId));
}

platform::ListenerRegistration FirestoreLoyaltyRepository::watchAll(
    std::function<void(QList<LoyaltyAccount>)> onAccounts, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<LoyaltyAccount>(store(), allQuery(), std::move(onAccounts), std::move(onError));
}

QCoro::Task<> FirestoreLoyaltyRepository::awardPoints(QString customerId, QString customerName,
    std::optional<QString> customerEmail, qint64 points, qint64 spendPence, QDateTime now) const
{
    if (customerId.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    QVariantMap fields{{LoyaltyAccount::kCustomerId, customerId}, {LoyaltyAccount::kCustomerName, customerName},
        {LoyaltyAccount::kPointsBalance, platform::FieldValue::increment(points)},
        {LoyaltyAccount::kTotalSpendPence, platform::FieldValue::increment(spendPence)},
        {LoyaltyAccount::kLastUpdated, stored::isoText(now)}};
    stored::putText(fields, LoyaltyAccount::kCustomerEmail, customerEmail);
    co_await documents->merge(accountPath(customerId), fields);
}

QCoro::Task<> FirestoreLoyaltyRepository::redeemPoints(QString customerId, qint64 points, QDateTime now) const
{
    if (customerId.isEmpty() || points <= 0)
        co_return;
    const auto documents = storeForWrite();
    const QVariantMap fields{{LoyaltyAccount::kPointsBalance, platform::FieldValue::increment(-points)},
        {LoyaltyAccount::kLastUpdated, stored::isoText(now)}};
    co_await documents->merge(accountPath(customerId), fields);
}

platform::Query FirestoreLoyaltyRepository::allQuery() const { return platform::Query(collection(kCollection)); }

QString FirestoreLoyaltyRepository::accountPath(const QString& customerId) const
{
    return document(kCollection, LoyaltyAccount::safeId(customerId));
}

QList<RepositoryQuery> FirestoreLoyaltyRepository::queries() const
{
    return {
        {QStringLiteral("every loyalty account"), allQuery()},
    };
}

} // namespace ravelin
