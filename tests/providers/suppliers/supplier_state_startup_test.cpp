/*
 * Checks what a device shows of its suppliers before and after sign-in, when both the store and
 * the device's own cache hold data. The store and the cache are given different catalogue rows, so
 * the row that shows up tells where it was read from. Both have to be filled before start is
 * called.
 */
#include "platform/crash_log.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "services/suppliers/supplier_catalogue_cache.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

// The supplier holders on one device whose catalogue box is open, with the store
// address configured.
struct SupplierStateStartupTest : test::StoreFixture {
    // The box is opened, and waited for, before the test asks for it by name to fill the cache.
    // Areas and configuration are set here, ahead of the start.
    void SetUp() override
    {
        platform::CrashLog::init();
        boxes.init(dir.filePath("home"));
        await(boxes.open(QStringLiteral("supplier_catalogue")));
        areas = applicationLogic();
        configure();
    }
    void put(const QString& relative, const QVariantMap& data) { await(store->set(path(relative), data)); }
};

TEST_F(SupplierStateStartupTest, SignedOutTheCatalogueStartsFromTheDeviceAndNoSupplierOrRuleIsRead)
{
    put("suppliers/u1", {{"id", "u1"}, {"name", "Acme"}});
    ReorderThreshold threshold;
    threshold.variantId = "v1";
    threshold.productTitle = "Gin";
    threshold.variantTitle = "70cl";
    threshold.supplierId = QString("u1");
    put("reorder_thresholds/v1", threshold.toMap());
    const SupplierProduct stored = catalogueRow("u1", QString("S1"), "In the store");
    put("supplier_catalogue/" + stored.id, stored.toMap());
    const SupplierProduct cached = catalogueRow("u1", QString("C1"), "On this device");
    {
        // The row is cached under the same store id that the device is configured with, and the
        // write is finished before the start.
        SupplierCatalogueCache cache(boxes.box(QStringLiteral("supplier_catalogue")));
        await(cache.write(kStoreId, {cached}));
    }

    start();
    // Waiting for the catalogue first gives the start time to run, so the empty lists below are
    // not just a device that has done nothing yet.
    ASSERT_TRUE(processUntil([&] { return !container->read(supplierCatalogueProvider).isEmpty(); }));
    EXPECT_EQ(container->read(supplierCatalogueProvider), QList<SupplierProduct>{cached});
    EXPECT_TRUE(container->read(suppliersProvider).isEmpty());
    EXPECT_TRUE(container->read(reorderThresholdsProvider).isEmpty());

    // Signing in starts the supplier list and the rules; the catalogue, which follows
    // the store address alone, stays as the device had it.
    signIn();
    ASSERT_TRUE(processUntil([&] {
        return container->read(suppliersProvider).size() == 1 && container->read(reorderThresholdsProvider).size() == 1;
    }));
    EXPECT_EQ(container->read(supplierCatalogueProvider), QList<SupplierProduct>{cached});
}

} // namespace
