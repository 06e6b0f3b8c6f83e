/*
 * Checks the supplier column of the pricing screen: how many active catalogue rows a variant has,
 * how the cell shows that, and the price sheet a click on it opens. Each test calls open(), which
 * seeds the products cache, starts the container with or without the suppliers area registered,
 * writes the supplier rows and shows the screen. The column gets its data through the area
 * registry, so the same rows in the store give counts in one case and nothing in the other. Later
 * writes go through write(), which also refreshes the catalogue provider.
 */
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/pricing/pricing_screen.h"
#include "screens/pricing/pricing_table_model.h"
#include "screens/suppliers/supplier_price_sheet.h"
#include "screens/suppliers/suppliers_area.h"
#include "services/online_store/catalogue_cache.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QIcon>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using pricing::PricingScreen;
using pricing::PricingTableModel;

QString variantGid(const QString& id)
{
    return QStringLiteral("gid://shopify/ProductVariant/") + id;
}

// One variant per product, so each product takes one row, and a cost of 10.00 for the sheet to
// quote.
ProductRecord columnProduct(const QString& id, const QString& title, const QString& price)
{
    ProductVariant v;
    v.id = variantGid(id);
    v.title = ProductVariant::kDefaultTitle;
    v.price = price;
    v.unitCost = 10.0;
    v.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/") + id;
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/") + id;
    p.title = title;
    p.variants = {v};
    return makeProductRecord(std::move(p));
}

// The supplier row is tied to a product by the variant's full id, which must be built the same way
// as in columnProduct() for the two to match.
SupplierProduct row(const QString& supplierId, const QString& variantId, double price, bool archived = false)
{
    SupplierProduct made = SupplierProduct::create(
        {.supplierId = supplierId, .priceListId = "pl1", .supplierName = "Listed " + variantId, .price = price});
    made.shopifyVariantId = variantGid(variantId);
    made.archived = archived;
    return made;
}

// Three products on the device and two suppliers' catalogue rows in the embedded store:
// Gin has a row from each, Rum one from the first, Vodka only an archived one.
class PricingSupplierColumnTest : public SignedInStore {
protected:
    // Does the work of SetUp(), because the registry has to be complete before start() and its
    // content depends on the test. It must be the first call in a test, since TearDown() undoes
    // the base class's set-up.
    void open(bool withSuppliers)
    {
        SignedInStore::SetUp();
        for (const char* name : {"products_cache", "device_info", "tab_prefs", "supplier_catalogue"})
            await(boxes.open(QString::fromLatin1(name)));
        await(CatalogueCache(boxes.box(QStringLiteral("products_cache")))
                  .write({columnProduct("g", "Gin", "20.00"), columnProduct("r", "Rum", "25.00"), columnProduct("v", "Vodka", "18.00")}));
        auto registry = std::make_shared<AreaRegistry>();
        if (withSuppliers)
            registerSuppliersArea(*registry);
        start({state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, registry)});
        signIn();
        // Active rows per variant come to two for Gin, one for Rum and none for Vodka, which are
        // rows 0, 1 and 2 of the screen.
        for (const SupplierProduct& r : {row("S1", "g", 18.50), row("S2", "g", 17.25), row("S1", "r", 21.00),
                 row("S2", "v", 9.00, true)})
            write(r);
        window.resize(1600, 600);
        window.show();
        screen = new PricingScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->filtered().size() == 3; }));
    }
    void write(const SupplierProduct& r)
    {
        await(store->set(collection("supplier_catalogue") + "/" + r.id, r.toMap()));
        // The refresh makes the provider read the row just stored, so the tests don't depend on
        // when it would notice by itself.
        await(container->notifier(supplierCatalogueProvider).refresh());
    }
    // Left empty on purpose to keep the base class's version from running before open() calls it.
    void SetUp() override {}
    void TearDown() override
    {
        // The screen refers to the container, so it is deleted first.
        delete screen;
        SignedInStore::TearDown();
    }
    QModelIndex cell(int row) const { return screen->model()->index(row, PricingTableModel::SupplierColumn); }
    // A cell with no decoration gives an invalid QVariant, which converts to a null QIcon, so this
    // covers both cases.
    bool showsIcon(int row) const { return !cell(row).data(Qt::DecorationRole).value<QIcon>().isNull(); }

    QWidget window;
    PricingScreen* screen = nullptr;
};

TEST_F(PricingSupplierColumnTest, CountsTheActiveRowsOfEachVariantAndFollowsTheCatalogue)
{
    open(true);
    EXPECT_EQ(screen->model()->headerData(PricingTableModel::SupplierColumn, Qt::Horizontal, Qt::DisplayRole), "Supplier £");
    // The counts arrive after the rows do, so the first one is waited for; by then the other rows
    // can be read directly.
    ASSERT_TRUE(processUntil([&] { return screen->model()->offerCount(0) == 2; }));
    EXPECT_EQ(cell(0).data().toString(), "2");
    EXPECT_EQ(cell(0).data(Qt::ToolTipRole).toString(), "View supplier prices");
    EXPECT_TRUE(showsIcon(0));
    // One row: the button without a badge.
    EXPECT_EQ(screen->model()->offerCount(1), 1);
    EXPECT_EQ(cell(1).data().toString(), "");
    EXPECT_TRUE(showsIcon(1));
    // An archived row does not count: the cell is empty.
    EXPECT_EQ(screen->model()->offerCount(2), 0);
    EXPECT_FALSE(showsIcon(2));
    EXPECT_FALSE(cell(2).data(Qt::ToolTipRole).isValid());

    // A second supplier for Rum raises its count from 1 to 2, and the badge must appear without
    // the screen being reopened.
    write(row("S2", "r", 20.00));
    EXPECT_TRUE(processUntil([&] { return cell(1).data().toString() == "2"; }));
}

TEST_F(PricingSupplierColumnTest, ARowsButtonOpensItsSupplierPriceSheet)
{
    open(true);
    ASSERT_TRUE(processUntil([&] { return screen->model()->offerCount(0) == 2; }));
    QTableView* table = screen->table();
    // A cell without offers opens nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell(2)).center());
    // Gives a sheet the chance to open before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChild<suppliers::SupplierPriceSheet*>(), nullptr);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell(0)).center());
    suppliers::SupplierPriceSheet* sheet = nullptr;
    ASSERT_TRUE(processUntil([&] { return (sheet = screen->findChild<suppliers::SupplierPriceSheet*>()) != nullptr; }));
    ASSERT_EQ(sheet->offers().size(), 2);
    // The cheapest offer comes first, although S1's 18.50 was written before S2's 17.25.
    EXPECT_EQ(sheet->offers()[0].bottlePrice, 17.25);
    EXPECT_EQ(sheet->offers()[1].bottlePrice, 18.50);
    EXPECT_EQ(sheet->costLine()->text(), "Current cost: £10.00 per bottle");
    sheet->reject();
    // A closed sheet may be deleted or just hidden; either will do.
    EXPECT_TRUE(processUntil([&] { return screen->findChild<suppliers::SupplierPriceSheet*>() == nullptr
                                         || !screen->findChild<suppliers::SupplierPriceSheet*>()->isVisible(); }));
}

TEST_F(PricingSupplierColumnTest, WithoutTheSuppliersAreaTheColumnIsEmpty)
{
    // The supplier rows are in the store here as well, so the empty column is due to the area not
    // being registered and not to missing data.
    open(false);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(screen->model()->offerCount(r), 0);
        EXPECT_FALSE(showsIcon(r));
    }
    // This cell opens the sheet when the area is registered, so the same click shows that nothing
    // is left to open.
    QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, screen->table()->visualRect(cell(0)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChild<suppliers::SupplierPriceSheet*>(), nullptr);
}

} // namespace
} // namespace ravelin::test
