#pragma once

#include "models/pos/loyalty_account.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace ravelin {

// One loyalty account per customer, id = LoyaltyAccount::safeId of the customer id.
// Tills never read a balance, change it and write it back: awards and redemptions are
// single merge writes with server-side increments, so those of several tills on one
// account are all kept. Writes without a store id are refused.
class FirestoreLoyaltyRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("loyalty");

    FirestoreLoyaltyRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // None when the document does not exist or is empty.
    QCoro::Task<std::optional<LoyaltyAccount>> get(QString customerId) const;
    platform::ListenerRegistration watchAll(
        std::function<void(QList<LoyaltyAccount>)> onAccounts, platform::DocumentStore::ErrorCallback onError) const;

    // Merges the name, the e-mail (only when given, so a stored one is kept), the
    // balance and the spend increased, and the time; creates the account when missing.
    // Nothing for an empty customer id.
    // With a sale step (e.g. "<sale key>-award"), the change and a record of the step
    // under the account ("loyalty/<id>/sales/<step>") are one commit, refused by the
    // store when the step is recorded already: a sale's step never counts twice.
    QCoro::Task<> awardPoints(QString customerId, QString customerName, std::optional<QString> customerEmail,
        qint64 points, qint64 spendPence, QDateTime now, QString saleStep = {}) const;
    // Merges the balance decreased and the time, whatever the balance; nothing for an
    // empty customer id or points of 0 or less. A sale step as for awardPoints.
    QCoro::Task<> redeemPoints(QString customerId, qint64 points, QDateTime now, QString saleStep = {}) const;
    // Whether the sale step was recorded on the account.
    QCoro::Task<bool> hasSaleStep(QString customerId, QString saleStep) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
    QString accountPath(const QString& customerId) const;
    QString saleStepPath(const QString& customerId, const QString& saleStep) const;
    // The account's change, with the step's record when there is a step.
    QCoro::Task<> commitChange(QString customerId, QVariantMap fields, QString saleStep, QDateTime now) const;
};

} // namespace ravelin
