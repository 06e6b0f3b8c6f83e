#pragma once

#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "platform/value_releaser.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// A live list read on the thread pool, for collections too long to read on the UI
// thread at every change.
namespace ravelin::repository {

namespace detail {

// Touched on the caller's thread only.
struct PooledReads {
    quint64 latest = 0;
    bool stopped = false;
};

template <typename T>
QCoro::Task<> readPooled(std::shared_ptr<PooledReads> reads, quint64 sequence, platform::QuerySnapshot snapshot,
    std::function<QList<T>(const platform::QuerySnapshot&)> read, std::function<void(QList<T>)> onRecords,
    platform::DocumentStore::ErrorCallback onError, std::shared_ptr<platform::ValueReleaser> releaser)
{
    // Handed back in a holder the list is moved out of: the coroutine library keeps its
    // copy of what the pool gave until its watcher goes, and that copy would otherwise
    // free the list on this thread.
    auto work = [snapshot = std::move(snapshot), read = std::move(read)] {
        return std::make_shared<QList<T>>(read(snapshot));
    };
    std::optional<QList<T>> records;
    QString failure;
    try {
        const std::shared_ptr<QList<T>> held = co_await platform::runInBackground(std::move(work));
        records.emplace(std::move(*held));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (reads->stopped || sequence != reads->latest) {
        // Let go off the window: freeing a long list would hold it.
        if (records)
            releaser->release(std::move(*records));
        co_return;
    }
    if (records)
        onRecords(std::move(*records));
    else
        onError(failure);
}

} // namespace detail

// `read` turns each snapshot into the list on the thread pool (it may use only what it
// is given) and each list reaches `onRecords` on the caller's thread, in the order of
// the snapshots: a list still being read when a later snapshot comes is dropped for
// that one's (let go through `releaser`), and nothing arrives once the registration is
// removed. A snapshot that `read` throws on goes to `onError` with its message, and the
// listener goes on.
template <typename T>
platform::ListenerRegistration listenPooled(platform::DocumentStore& store, platform::Query query,
    std::function<QList<T>(const platform::QuerySnapshot&)> read, std::function<void(QList<T>)> onRecords,
    platform::DocumentStore::ErrorCallback onError, std::shared_ptr<platform::ValueReleaser> releaser)
{
    auto reads = std::make_shared<detail::PooledReads>();
    auto registration = std::make_shared<platform::ListenerRegistration>(store.listen(
        std::move(query),
        [reads, read = std::move(read), onRecords = std::move(onRecords), onError, releaser = std::move(releaser)](
            const platform::QuerySnapshot& snapshot) {
            platform::startDetached(
                detail::readPooled<T>(reads, ++reads->latest, snapshot, read, onRecords, onError, releaser),
                QStringLiteral("pooled-list-read"));
        },
        onError));
    return platform::ListenerRegistration([reads, registration] {
        reads->stopped = true;
        registration->remove();
    });
}

} // namespace ravelin::repository
