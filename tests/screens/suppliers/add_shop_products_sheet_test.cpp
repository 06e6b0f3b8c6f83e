#include "screens/suppliers/add_shop_products_sheet.h"

#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "supplier_dialog_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::AddShopProductsSheet;

namespace {

ProductVariant variant(const QString& id, const QString& title, const QString& sku, const QString& price,
    std::optional<double> unitCost = std::nullopt)
{
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/" + id;
    v.title = title;
    v.sku = sku;
    v.price = price;
    v.unitCost = unitCost;
    return v;
}

ProductRecord product(const QString& id, const QString& title, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + id;
    p.title = title;
    p.variants = std::move(variants);
    return makeProductRecord(p);
}

// Listed by title: the gin, the navy strength's 70cl and 5cl, the old tom.
const Catalogue kShop{
    product("3", "Old Tom Gin", {variant("31", ProductVariant::kDefaultTitle, "", "28.00")}),
    product("1", "Kestrel Gin", {variant("11", ProductVariant::kDefaultTitle, "KG-70", "32.00", 21.5)}),
    product("2", "Kestrel Navy Strength Gin",
        {variant("21", "70cl", "KNS-70", "45.00"), variant("22", "5cl", "KNS-5", "6.50")}),
};

SupplierProduct mappedTo(SupplierProduct row, const QString& productId, const QString& variantId)
{
    row.shopifyProductId = "gid://shopify/Product/" + productId;
    row.shopifyVariantId = "gid://shopify/ProductVariant/" + variantId;
    return row;
}

// The supplier's active row on the navy strength 70cl.
SupplierProduct navy() { return mappedTo(catalogueRow("S1", QString("KN70"), "Navy 70cl"), "2", "21"); }

// The supplier's row that this sheet once made from the old tom, archived since.
SupplierProduct archivedOldTom()
{
    SupplierProduct row = SupplierProduct::fromShopVariant("S1", *kShop[0], kShop[0]->variants[0]);
    row.archived = true;
    return row;
}

// Another supplier's row on the gin, which does not count for this one.
SupplierProduct othersGin() { return mappedTo(catalogueRow("S2", QString("X1"), "Kestrel Gin"), "1", "11"); }

class AddShopProductsSheetTest : public SupplierDialogFixture {
protected:
    void SetUp() override
    {
        startWith({navy(), archivedOldTom(), othersGin()},
            {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(kShop))});
    }
    AddShopProductsSheet* open()
    {
        platform::startDetached(
            [](state::ProviderContainer* container, QWidget* parent, std::optional<int>* out) -> QCoro::Task<> {
                *out = co_await AddShopProductsSheet::open(*container, "S1", parent);
            }(&container(), &window, &added),
            "test");
        auto* sheet = window.findChild<AddShopProductsSheet*>();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    AddShopProductsSheet* openLoaded()
    {
        AddShopProductsSheet* sheet = open();
        EXPECT_TRUE(sheet && processUntil([&] { return sheet->model()->hasIndex(); }));
        return sheet;
    }
    static void search(AddShopProductsSheet* sheet, const QString& text)
    {
        sheet->searchField()->clear();
        QTest::keyClicks(sheet->searchField(), text);
    }
    // Clicks the listed entry shown with the label.
    static void tick(AddShopProductsSheet* sheet, const QString& label)
    {
        QListView* list = sheet->list();
        for (int row = 0; row < sheet->model()->rowCount(); ++row) {
            const QModelIndex index = sheet->model()->index(row);
            if (labelOf(sheet, row) == label)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
    }
    static QString labelOf(AddShopProductsSheet* sheet, int row)
    {
        // The product title and the detail line.
        return sheet->model()->index(row).data(Qt::DisplayRole).toString() + " / "
            + sheet->model()->index(row).data(suppliers::ShopVariantPicksModel::DetailRole).toString();
    }
    static QStringList listed(AddShopProductsSheet* sheet)
    {
        QStringList out;
        for (int row = 0; row < sheet->model()->rowCount(); ++row) {
            const QModelIndex index = sheet->model()->index(row);
            out.append(labelOf(sheet, row) + (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? " [x]" : " [ ]")
                + ((index.flags() & Qt::ItemIsUserCheckable) ? "" : " fixed"));
        }
        return out;
    }
    bool closed() { return processUntil([&] { return !window.findChild<AddShopProductsSheet*>(); }); }
    QList<SupplierProduct> rowsOf(const QString& supplierId)
    {
        QList<SupplierProduct> out;
        for (const SupplierProduct& row : device.rows()) {
            if (row.supplierId == supplierId)
                out.append(row);
        }
        return out;
    }
    static QString idFor(int product, int variant)
    {
        for (const ProductRecord& p : kShop) {
            if (p->id.endsWith("/" + QString::number(product))) {
                for (const ProductVariant& v : p->variants) {
                    if (v.id.endsWith("/" + QString::number(variant)))
                        return SupplierProduct::fromShopVariant("S1", *p, v).id;
                }
            }
        }
        return {};
    }

    std::optional<int> added;
};

const QString kGin = "Kestrel Gin / SKU: KG-70  ·  £32.00  ·  cost £21.50";
const QString kNavy70 = "Kestrel Navy Strength Gin / Already in catalogue";
const QString kNavy5 = "Kestrel Navy Strength Gin / 5cl  ·  SKU: KNS-5  ·  £6.50";
const QString kOldTom = "Old Tom Gin / £28.00";

} // namespace

TEST_F(AddShopProductsSheetTest, TwoProductsFoundUnderTwoSearchesAreAddedAsMappedRowsInOneWrite)
{
    AddShopProductsSheet* sheet = openLoaded();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Add shop products to catalogue");
    EXPECT_EQ(listed(sheet), (QStringList{kGin + " [ ]", kNavy70 + " [x] fixed", kNavy5 + " [ ]", kOldTom + " [ ]"}))
        << "another supplier's row and an archived row leave their variants on offer";
    EXPECT_EQ(sheet->selectedCount()->text(), "0 selected");
    EXPECT_EQ(sheet->addButton()->text(), "Add 0");
    EXPECT_FALSE(sheet->addButton()->isEnabled());

    search(sheet, "navy gin");
    EXPECT_EQ(listed(sheet), (QStringList{kNavy70 + " [x] fixed", kNavy5 + " [ ]"})) << "every word in the title";
    tick(sheet, kNavy70);
    EXPECT_TRUE(sheet->model()->selection().isEmpty()) << "a variant in the catalogue cannot be ticked again";
    tick(sheet, kNavy5);
    EXPECT_EQ(sheet->selectedCount()->text(), "1 selected");

    search(sheet, "nothing here");
    EXPECT_TRUE(sheet->emptyText()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->list()->isVisibleTo(sheet));
    search(sheet, "old tom");
    tick(sheet, kOldTom);
    search(sheet, "");
    EXPECT_EQ(listed(sheet), (QStringList{kGin + " [ ]", kNavy70 + " [x] fixed", kNavy5 + " [x]", kOldTom + " [x]"}))
        << "the selection outlives the searches";
    EXPECT_EQ(sheet->addButton()->text(), "Add 2");
    ASSERT_TRUE(sheet->addButton()->isEnabled());

    sheet->addButton()->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(processUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, 2);
    EXPECT_EQ(AddShopProductsSheet::addedMessage(*added), "Added 2 products to the catalogue.");
    EXPECT_EQ(AddShopProductsSheet::addedMessage(1), "Added 1 product to the catalogue.");

    const QList<SupplierProduct> rows = rowsOf("S1");
    ASSERT_EQ(rows.size(), 3) << "the archived row made from the old tom is replaced, not joined";
    const SupplierProduct& navy5 = rows[1];
    const SupplierProduct& oldTom = rows[2];
    EXPECT_EQ(navy5.id, idFor(2, 22)) << "in the order ticked";
    EXPECT_EQ(navy5.supplierName, "Kestrel Navy Strength Gin — 5cl");
    EXPECT_EQ(navy5.supplierCode, "KNS-5");
    EXPECT_EQ(navy5.price, 0);
    EXPECT_EQ(navy5.rrp, 6.5);
    EXPECT_EQ(navy5.packSize, 1);
    EXPECT_EQ(navy5.unitSize, "5cl");
    EXPECT_EQ(navy5.priceListId, SupplierProduct::kPosAdded);
    EXPECT_EQ(navy5.shopifyVariantId, "gid://shopify/ProductVariant/22");
    EXPECT_EQ(oldTom.id, archivedOldTom().id);
    EXPECT_FALSE(oldTom.archived);
    EXPECT_EQ(oldTom.supplierName, "Old Tom Gin");
    EXPECT_FALSE(oldTom.unitSize);
    EXPECT_FALSE(oldTom.supplierCode);
    EXPECT_TRUE(processUntil([&] { return storedRow(navy5.id) == navy5 && storedRow(oldTom.id) == oldTom; }));
}

TEST_F(AddShopProductsSheetTest, AFailedWriteIsShownOnTheOpenSheetWithTheSelectionKept)
{
    AddShopProductsSheet* sheet = openLoaded();
    ASSERT_TRUE(sheet);
    refusing->refuse("supplier_catalogue");
    tick(sheet, kGin);
    tick(sheet, kNavy5);
    sheet->addButton()->click();
    ASSERT_TRUE(processUntil([&] { return sheet->error()->isVisible(); }));
    EXPECT_EQ(sheet->error()->text(), "Could not add the products: " + RefusingStore::kRefused);
    EXPECT_EQ(sheet->model()->selection().size(), 2);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    EXPECT_TRUE(sheet->list()->isEnabled());
    EXPECT_EQ(rowsOf("S1").size(), 4) << "the catalogue holds the rows";
    EXPECT_FALSE(storedRow(idFor(1, 11))) << "the rows are one write, refused whole";
    EXPECT_FALSE(storedRow(idFor(2, 22)));

    sheet->addButton()->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(processUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, 2);
    EXPECT_EQ(rowsOf("S1").size(), 4) << "adding again replaces the same rows";
    EXPECT_TRUE(processUntil([&] { return storedRow(idFor(1, 11)) && storedRow(idFor(2, 22)); }));
}

TEST_F(AddShopProductsSheetTest, TheSheetTakesTypingWhileItsVariantsLoad)
{
    AddShopProductsSheet* sheet = open();
    ASSERT_TRUE(sheet && !sheet->model()->hasIndex());
    EXPECT_TRUE(sheet->emptyText()->isVisible());
    EXPECT_EQ(sheet->emptyText()->text(), "Loading shop products…");
    QTest::keyClicks(sheet->searchField(), "kns-5");
    ASSERT_TRUE(processUntil([&] { return sheet->model()->hasIndex(); }));
    EXPECT_EQ(listed(sheet), QStringList{kNavy5 + " [ ]"});
    search(sheet, "no such bottle");
    EXPECT_EQ(sheet->emptyText()->text(), "No matching products.");
    sheet->findChild<QToolButton*>("closeButton")->click();
    ASSERT_TRUE(processUntil([&] { return added.has_value(); }));
}

TEST_F(AddShopProductsSheetTest, ClosingTheSheetAddsNothing)
{
    AddShopProductsSheet* sheet = openLoaded();
    ASSERT_TRUE(sheet);
    tick(sheet, kGin);
    sheet->findChild<QToolButton*>("closeButton")->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(processUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, 0);
    EXPECT_EQ(rowsOf("S1").size(), 2);
    EXPECT_FALSE(storedRow(idFor(1, 11)));
}
