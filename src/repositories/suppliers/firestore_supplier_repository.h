#pragma once

#include "models/suppliers/supplier.h"
#include "repositories/collection_repository.h"

#include <QStringList>

#include <optional>

namespace ravelin {

// The store's suppliers, id = the supplier's id, listed in the store's order. Deleting
// one is the base's remove.
class FirestoreSupplierRepository : public CollectionRepository<Supplier> {
public:
    static inline const QString kCollection = QStringLiteral("suppliers");

    FirestoreSupplierRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("suppliers")})
    {
    }

    // The supplier as the store holds it now; none when it is not stored.
    QCoro::Task<std::optional<Supplier>> get(QString id) const
    {
        return repository::readOne<Supplier>(storeHandle(), document(kCollection, id));
    }

    // Replaces the supplier's whole document.
    QCoro::Task<> upsert(Supplier supplier) const { return save(std::move(supplier)); }

    // Write only what differs between the states, always with the id and the name, so
    // that a supplier deleted meanwhile on another device comes back readable.
    QCoro::Task<> updateChanged(Supplier before, Supplier after) const
    {
        return mergeChanges(std::move(before), std::move(after), alwaysWritten());
    }
    QCoro::Task<> batchChanged(QList<Change> changes) const { return batchChanges(std::move(changes), alwaysWritten()); }

    // Deletes the supplier together with the reorder rules of the variants given and
    // every rule the store holds under its id (made elsewhere, or not yet read here), in
    // one commit (in chunks of 500 for a longer list, the supplier's own delete last,
    // so that a failure leaves the supplier stored, to be deleted again).
    QCoro::Task<> removeWithRules(QString id, QStringList ruleVariantIds) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query rulesQuery(const QString& supplierId) const;
    // The delete runs on its own copy of the repository (a store handle and a store
    // id): it reads the stored rules first, and the caller's repository may be gone by
    // the time that read answers.
    static QCoro::Task<> removeOnCopy(FirestoreSupplierRepository repository, QString id, QStringList ruleVariantIds);
    static QStringList alwaysWritten() { return {Supplier::kId, Supplier::kName}; }
};

} // namespace ravelin
