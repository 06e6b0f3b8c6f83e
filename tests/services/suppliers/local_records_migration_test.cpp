#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/preferences.h"
#include "services/suppliers/local_records_migration.h"
#include "support/wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kStore = QStringLiteral("stores/kestrel_myshopify_com/");

QVariantMap supplier(const QString& id, const QString& name) { return {{"id", id}, {"name", name}}; }
QVariantMap row(int i)
{
    return {{"id", QStringLiteral("row%1").arg(i, 4, 10, QLatin1Char('0'))}, {"supplierId", "s1"}, {"priceListId", "pl1"},
        {"supplierName", "Whisky"}, {"price", 30.0}, {"importedAt", "2025-01-02T10:00:00.000"}};
}
QVariantMap threshold(const QString& variant)
{
    return {{"variantId", variant}, {"productTitle", "Gin"}, {"variantTitle", "70cl"}, {"threshold", qint64(2)},
        {"reorderQty", qint64(6)}};
}

struct MigrationFixture : ::testing::Test {
    QTemporaryDir dir;
    platform::BoxStore boxes;
    platform::Preferences prefs{dir.filePath("prefs.ini")};
    std::shared_ptr<platform::LocalDocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));

    void SetUp() override
    {
        boxes.init(dir.path());
        for (const char* name : {"suppliers", "supplier_catalogue", "parsing_templates", "reorder_thresholds"})
            await(boxes.open(name));
    }
    void run(std::shared_ptr<platform::DocumentStore> target = {})
    {
        LocalRecordsMigration migration(boxes, prefs, target ? target : store);
        await(migration.runIfNeeded());
    }
    int count(const QString& collection) { return int(await(store->get(platform::Query(kStore + collection))).documents.size()); }
    // A record its reader refuses: reading it would fail the run.
    void plantUnreadableSupplier() { boxes.box("suppliers").put("bad", QVariantMap{{"id", qint64(5)}}); }
};

TEST_F(MigrationFixture, WithoutAStoreAddressNothingIsReadAndTheFlagStaysAbsent)
{
    plantUnreadableSupplier();
    run();
    EXPECT_FALSE(prefs.contains("firestore_migrated"));
}

TEST_F(MigrationFixture, OnceMigratedNothingIsReadAgain)
{
    prefs.setString("shopify_store_url", "kestrel.myshopify.com");
    prefs.setBool("firestore_migrated", true);
    plantUnreadableSupplier();
    run();
    EXPECT_EQ(count("suppliers"), 0);
}

TEST_F(MigrationFixture, EmptyBoxesSetTheFlagAndWriteNothing)
{
    prefs.setString("shopify_store_url", "kestrel.myshopify.com");
    boxes.box("suppliers").put("n", qint64(42)); // not a map: skipped
    run();
    EXPECT_EQ(prefs.getBool("firestore_migrated"), true);
    EXPECT_EQ(count("suppliers"), 0);
}

TEST_F(MigrationFixture, CopiesTheFourKindsCreateOnlyAndOnce)
{
    prefs.setString("shopify_store_url", "kestrel.myshopify.com");
    boxes.box("suppliers").put("a", supplier("s1", "Old name"));
    boxes.box("suppliers").put("b", supplier("s2", "Second"));
    boxes.box("parsing_templates").put("t", QVariantMap{{"supplierId", "s1"}, {"mode", "csv"}});
    boxes.box("reorder_thresholds").put("r", threshold("gid://shopify/ProductVariant/77"));
    for (int i = 0; i < 1200; ++i)
        boxes.box("supplier_catalogue").put(QString::number(i), row(i));
    // The shared store already has a newer record of s1: it must stay as it is.
    await(store->set(kStore + "suppliers/s1", supplier("s1", "Newer name")));

    std::vector<int> sizes;
    bool first = true;
    auto listener = store->listen(
        platform::Query(kStore + "supplier_catalogue"),
        [&](const platform::QuerySnapshot& s) {
            if (!std::exchange(first, false))
                sizes.push_back(int(s.documents.size()));
        },
        [](const QString&) {});
    processUntil([&] { return !first; });
    run();
    processUntil([&] { return sizes.size() >= 3; }, 3000);

    EXPECT_EQ(sizes, (std::vector<int>{500, 1000, 1200}));
    EXPECT_EQ(count("suppliers"), 2);
    EXPECT_EQ(await(store->get(kStore + "suppliers/s1")).data.value("name"), "Newer name");
    EXPECT_TRUE(await(store->get(kStore + "parsing_templates/s1")).exists);
    EXPECT_TRUE(await(store->get(kStore + "reorder_thresholds/77")).exists);
    EXPECT_EQ(prefs.getBool("firestore_migrated"), true);

    // A second start copies nothing, even what was added to the boxes since.
    boxes.box("suppliers").put("c", supplier("s3", "Late"));
    run();
    EXPECT_EQ(count("suppliers"), 2);
}

TEST_F(MigrationFixture, AFailedCopyLeavesTheFlagUnsetForTheNextStart)
{
    prefs.setString("shopify_store_url", "kestrel.myshopify.com");
    boxes.box("suppliers").put("a", supplier("s1", "Supplier"));
    QDir().mkpath(dir.filePath("unusable.sqlite"));
    run(std::make_shared<platform::LocalDocumentStore>(dir.filePath("unusable.sqlite")));
    EXPECT_FALSE(prefs.contains("firestore_migrated"));
    run();
    EXPECT_EQ(prefs.getBool("firestore_migrated"), true);
    EXPECT_EQ(count("suppliers"), 1);
}

} // namespace
