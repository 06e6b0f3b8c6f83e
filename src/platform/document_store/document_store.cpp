/*
 * Builds the single-document writes on commit(), so a store that implements commit() gets them
 * with the same atomicity and errors. Each one fills a batch with one write, hands it over, and
 * completes or fails with that commit.
 */
#include "platform/document_store/document_store.h"

namespace ravelin::platform {

namespace {
// Runs add before returning, so the lambdas below may capture by reference: nothing calls them
// once the batch is built.
WriteBatch single(std::function<void(WriteBatch&)> add)
{
    WriteBatch batch;
    add(batch);
    return batch;
}
} // namespace

QCoro::Task<std::optional<QueryChanges>> DocumentStore::changesSince(Query, QString, QStringList)
{
    co_return std::nullopt;
}

// Taking the parameters by value keeps them in the coroutine, whatever becomes of the caller's
// arguments.
QCoro::Task<> DocumentStore::set(QString path, QVariantMap data)
{
    co_await commit(single([&](WriteBatch& b) { b.set(path, std::move(data)); }));
}

QCoro::Task<> DocumentStore::merge(QString path, QVariantMap data)
{
    co_await commit(single([&](WriteBatch& b) { b.merge(path, std::move(data)); }));
}

QCoro::Task<> DocumentStore::mergeFields(QString path, QVariantMap data, QStringList fields)
{
    co_await commit(single([&](WriteBatch& b) { b.mergeFields(path, std::move(data), std::move(fields)); }));
}

QCoro::Task<> DocumentStore::update(QString path, QVariantMap fieldPaths)
{
    co_await commit(single([&](WriteBatch& b) { b.update(path, std::move(fieldPaths)); }));
}

QCoro::Task<> DocumentStore::create(QString path, QVariantMap data)
{
    co_await commit(single([&](WriteBatch& b) { b.create(path, std::move(data)); }));
}

QCoro::Task<> DocumentStore::remove(QString path)
{
    co_await commit(single([&](WriteBatch& b) { b.remove(path); }));
}

} // namespace ravelin::platform
