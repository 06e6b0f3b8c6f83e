#pragma once

#include "models/store_membership.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class DocumentStore;
class WriteBatch;
} // namespace ravelin::platform

namespace ravelin {

// The accounts' memberships: the root collection "users", one document per account
// id, shared by every shop of the database.
class FirestoreMembershipRepository {
public:
    static inline const QString kCollection = QStringLiteral("users");

    explicit FirestoreMembershipRepository(std::shared_ptr<platform::DocumentStore> store);

    // The document of the account's membership.
    static QString path(const QString& uid);

    // The account's membership; none when the account has no document. A document
    // without fields is still a membership.
    QCoro::Task<std::optional<StoreMembership>> membership(QString uid) const;
    QCoro::Task<> save(QString uid, StoreMembership membership) const;
    QCoro::Task<> remove(QString uid) const;
    // The same write, as part of a batch.
    void save(platform::WriteBatch& batch, const QString& uid, const StoreMembership& membership) const;

private:
    std::shared_ptr<platform::DocumentStore> store_;
};

} // namespace ravelin
