/*
 * Reads the menu configuration together with its version and hands that version back on save, so a
 * save rests on what was read.
 */
#include "repositories/bar/firestore_bar_menu_config_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {

// Takes its arguments by value, because a coroutine can outlive the call that started it.
QCoro::Task<FirestoreBarMenuConfigRepository::Stored> readDocument(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    // The defaults go out with exists false, which tells a later save() to create the document.
    if (!snapshot.exists)
        co_return FirestoreBarMenuConfigRepository::Stored{BarMenuConfig::defaults(), false, QString()};
    co_return FirestoreBarMenuConfigRepository::Stored{BarMenuConfig::fromMap(snapshot.data), true, snapshot.updateTime};
}

} // namespace

QCoro::Task<FirestoreBarMenuConfigRepository::Stored> FirestoreBarMenuConfigRepository::get() const
{
    return readDocument(storeHandle(), document(kCollection, kDocument));
}

QCoro::Task<> FirestoreBarMenuConfigRepository::save(BarMenuConfig config, Stored read) const
{
    return replaceAsRead(document(kCollection, kDocument), config.toMap(), read.exists, read.updateTime);
}

} // namespace ravelin
