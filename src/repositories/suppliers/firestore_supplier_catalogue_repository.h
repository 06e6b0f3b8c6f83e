#pragma once

#include "models/suppliers/supplier_product.h"
#include "repositories/collection_repository.h"

#include <functional>

namespace ravelin {

// The rows of every supplier's catalogue (price list), one document per row under its
// id, listed in the store's order. The lists leave out a document that cannot be read
// and name it in the crash log, so one damaged row does not hide a whole catalogue on
// every device.
class FirestoreSupplierCatalogueRepository : public CollectionRepository<SupplierProduct> {
public:
    static inline const QString kCollection = QStringLiteral("supplier_catalogue");

    FirestoreSupplierCatalogueRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(
            std::move(store), std::move(storeId), {kCollection, QStringLiteral("supplier catalogue")})
    {
    }

    // Writes the row whole at its id.
    QCoro::Task<> upsert(SupplierProduct row) const { return save(std::move(row)); }
    // Writes each row whole at its id through the batched commit; the rows are turned
    // into documents on a worker, so a long price list does not hold the caller's thread.
    QCoro::Task<> batchUpsert(QList<SupplierProduct> rows) const;
    // Writes rows of a price-list import through the batched commit, each with every
    // field the import sets (SupplierProduct::importedFields, one it leaves empty
    // removed) and, of the others, only those it changed against the row as this
    // device held it (a mapping or not-stocked mark carried over from the row of the
    // same product), a new row whole, merged into whatever its document holds: a mapping
    // or not-stocked mark another device set meanwhile stays. The writes are worked out
    // on a worker, like batchUpsert's.
    QCoro::Task<> batchImport(QList<Change> changes) const;
    // Deletes the rows' documents through the batched commit.
    QCoro::Task<> batchDelete(QStringList ids) const;
    QCoro::Task<QList<SupplierProduct>> getAll() const;
    // The rows of one supplier, read by a query on supplierId.
    QCoro::Task<QList<SupplierProduct>> getForSupplier(QString supplierId) const;
    // The rows mapped to one shop product, of every supplier, read by a query on
    // shopifyProductId.
    QCoro::Task<QList<SupplierProduct>> getMappedTo(QString productId) const;

    QList<RepositoryQuery> queries() const override;

private:
    // Documents by id, as a batched write sends them.
    using Documents = QList<QPair<QString, QVariantMap>>;
    enum class Whole { set, merged };
    // Writes the documents worked out on a worker, each set whole or merged into what
    // its document holds.
    QCoro::Task<> writeEncoded(std::function<Documents()> encode, Whole whole) const;
    platform::Query supplierQuery(const QString& supplierId) const;
    platform::Query mappedQuery(const QString& productId) const;
};

} // namespace ravelin
