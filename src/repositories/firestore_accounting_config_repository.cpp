/*
 * Loads and saves the accounting settings as one document, through free coroutines that own the
 * store handle and the path, so a call under way does not need the repository.
 */
#include "repositories/firestore_accounting_config_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {

QCoro::Task<AccountingConfig::Reading> readDocument(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    // A missing document is read as an empty map, so absent settings and absent fields take the
    // same route through AccountingConfig::read.
    co_return AccountingConfig::read(snapshot.exists ? snapshot.data : QVariantMap());
}

QCoro::Task<> writeDocument(std::shared_ptr<platform::DocumentStore> store, QString path, QVariantMap data)
{
    co_await store->set(std::move(path), std::move(data));
}

} // namespace

QCoro::Task<AccountingConfig::Reading> FirestoreAccountingConfigRepository::read() const
{
    return readDocument(storeHandle(), document(kConfig, kDocument));
}

QCoro::Task<> FirestoreAccountingConfigRepository::save(AccountingConfig config) const
{
    return writeDocument(storeForWrite(), document(kConfig, kDocument), config.toMap());
}

} // namespace ravelin
