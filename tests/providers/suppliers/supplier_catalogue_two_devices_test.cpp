/*
 * Runs two catalogue devices against one shared store and checks that work done on one reaches the
 * other and is not undone by it. Each test runs once per backend, over an embedded store file and
 * over a fake cloud server. The devices hold separate store objects, so a mapping made on A
 * reaches B through the stored rows. A write has to land before the other side reads it, so the
 * tests await it or poll.
 */
#include "platform/cloud/firestore_rest_store.h"
#include "platform/document_store/local_document_store.h"
#include "providers/suppliers/catalogue_device.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "support/cloud/cloud_test_support.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

enum class CatalogueBackend { Local, Cloud };

// Two devices of one shop on one online store: over one embedded store file, or on
// the cloud store.
class CatalogueTwoDevices : public ::testing::TestWithParam<CatalogueBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    // For the local backend the server pointer stays null, so newStore must not touch it then.
    CatalogueTwoDevices()
    {
        if (GetParam() == CatalogueBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    // Gives a fresh store object at each call, as two devices would have, over the same data: one
    // file in the directory, or the one fake server.
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        if (GetParam() == CatalogueBackend::Local)
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        return std::make_shared<platform::FirestoreRestStore>(
            test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
    }
    // Copies the row out. The result is empty when the device has no such row, so the tests assert
    // that it is there before they dereference it.
    static std::optional<SupplierProduct> rowOf(test::CatalogueDevice& device, const QString& id)
    {
        for (const SupplierProduct& row : device.rows())
            if (row.id == id)
                return row;
        return std::nullopt;
    }

    // Members go in reverse order: the devices first, then the shop and the server, and last the
    // directory that holds the store file.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::CatalogueShop online;
    test::CatalogueDevice a;
    test::CatalogueDevice b;
};

TEST_P(CatalogueTwoDevices, AMappingMadeOnOneDeviceReachesTheOtherOnRefreshAndWarmUp)
{
    const QString product = online.shop.addProduct("Kestrel Gin");
    const QString variant = online.shop.product(product).variantIds[0];
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    a.start({newStore(), kStoreId, online.client, {}});
    ASSERT_TRUE(a.loadedFromStore());
    // The inner await gives the import's result, the outer one waits for its written future, so
    // that B finds the row in the store when it starts next.
    await(std::move(await(a.catalogue().importForPriceList("pl1", {gin})).written));

    b.start({newStore(), kStoreId, online.client, {}});
    ASSERT_TRUE(b.loadedFromStore());
    ASSERT_TRUE(rowOf(b, gin.id));
    EXPECT_FALSE(rowOf(b, gin.id)->isMapped());

    // Refresh: B reads A's mapping from the store.
    a.catalogue().saveMapping(gin.id, product, variant);
    // saveMapping was not awaited, so a single refresh could come before its write; B refreshes
    // again and again until it has the variant.
    ASSERT_TRUE(processUntil([&] {
        await(b.catalogue().refresh());
        return rowOf(b, gin.id)->shopifyVariantId == variant;
    }, 10000));

    // Warm-up: a supplier B has no rows of yet comes with A's mapping.
    const SupplierProduct rum = catalogueRow("S2", QString("R1"), "Rum");
    await(std::move(await(a.catalogue().importForPriceList("pl2", {rum})).written));
    a.catalogue().saveMapping(rum.id, product, variant);
    // Reads the store past both devices. The warm-up below runs once, so the mapping must be
    // stored by then, or B would get the row unmapped.
    const FirestoreSupplierCatalogueRepository shared(newStore(), kStoreId);
    ASSERT_TRUE(processUntil([&] {
        const QList<SupplierProduct> stored = await(shared.getForSupplier("S2"));
        return stored.size() == 1 && stored[0].isMapped();
    }, 10000));
    await(b.catalogue().warmUpForSupplier("S2"));
    ASSERT_TRUE(rowOf(b, rum.id));
    EXPECT_EQ(rowOf(b, rum.id)->shopifyVariantId, variant);
    EXPECT_EQ(b.rows().size(), 2);
}

// A re-imports the list it loaded before B mapped a row, marked one not stocked and
// imported (and mapped) one A has not seen: the re-import writes only what it changes,
// so B's work stays while A's new price and dropped RRP land.
TEST_P(CatalogueTwoDevices, AReImportOnAStaleDeviceKeepsTheMappingsAnotherDeviceMadeMeanwhile)
{
    const QString product = online.shop.addProduct("Kestrel Gin");
    const QString variant = online.shop.product(product).variantIds[0];
    SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    gin.rrp = 30;
    const SupplierProduct rum = catalogueRow("S1", QString("R1"), "Rum");
    const SupplierProduct vodka = catalogueRow("S1", QString("V1"), "Vodka");
    a.start({newStore(), kStoreId, online.client, {}});
    ASSERT_TRUE(a.loadedFromStore());
    await(std::move(await(a.catalogue().importForPriceList("pl1", {gin, rum})).written));

    b.start({newStore(), kStoreId, online.client, {}});
    ASSERT_TRUE(b.loadedFromStore());
    ASSERT_TRUE(rowOf(b, gin.id));
    await(std::move(await(b.catalogue().importForPriceList("pl1", {gin, rum, vodka})).written));
    await(b.catalogue().saveMapping(gin.id, product, variant));
    await(b.catalogue().saveMapping(vodka.id, product, variant));
    await(b.catalogue().markNotStockedBulk({rum.id}));
    // A must still be behind here: had it picked up B's mapping or the vodka, the re-import would
    // not come from a stale device.
    ASSERT_FALSE(rowOf(a, gin.id)->isMapped());
    ASSERT_FALSE(rowOf(a, vodka.id));

    // Same supplier and code as gin, hence the same row id, but with price 12 and no RRP where the
    // stored row has 30.
    SupplierProduct dearer = catalogueRow("S1", QString("G1"), "Gin", "pl1", 12);
    await(std::move(await(a.catalogue().importForPriceList("pl1", {dearer, rum, vodka})).written));

    const FirestoreSupplierCatalogueRepository shared(newStore(), kStoreId);
    QHash<QString, SupplierProduct> stored;
    for (const SupplierProduct& row : await(shared.getForSupplier("S1")))
        stored.insert(row.id, row);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[gin.id].shopifyVariantId, variant);
    EXPECT_EQ(stored[gin.id].shopifyProductId, product);
    EXPECT_EQ(stored[gin.id].price, 12);
    EXPECT_FALSE(stored[gin.id].rrp);
    EXPECT_TRUE(stored[rum.id].notStocked);
    EXPECT_EQ(stored[vodka.id].shopifyVariantId, variant);
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueTwoDevices, ::testing::Values(CatalogueBackend::Local, CatalogueBackend::Cloud),
    [](const auto& info) { return info.param == CatalogueBackend::Local ? "local" : "cloud"; });

} // namespace
