#pragma once

#include "models/suppliers/supplier_mapping_update.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "providers/store_loaded_notifier.h"
#include "utils/suppliers/mapping_backup.h"

#include <exception>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

class FirestoreParsingTemplateRepository;
class FirestoreSupplierCatalogueRepository;
class ShopifyCatalogueApi;
class SupplierCatalogueCache;
struct CatalogueCacheChange;

// The failure of a row operation given an id that no row has.
class NoSuchCatalogueRow : public Error {
public:
    explicit NoSuchCatalogueRow(const QString& id);
};

// Every catalogue row of every supplier of the store, in memory. It comes from the
// device's cache at start (from the store when nothing is cached for this store), from
// the store on refresh, and one supplier at a time on warm-up; it is not watched. Each
// operation changes the list at once, saves the change to the cache and starts its
// store write; mapping changes are also mirrored to the shop products' backups. A
// change made while a read of the whole list waits is kept over what the read brings.
class SupplierCatalogueNotifier : public state::Notifier<QList<SupplierProduct>> {
    Q_OBJECT
public:
    using Rows = QList<SupplierProduct>;

    explicit SupplierCatalogueNotifier(std::shared_ptr<platform::ValueReleaser> releaser);

    using MappingUpdate = SupplierMappingUpdate;
    // What merging a price list gives: its rows that the new list no longer holds, left
    // in the catalogue, and the store write of the merged rows (already started; its
    // failure is also logged).
    struct PriceListImport {
        Rows gone;
        QCoro::Task<> written;
    };

    Rows build(state::Ref& ref) override;

    void addProduct(SupplierProduct row);
    // Replaces the rows with the ids given and appends the others, and gives back their
    // one batched store write (already started; its failure is also logged).
    QCoro::Task<> addProducts(Rows rows);
    // Replaces the row with the same id and gives back its store write (already
    // started; its failure is also logged). A mapped row whose backup entry changes has
    // its product's backup rewritten.
    QCoro::Task<> updateProduct(SupplierProduct row);
    // Maps the row and no longer marks it not stocked; gives back its store write
    // (already started; its failure is also logged).
    QCoro::Task<> saveMapping(const QString& id, const QString& productId, const QString& variantId);
    void clearMapping(const QString& id);
    void markNotStocked(const QString& id);
    void clearNotStocked(const QString& id);
    // Makes each change to the row of its id, in order, in one edit of the list and one
    // save to the cache however many there are, and gives back the changed rows'
    // one batched store write (already started; its failure is also logged), so that a
    // caller can wait until the store holds them. Throws NoSuchCatalogueRow, changing
    // nothing, when no row has one of the ids.
    QCoro::Task<> changeRows(QList<QPair<QString, SupplierProduct::Changes>> changes);
    // Ids that no row has are passed over. Both complete when their store write does,
    // which fails after the list has changed; the mappings' backups are written only
    // after the mappings are stored.
    // The mappings go to the store and the backups to the online store as one operation
    // on the journal (MappingBackupRoad); a restore (unmappedOnly) leaves a row the
    // store holds mapped or archived as it is there. A failed backup does not fail it: it
    // is reported, its operation left open.
    QCoro::Task<> saveMappingBulk(QList<MappingUpdate> updates, MappingRowsToChange which = MappingRowsToChange::any);
    QCoro::Task<> markNotStockedBulk(QStringList ids);
    // These complete when their store write does, which fails after the list and the
    // cache have changed.
    QCoro::Task<> removeProducts(QStringList ids);
    QCoro::Task<> archiveProducts(QStringList ids);
    QCoro::Task<> restoreProducts(QStringList ids);

    // Merges rows parsed from one price list of one supplier into the catalogue. A row
    // found by its code (else its name), compared in lower case, keeps that row's
    // mapping and not-stocked mark and is no longer archived; one whose id is held
    // already keeps that row's mapping and mark. The merge is worked out on the thread
    // pool and laid onto the list in one step, worked out again when the list changed
    // meanwhile; fails when the catalogue is rebuilt (a new store) before then. The store
    // is written only in the fields the merge changes (batchImport), so a mapping another
    // device made meanwhile stays.
    QCoro::Task<PriceListImport> importForPriceList(QString priceListId, Rows rows);
    // Reads every row from the store; a call while one runs returns at once.
    QCoro::Task<> refresh();
    // Makes sure the supplier's rows are in memory: from its cache entry, else a query
    // of its rows. Never fails: a failed query is logged and reported.
    QCoro::Task<> warmUpForSupplier(QString supplierId);
    std::optional<QDateTime> cachedAt() const;

    // Writes the backup of every product the store's active rows are mapped to; gives
    // the number of products written.
    QCoro::Task<int> backupAllMappingsToShopify();
    // Maps rows again from the backups of the cached shop products; none when no
    // products are cached.
    QCoro::Task<std::optional<MappingRestoreResult>> restoreMappingsFromShopify();

protected:
    void didBuild(state::Ref& ref) override;

private:
    std::shared_ptr<platform::ValueReleaser> releaser_;
    QCoro::Task<> initFromCache(int generation);
    // Archives or restores the rows with the ids that are not so already.
    QCoro::Task<> setArchived(QStringList ids, bool archived);
    qsizetype indexOf(const QString& id) const;
    // The row with the id replaced by the change; throws when there is none. Gives the
    // changed row.
    SupplierProduct changeRow(const QString& id, const SupplierProduct::Changes& changes);
    // The same, its store write started, then the backups of the mirrored products.
    void replaceRow(const QString& id, const SupplierProduct::Changes& changes, const QSet<QString>& mirrored = {});
    // The row's write, then, once it is done, the backups of the products.
    QCoro::Task<> writeThenMirror(QCoro::Task<> write, QSet<QString> mirrored);
    // Edits the list where it lies (one nothing else holds is not copied; no edit: the
    // list stays as it is), saves the change to the cache and notes it for reads under way.
    void commit(const CatalogueCacheChange& change, const std::function<void(Rows&)>& edit);
    // Puts the rows at the positions (one row: at each of them) and saves them to the
    // cache; the list is edited only when a row differs from the one it replaces.
    void replaceAt(const QList<qsizetype>& at, const Rows& rows);
    // The positions of the rows with these ids, in the list's order.
    QList<qsizetype> positionsOf(const QSet<QString>& ids) const;
    Rows withPendingChanges(Rows read) const;
    void adoptSupplierRows(const QString& supplierId, const Rows& rows);
    void startUpsert(const SupplierProduct& row);
    void startBatchUpsert(const Rows& rows);
    // The batched write, its failure also logged for when nobody waits for it.
    QCoro::Task<> batchUpsert(Rows rows);
    // Rewrites the backups of the products from the rows the store holds mapped to
    // them, in the background, after those asked for before (MappingBackupRoad).
    void mirrorMappings(const QSet<QString>& productIds);
    QCoro::Task<> sendMirror(QStringList productIds);
    // Carries on the mapping backups this device left unfinished.
    QCoro::Task<> resumeMirrors();

    state::ProviderContainer* container_ = nullptr;
    QString storeId_;
    std::shared_ptr<FirestoreSupplierCatalogueRepository> repository_;
    std::shared_ptr<SupplierCatalogueCache> cache_;
    int generation_ = 0;
    bool refreshing_ = false;
    // A refresh started in this build: the cache, older than what it reads, is not shown.
    bool readFromStore_ = false;
    // While whole-list reads are under way: each row changed meanwhile, in order, with
    // its new value (none: removed).
    int readsUnderWay_ = 0;
    QList<QPair<QString, std::optional<SupplierProduct>>> pendingChanges_;
};

// The suppliers' parsing templates, in the store's order with each saved one moved to
// the end. Loaded once per build while the store id is set; a stored template that
// cannot be read is left out and named in the crash log. Look-ups never read the store.
class ParsingTemplatesNotifier
    : public StoreLoadedNotifier<QList<SupplierParsingTemplate>, FirestoreParsingTemplateRepository> {
    Q_OBJECT
public:
    ParsingTemplatesNotifier();

    // Puts the template at the end of the list in place of the one at its document id
    // and starts its write without waiting (a failure reaches the crash log). A
    // price-sheet or invoice layout keeps, of the one it replaces, the fields only the
    // other of the two uses, in memory as in the store. A save made while the list
    // loads is laid over what the load reads.
    void save(const SupplierParsingTemplate& parsingTemplate);
    // The supplier's price-sheet layout: among its templates that are neither finance
    // invoice hints nor purchase-order layouts, the first without a price list, else
    // the first.
    std::optional<SupplierParsingTemplate> forSupplier(const QString& supplierId) const;
    std::optional<SupplierParsingTemplate> forSupplierInvoice(const QString& supplierId) const;
    std::optional<SupplierParsingTemplate> forSupplierPurchaseOrder(const QString& supplierId) const;

protected:
    QCoro::Task<QList<SupplierParsingTemplate>> load(
        const FirestoreParsingTemplateRepository& repository) const override;
    QList<SupplierParsingTemplate> loaded(QList<SupplierParsingTemplate> read) const override;
};

// The device cache of the catalogue; none while its box is not open.
extern const state::Provider<std::shared_ptr<SupplierCatalogueCache>> supplierCatalogueCacheProvider;
extern const state::NotifierProvider<SupplierCatalogueNotifier> supplierCatalogueProvider;
// The rows not archived, and the archived ones, each in the catalogue's order.
extern const state::Provider<QList<SupplierProduct>> activeSupplierCatalogueProvider;
extern const state::Provider<QList<SupplierProduct>> archivedSupplierCatalogueProvider;
extern const state::NotifierProvider<ParsingTemplatesNotifier> parsingTemplatesProvider;

} // namespace ravelin
