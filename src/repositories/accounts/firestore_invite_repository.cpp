/*
 * Reads invites and adds their writes to a batch the caller owns; nothing is stored until the
 * caller commits it. Each method builds its document path through path(), so a malformed code
 * throws before the store or the batch is touched.
 */
#include "repositories/accounts/firestore_invite_repository.h"

#include "repositories/record_read.h"

#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "utils/accounts/invite_code.h"

namespace ravelin {

FirestoreInviteRepository::FirestoreInviteRepository(std::shared_ptr<platform::DocumentStore> store)
    : store_(std::move(store))
{
}

QString FirestoreInviteRepository::path(const QString& code)
{
    if (!isInviteCodeShape(code))
        throw Error(QStringLiteral("\"%1\" is not an invite code.").arg(code));
    return kCollection + u'/' + code;
}

// Not a coroutine itself: a malformed code throws at the call, not when the task is awaited.
QCoro::Task<std::optional<StoreInvite>> FirestoreInviteRepository::invite(QString code) const
{
    return readRecord<StoreInvite>(store_, path(code));
}

void FirestoreInviteRepository::save(platform::WriteBatch& batch, const QString& code, const StoreInvite& invite) const
{
    batch.set(path(code), invite.toMap());
}

// Unlike save(), which replaces an existing invite, this requires the code to be free.
void FirestoreInviteRepository::create(platform::WriteBatch& batch, const QString& code, const StoreInvite& invite) const
{
    batch.create(path(code), invite.toMap());
}

void FirestoreInviteRepository::remove(platform::WriteBatch& batch, const QString& code) const
{
    batch.remove(path(code));
}

} // namespace ravelin
