#pragma once

#include "models/accounts/store_invite.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class DocumentStore;
class WriteBatch;
} // namespace ravelin::platform

namespace ravelin {

// The invite codes: the root collection "invites", one document per code, shared by
// every shop of the database. Codes reach it only in the shape of an issued code
// (isInviteCodeShape), so no typed text becomes a path.
class FirestoreInviteRepository {
public:
    static inline const QString kCollection = QStringLiteral("invites");

    explicit FirestoreInviteRepository(std::shared_ptr<platform::DocumentStore> store);

    // The document of a code; refuses a text that is not in the shape of a code.
    static QString path(const QString& code);

    // None when no invite has the code.
    QCoro::Task<std::optional<StoreInvite>> invite(QString code) const;
    // Writes of a batch.
    void save(platform::WriteBatch& batch, const QString& code, const StoreInvite& invite) const;
    // Fails the batch (WritePreconditionError, AlreadyExists) when the code is taken.
    void create(platform::WriteBatch& batch, const QString& code, const StoreInvite& invite) const;
    void remove(platform::WriteBatch& batch, const QString& code) const;

private:
    std::shared_ptr<platform::DocumentStore> store_;
};

} // namespace ravelin
