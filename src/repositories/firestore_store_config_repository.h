#pragma once

#include "models/store_configuration.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <functional>
#include <optional>

namespace ravelin {

// The shop's shared configuration, in the collection stores/<store id>/_config: the
// document "main", which every member reads, or the document "secrets", which holds
// the shared secrets on the cloud back-end and is read by the configuration mirror
// alone. A store id that is empty or holds "/" names no store and every call refuses
// it; a write without a store id gives the repositories' own refusal.
class FirestoreStoreConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("_config");
    static inline const QString kDocument = QStringLiteral("main");
    static inline const QString kSecretsDocument = QStringLiteral("secrets");

    enum class Document { Main, Secrets };

    FirestoreStoreConfigRepository(
        std::shared_ptr<platform::DocumentStore> store, QString storeId, Document document = Document::Main);

    // The document this repository addresses.
    QString path() const;

    // None when the document does not exist.
    QCoro::Task<std::optional<StoreConfiguration>> read() const;
    // Merges the fields the configuration holds (see mergeMask); the document is created
    // by the first merge.
    QCoro::Task<> merge(StoreConfiguration fields) const;
    // Each snapshot's configuration (empty when the document does not exist) and whether
    // it still holds this instance's pending writes.
    using Callback = std::function<void(const StoreConfiguration& configuration, bool pendingWrites)>;
    platform::ListenerRegistration listen(Callback onSnapshot, platform::DocumentStore::ErrorCallback onError) const;

    // Writes of a batch: create fails when the document exists; update when it does not.
    void create(platform::WriteBatch& batch, const StoreConfiguration& fields) const;
    void update(platform::WriteBatch& batch, const StoreConfiguration& fields) const;
    // The merge above, as part of a batch.
    void merge(platform::WriteBatch& batch, const StoreConfiguration& fields) const;
    // Deletes the named fields, wherever the document holds them.
    void removeFields(platform::WriteBatch& batch, const QStringList& fields) const;

private:
    QString writablePath() const;

    Document document_;
};

} // namespace ravelin
