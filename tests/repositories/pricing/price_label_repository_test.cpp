/*
 * Exercises the price label and price audit repositories against an embedded store in a temporary
 * directory, with a recording wrapper in between that notes the size of each batch committed. The
 * tests write through a repository and then mostly read the documents back by path from the same
 * store, so what is compared is the stored map. The recorded sizes show how long lists are split
 * and that empty ones commit nothing. Each test gets a fresh fixture, so no entries pass from one
 * to the next.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/write_batch.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/pricing/recording_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

// The milliseconds count: the audit test expects this moment stored as text ending in
// 21:05:07.250.
const QDateTime kNow(QDate(2026, 3, 6), QTime(21, 5, 7, 250));

struct PriceLabelStore : ::testing::Test {
    // Declared first because members are destroyed in reverse order: the repository and the store
    // let go of the database file before its directory is removed.
    QTemporaryDir dir;
    std::shared_ptr<test::RecordingStore> store = std::make_shared<test::RecordingStore>(
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")));
    FirestorePriceLabelRepository labels{store, "kestrel"};
    const QString collection = "stores/kestrel/price_label_changes";

    // The number gives each change its own variant and a time that many seconds after kNow, so
    // change(1200), at 21:25:07.250, is the newest of 1201.
    static PriceLabelChange change(int i)
    {
        return PriceLabelChange::create("sup-1", "Northern Spirits", "gid://shopify/Product/1",
            QStringLiteral("gid://shopify/ProductVariant/%1").arg(i), "Gin 70cl", 20.0, 22.5, PriceUpdateMode::sellAtRrp,
            kNow.addSecs(i));
    }
    QVariantMap stored(const QString& id) { return await(store->get(collection + "/" + id)).data; }
};

TEST_F(PriceLabelStore, LongListsAreCommittedInChunksOfFiveHundredInOrder)
{
    QList<PriceLabelChange> changes;
    for (int i = 0; i < 1201; ++i)
        changes.append(change(i));
    await(labels.batchCreate(changes));
    EXPECT_EQ(store->batchSizes, (std::vector<int>{500, 500, 201}));
    // The last entry falls in the third, partly filled chunk, so finding it shows that the
    // remainder was written too.
    EXPECT_EQ(stored(changes[1200].id), changes[1200].toMap());

    // The live list is newest first and every write of an id replaces the whole entry.
    PriceLabelChange replaced = changes[0];
    replaced.variantTitle = "70cl";
    replaced.newPrice = 23;
    // A stray field would survive a merging write, so the equality below holds only if batchCreate
    // replaces the document.
    await(store->set(collection + "/" + replaced.id, {{"id", replaced.id}, {"stray", 1}}));
    await(labels.batchCreate({replaced}));
    EXPECT_EQ(stored(replaced.id), replaced.toMap());
    const auto all = await(labels.getAll());
    // Writing an id again adds no entry. The replaced one keeps the time of change(0), the oldest,
    // and so comes last.
    ASSERT_EQ(all.records.size(), 1201);
    EXPECT_EQ(all.records.first().id, changes[1200].id);
    EXPECT_EQ(all.records.last(), replaced);

    // The batches of the writes above are already recorded; without clearing them the check below
    // could not tell what the four empty calls did.
    store->batchSizes.clear();
    await(labels.batchCreate({}));
    await(labels.acknowledgeBulk({}, kNow));
    await(labels.batchActivate({}));
    await(labels.deleteBatch({}));
    EXPECT_TRUE(store->batchSizes.empty());
}

TEST_F(PriceLabelStore, UpdatesTouchOnlyTheirFieldsAndFailForAnEntryDeletedMeanwhile)
{
    PriceLabelChange fresh = PriceLabelChange::createForNewProduct(
        "Rum 70cl", "gid://shopify/Product/9", "gid://shopify/ProductVariant/9", "sup-1", "Northern Spirits", 0, kNow);
    const PriceLabelChange other = change(1);
    await(labels.batchCreate({fresh, other}));

    await(labels.batchActivate({{fresh.id, 31.5}}));
    // The expected entry differs from the fresh one in three fields, so an activation that changed
    // anything else would fail the comparison.
    PriceLabelChange activated = fresh;
    activated.isNewProduct = false;
    activated.newPrice = 31.5;
    activated.digitalConfirmed = true;
    EXPECT_EQ(PriceLabelChange::fromMap(stored(fresh.id)), activated);

    const QDateTime later = kNow.addDays(1);
    await(labels.acknowledge(other.id, later));
    const PriceLabelChange acknowledged = PriceLabelChange::fromMap(stored(other.id));
    EXPECT_EQ(acknowledged.labelStatus, PriceLabelStatus::acknowledged);
    EXPECT_EQ(acknowledged.labelAcknowledgedAt, later);
    EXPECT_EQ(acknowledged.oldPrice, other.oldPrice);

    await(labels.deleteBatch({other.id}));
    EXPECT_TRUE(stored(other.id).isEmpty());
    // Held as functions so that each write starts inside the try. The bulk one names an entry
    // still stored beside the deleted one, which is what the check after the loop relies on.
    for (const auto& write : std::vector<std::function<QCoro::Task<>()>>{
             [&] { return labels.acknowledge(other.id, later); },
             [&] { return labels.acknowledgeBulk({fresh.id, other.id}, later); },
             [&] { return labels.batchActivate({{other.id, 1}}); }}) {
        try {
            await(write());
            ADD_FAILURE() << "an update of a deleted entry went through";
        } catch (const platform::WritePreconditionError& e) {
            EXPECT_EQ(e.reason(), platform::WritePreconditionError::Reason::NotFound);
        }
    }
    EXPECT_EQ(PriceLabelChange::fromMap(stored(fresh.id)), activated); // its chunk wrote nothing
}

TEST_F(PriceLabelStore, AuditRecordsAreWrittenWithoutTheirAbsentPartsInChunks)
{
    FirestorePriceAuditRepository audit(store, "kestrel");
    QList<PriceChangeAudit> records;
    // One record more than a chunk holds. Only the first has the optional parts; the other 500 go
    // without.
    for (int i = 0; i < 501; ++i) {
        records.append(PriceChangeAudit::create("session-1", "sup-1", "Northern Spirits",
            QStringLiteral("gid://shopify/ProductVariant/%1").arg(i), "Gin 70cl", PriceChangeType::costPrice, 10, 11.25,
            kNow, i == 0 ? PriceChangeAudit::Extras{"70cl", "prices.csv", "ann@example.com"} : PriceChangeAudit::Extras{}));
    }
    await(audit.recordChanges(records));
    EXPECT_EQ(store->batchSizes, (std::vector<int>{500, 1}));

    const QVariantMap bare = await(store->get("stores/kestrel/price_audit/" + records[1].id)).data;
    EXPECT_EQ(bare, records[1].toMap());
    // QVariantMap keeps its keys sorted, hence the alphabetical list. An absent part has no key at
    // all, not a key with a null value.
    EXPECT_EQ(bare.keys(), (QStringList{"changeType", "changedAt", "currency", "id", "importSessionId", "newValue",
                               "oldValue", "productName", "shopifyVariantId", "supplierId", "supplierName"}));
    EXPECT_EQ(bare["changeType"], "costPrice");
    EXPECT_EQ(bare["currency"], "GBP");
    EXPECT_EQ(bare["changedAt"], "2026-03-06T21:05:07.250");
    const QVariantMap full = await(store->get("stores/kestrel/price_audit/" + records[0].id)).data;
    EXPECT_EQ(full["variantTitle"], "70cl");
    EXPECT_EQ(full["invoiceFileName"], "prices.csv");
    EXPECT_EQ(full["changedByEmail"], "ann@example.com");

    store->batchSizes.clear();
    await(audit.recordChanges({}));
    EXPECT_TRUE(store->batchSizes.empty());
}

} // namespace
