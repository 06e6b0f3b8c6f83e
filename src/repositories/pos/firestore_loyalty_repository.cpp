/*
 * Keeps customers' loyalty balances by sending field changes to the store instead of computing a
 * new balance here. Awards and redemptions each build a map of increments and plain values, and
 * both end in commitChange, which picks a plain merge or a batch that also records the sale step.
 * Accounts and steps are addressed through the two path helpers, so reads and writes meet at the
 * same documents.
 */
#include "repositories/pos/firestore_loyalty_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"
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
    std::optional<QString> customerEmail, qint64 points, qint64 spendPence, QDateTime now, QString saleStep) const
{
    // Returns before storeForWrite is reached, so a sale without a customer does nothing even when
    // there is no store id.
    if (customerId.isEmpty())
        co_return;
    // The store applies the increments: on a balance of 100, awards of 10 and 5 from two tills
    // give 115 in either order.
    QVariantMap fields{{LoyaltyAccount::kCustomerId, customerId}, {LoyaltyAccount::kCustomerName, customerName},
        {LoyaltyAccount::kPointsBalance, platform::FieldValue::increment(points)},
        {LoyaltyAccount::kTotalSpendPence, platform::FieldValue::increment(spendPence)},
        {LoyaltyAccount::kLastUpdated, stored::isoText(now)}};
    stored::putText(fields, LoyaltyAccount::kCustomerEmail, customerEmail);
    co_await commitChange(customerId, fields, saleStep, now);
}

QCoro::Task<> FirestoreLoyaltyRepository::redeemPoints(QString customerId, qint64 points, QDateTime now, QString saleStep) const
{
    // Points below zero would turn the negated increment into an award: -50 would add 50.
    if (customerId.isEmpty() || points <= 0)
        co_return;
    const QVariantMap fields{{LoyaltyAccount::kPointsBalance, platform::FieldValue::increment(-points)},
        {LoyaltyAccount::kLastUpdated, stored::isoText(now)}};
    co_await commitChange(customerId, fields, saleStep, now);
}

QCoro::Task<bool> FirestoreLoyaltyRepository::hasSaleStep(QString customerId, QString saleStep) const
{
    // A step found here means its points are in the balance too, because commitChange writes both
    // in one commit.
    const platform::DocumentSnapshot step = co_await store().get(saleStepPath(customerId, saleStep));
    co_return step.exists;
}

QCoro::Task<> FirestoreLoyaltyRepository::commitChange(QString customerId, QVariantMap fields, QString saleStep, QDateTime now) const
{
    const auto documents = storeForWrite();
    // Without a step nothing marks the change as made, so sending it again counts it again.
    if (saleStep.isEmpty()) {
        co_await documents->merge(accountPath(customerId), fields);
        co_return;
    }
    platform::WriteBatch batch;
    // The create fails when the step exists, and the merge fails with it, so a repeated award of
    // 10 adds 10 once and the caller gets the failure. An award and a redemption of one sale need
    // different step names, as both are recorded under the same path.
    batch.create(saleStepPath(customerId, saleStep), {{QStringLiteral("at"), stored::isoText(now)}});
    batch.merge(accountPath(customerId), std::move(fields));
    auto committed = documents->commit(std::move(batch));
    co_await committed;
}

platform::Query FirestoreLoyaltyRepository::allQuery() const { return platform::Query(collection(kCollection)); }

QString FirestoreLoyaltyRepository::accountPath(const QString& customerId) const
{
    return document(kCollection, LoyaltyAccount::safeId(customerId));
}

QString FirestoreLoyaltyRepository::saleStepPath(const QString& customerId, const QString& saleStep) const
{
    return accountPath(customerId) + QStringLiteral("/sales/") + LoyaltyAccount::safeId(saleStep);
}

QList<RepositoryQuery> FirestoreLoyaltyRepository::queries() const
{
    return {
        {QStringLiteral("every loyalty account"), allQuery()},
    };
}

} // namespace ravelin
