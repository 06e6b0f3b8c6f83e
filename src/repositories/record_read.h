#pragma once

#include "platform/document_store/document_store.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

// One document read into its record; none when the document does not exist. The
// coroutine holds the store, so a repository may go while its read is under way.
template <typename Record>
QCoro::Task<std::optional<Record>> readRecord(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return Record::fromMap(snapshot.data);
}

} // namespace ravelin
