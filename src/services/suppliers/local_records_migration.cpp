/*
 * Copies the records of four local boxes into the store, then sets a flag that makes later runs
 * stop at once. All the boxes are read first; then one copy starts for each collection that has
 * records, and the flag waits for them all. A record its reader refuses ends the run before
 * anything is sent, while a failed copy is logged and merely holds back the flag.
 */
#include "services/suppliers/local_records_migration.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/preferences.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "repositories/suppliers/firestore_local_records_repository.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

#include <QList>
#include <QPair>

#include <vector>

namespace ravelin {

namespace {

using Records = QList<QPair<QString, QVariantMap>>;

// The maps a box holds, whatever their keys; other values are skipped.
QList<QVariantMap> mapsIn(platform::BoxStore& boxes, const QString& name)
{
    platform::Box box = boxes.box(name);
    QList<QVariantMap> maps;
    for (const QString& key : box.keys()) {
        const QVariant value = box.get(key);
        if (value.metaType() == QMetaType::fromType<QVariantMap>())
            maps.append(value.toMap());
    }
    return maps;
}

// One collection's share of the work: its name and its records, each a document id paired with the
// map to store.
struct Copy {
    QString collection;
    Records records;
};

// Both arguments are taken by value because the coroutine outlives the loop step that starts it.
// Exceptions become false here, so one failed copy does not keep the others from being awaited.
QCoro::Task<bool> copy(FirestoreLocalRecordsRepository repository, Copy what)
{
    try {
        co_await repository.createMissing(what.collection, what.records);
        co_return true;
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(),
            QStringLiteral("migration:") + what.collection);
        co_return false;
    }
}

} // namespace

QCoro::Task<> LocalRecordsMigration::runIfNeeded()
{
    if (preferences_.getBool(kMigratedKey).value_or(false))
        co_return;
    const QString address = preferences_.getString(QStringLiteral("shopify_store_url")).value_or(QString());
    // Leaves the flag unset, so a run after an address has been entered still migrates.
    if (address.isEmpty())
        co_return;
    const QString storeId = FirestoreRepository::sanitiseStoreId(address);

    // Each record is read with its own reader, which refuses a malformed one; the map
    // that goes to the store is the one the box holds, so no field is lost.
    QList<Copy> copies;
    Copy suppliers{FirestoreSupplierRepository::kCollection, {}};
    for (const QVariantMap& map : mapsIn(boxes_, QStringLiteral("suppliers")))
        suppliers.records.append({Supplier::fromMap(map).id, map});
    Copy catalogue{FirestoreSupplierCatalogueRepository::kCollection, {}};
    for (const QVariantMap& map : mapsIn(boxes_, QStringLiteral("supplier_catalogue")))
        catalogue.records.append({SupplierProduct::fromMap(map).id, map});
    // Templates take their document id from firestoreDocId(), and thresholds from their variant
    // id, not from an id field as the two above do.
    Copy templates{FirestoreParsingTemplateRepository::kCollection, {}};
    for (const QVariantMap& map : mapsIn(boxes_, QStringLiteral("parsing_templates")))
        templates.records.append({SupplierParsingTemplate::fromMap(map).firestoreDocId(), map});
    Copy thresholds{FirestoreReorderThresholdRepository::kThresholds, {}};
    for (const QVariantMap& map : mapsIn(boxes_, QStringLiteral("reorder_thresholds")))
        thresholds.records.append({FirestoreReorderThresholdRepository::documentId(ReorderThreshold::fromMap(map).variantId), map});

    const FirestoreLocalRecordsRepository repository(store_, storeId);
    // The four copies run side by side and are awaited together.
    std::vector<QCoro::Task<bool>> running;
    for (Copy* c : {&suppliers, &catalogue, &templates, &thresholds}) {
        // A QCoro task starts when it is called, so each copy is under way before the first is
        // awaited.
        if (!c->records.isEmpty())
            running.push_back(copy(repository, std::move(*c)));
    }
    bool allCopied = true;
    for (auto& task : running)
        allCopied = (co_await std::move(task)) && allCopied;
    // With all the boxes empty nothing is started, allCopied is still true and the flag is set.
    if (allCopied)
        preferences_.setBool(kMigratedKey, true);
}

} // namespace ravelin
