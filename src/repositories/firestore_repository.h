#pragma once

#include "platform/document_store/query.h"
#include "platform/document_store/write_batch.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class DocumentStore;
}

namespace ravelin {

// A query a repository issues, named for what it reads.
struct RepositoryQuery {
    QString name;
    platform::Query query;
};

// Base of every store repository: it holds the store id it was built with (fixed for
// its life; a new store id means a new repository), addresses the store's
// collections, and commits long lists of writes in chunks.
class FirestoreRepository {
public:
    static constexpr int kBatchSize = 500;
    static inline const QString kStoresCollection = QStringLiteral("stores");
    static inline const QString kUnconfiguredStore = QStringLiteral("unconfigured-store");
    static inline const QString kNoStoreError =
        QStringLiteral("No store is connected: set the online store in Settings before saving.");

    virtual ~FirestoreRepository() = default;

    const QString& storeId() const { return storeId_; }

    // Every query this repository issues, built as its reads build them (sample values
    // where a query takes some), so the database's index definitions can be held
    // against them. Reads of single documents are not queries.
    virtual QList<RepositoryQuery> queries() const { return {}; }

    // The store id of an online-store address: lower case, every run of characters
    // outside a-z and 0-9 made one "_", leading and trailing "_" removed.
    static QString sanitiseStoreId(const QString& address);
    // The store id as one segment of a path. An empty one, or one holding "/", which
    // would address another store's documents, is refused.
    static const QString& storeSegment(const QString& storeId);

protected:
    FirestoreRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId);

    // The path of the named collection of this store ("stores/<id>/<name>"), under the
    // placeholder store document while the store id is empty.
    QString collection(const QString& name) const;
    // The path of one document of a collection of this store.
    QString document(const QString& collectionName, const QString& id) const;

    // Commits the builders in chunks of 500, each chunk committed and awaited before
    // the next; the first failure ends the call, leaving earlier chunks committed.
    // Refused without a store id, like every write.
    QCoro::Task<> commitBatches(QList<platform::WriteBuilder> builders) const;
    // Commits groups of writes that belong together (a record and the documents under
    // it), in order, each batch holding as many whole groups as fit in 500 writes, so
    // that a failure leaves every group written whole or not at all. Only a group
    // larger than a batch is split, over as many batches as it needs.
    QCoro::Task<> commitGroups(QList<QList<platform::WriteBuilder>> groups) const;

    // Every write of a repository goes through here or commitBatches: without a store
    // id it would land in the shared placeholder store, where no device reads it, so
    // it is refused.
    void requireStoreForWrite() const;
    // Replaces the document whole while it still has the version a one-off read gave
    // (creates it when the read found none); WritePreconditionError when another write
    // came first.
    QCoro::Task<> replaceAsRead(QString path, QVariantMap data, bool existed, QString updateTime) const;
    const std::shared_ptr<platform::DocumentStore>& storeForWrite() const;

    platform::DocumentStore& store() const { return *store_; }
    const std::shared_ptr<platform::DocumentStore>& storeHandle() const { return store_; }

private:
    std::shared_ptr<platform::DocumentStore> store_;
    QString storeId_;
};

} // namespace ravelin
