#include "screens/suppliers/find_stock_screen.h"

#include "models/online_store/shopify_product.h"
#include "platform/document_store/local_document_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "screens/suppliers/find_stock_card.h"
#include "screens/suppliers/find_stock_list.h"
#include "support/wait.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/price_range_filter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::FindStockCard;
using suppliers::FindStockScreen;

namespace {

// The shop's catalogue and two suppliers' price lists: a whisky both offer, a gin out of
// stock, a rum nobody lists, a row mapped to a variant the shop no longer has, and two
// unmapped rows, one with an RRP.
class FindStockScreenTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        const Catalogue catalogue{shopProduct("1", "Glen Alba 12", "100.00", 4, "Whisky"),
            shopProduct("2", "Gin Kestrel", "89.99", 0, "Gin"), shopProduct("3", "Rum Shelf", "30.00", 3, "Rum")};
        glen = catalogue[0]->variants.front().id;
        rumProduct = catalogue[2];
        gin = catalogue[1]->variants.front().id;
        putSupplier("s1", "Speyside Traders");
        putSupplier("s2", "Lowland Wines");
        putRow(mapped({"s1", "pl1", "Glen Alba 12yo", QString("SP1"), 60, 6}, catalogue[0]));
        putRow(mapped({"s2", "pl1", "Glen Alba Twelve", std::nullopt, 60, 6, std::nullopt, 9}, catalogue[0]));
        putRow(mapped({"s1", "pl1", "Kestrel Gin 70cl", QString("SP2"), 50, 1}, catalogue[1]));
        SupplierProduct gone = SupplierProduct::create({"s1", "pl1", "Vanished Vermouth", QString("SP3"), 200, 1});
        gone.shopifyProductId = QStringLiteral("gid://shopify/Product/99");
        gone.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/99");
        putRow(gone);
        putRow(SupplierProduct::create({"s1", "pl1", "New Islay", QString("SP4"), 240, 6, std::nullopt, std::nullopt, 95}));
        putRow(SupplierProduct::create({"s2", "pl1", "Old Tom", std::nullopt, 100, 1}));
        startWith(withProducts ? catalogue : Catalogue{});
        ASSERT_TRUE(processUntil([&] {
            return container->read(suppliersProvider).size() == 2
                && container->read(activeSupplierCatalogueProvider).size() == 6
                && container->read(allProductsCachedProvider).valueOr({}).size() == (withProducts ? 3 : 0);
        }));
        screen = new FindStockScreen(*container, &window);
        screen->resize(1100, 800);
        window.resize(1100, 800);
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->builds() >= 1 && !screen->isIndexing(); }));
    }

    static ProductRecord shopProduct(
        const char* id, const char* title, const char* price, qint64 stock, const char* type)
    {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/") + id;
        p.title = QString::fromUtf8(title);
        p.productType = QString::fromUtf8(type);
        ProductVariant v;
        v.id = QStringLiteral("gid://shopify/ProductVariant/") + id;
        v.title = QStringLiteral("Default Title");
        v.price = QString::fromUtf8(price);
        v.inventoryLevels.append({QStringLiteral("loc1"), QStringLiteral("Shop Floor"), stock, stock});
        p.variants.append(v);
        return makeProductRecord(p);
    }
    static SupplierProduct mapped(SupplierProduct::NewRow row, const ProductRecord& product)
    {
        SupplierProduct made = SupplierProduct::create(std::move(row));
        made.shopifyProductId = product->id;
        made.shopifyVariantId = product->variants.front().id;
        return made;
    }
    void putSupplier(const QString& id, const QString& name)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        await(store->set(collection("suppliers") + "/" + id, supplier.toMap()));
    }
    void putRow(const SupplierProduct& row)
    {
        await(store->set(collection("supplier_catalogue") + "/" + row.id, row.toMap()));
    }

    QStringList titles()
    {
        QStringList out;
        suppliers::FindStockList* list = screen->list();
        for (int row = 0; row < list->rowCount(); ++row)
            out.append(list->itemAt(row).title);
        return out;
    }
    // The card of the item titled so, made in sight.
    FindStockCard* card(const QString& title)
    {
        suppliers::FindStockList* list = screen->list();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->itemAt(row).title != title)
                continue;
            list->scrollToRow(row);
            return list->cardAt(row);
        }
        ADD_FAILURE() << "not listed: " << title.toStdString();
        return nullptr;
    }
    static QString text(QWidget* in, const char* name)
    {
        const QLabel* label = in->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    void band(ui::PriceBasis basis, std::optional<double> min, std::optional<double> max)
    {
        ui::PriceRangeFilter* control = screen->bandControl();
        control->setRange({basis, min, max});
        emit control->changed(control->range());
    }

    bool withProducts = true;
    QString glen;
    QString gin;
    ProductRecord rumProduct;
    FindStockScreen* screen = nullptr;
};

TEST_F(FindStockScreenTest, CardsShowEveryOfferCheapestFirstAndOpenTheSupplier)
{
    EXPECT_EQ(screen->countLine()->text(), "6 items");
    EXPECT_EQ(titles(), QStringList({"Gin Kestrel", "Glen Alba 12", "New Islay", "Old Tom", "Rum Shelf",
                            "Vanished Vermouth"}));

    FindStockCard* whisky = card("Glen Alba 12");
    ASSERT_TRUE(whisky);
    EXPECT_EQ(whisky->badge()->text(), "In stock 4");
    EXPECT_EQ(text(whisky, "itemType"), "Whisky");
    EXPECT_EQ(text(whisky, "itemSells"), "Sells £100.00");
    EXPECT_EQ(text(whisky, "itemCost"), "from £9.00/btl");
    ASSERT_TRUE(whisky->restockButton());
    EXPECT_EQ(whisky->restockButton()->variantId(), glen);
    EXPECT_EQ(whisky->restockButton()->source(), RestockSource::findStock);
    EXPECT_EQ(whisky->restockButton()->reason(), RestockReason::manual);
    EXPECT_TRUE(whisky->openButtons().isEmpty());

    // Tapping expands it: both offers, the cheaper starred and bold.
    QTest::mouseClick(whisky, Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_TRUE(processUntil([&] { return screen->list()->isExpanded("v:" + glen); }));
    whisky = card("Glen Alba 12");
    ASSERT_TRUE(whisky && whisky->expanded());
    const QList<QLabel*> names = whisky->findChildren<QLabel*>("offerSupplier");
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), "Lowland Wines");
    EXPECT_TRUE(names[0]->font().bold());
    EXPECT_EQ(names[1]->text(), "Speyside Traders");
    EXPECT_FALSE(names[1]->font().bold());
    EXPECT_EQ(whisky->findChildren<QLabel*>("cheapestStar").size(), 1);
    const QList<QLabel*> facts = whisky->findChildren<QLabel*>("offerFacts");
    EXPECT_EQ(facts[0]->text(), "£9.00/btl  ·  case £60.00 (6)  ·  listed as “Glen Alba Twelve”");
    EXPECT_EQ(facts[1]->text(), "£10.00/btl  ·  case £60.00 (6)  ·  code SP1  ·  listed as “Glen Alba 12yo”");

    // "Open" opens the supplier's tab.
    whisky->openButtons()[0]->click();
    const TabManagerState& tabs = container->read(tabManagerProvider);
    EXPECT_TRUE(std::any_of(tabs.tabs.cbegin(), tabs.tabs.cend(),
        [](const AppTab& tab) { return tab.path == "/suppliers/s2"; }));

    // A row mapped to a variant the shop does not have: unstocked, no price, no button.
    FindStockCard* gone = card("Vanished Vermouth");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->badge()->text(), "Unstocked");
    EXPECT_EQ(text(gone, "itemSells"), "");
    EXPECT_FALSE(gone->restockButton());
    // A variant nobody lists: no supplier price, and the note once expanded.
    FindStockCard* rum = card("Rum Shelf");
    ASSERT_TRUE(rum);
    EXPECT_EQ(text(rum, "itemCost"), "No supplier price");
    screen->list()->toggle(rum->key());
    rum = card("Rum Shelf");
    ASSERT_TRUE(rum && rum->findChild<QWidget*>("noOfferNote"));
    EXPECT_EQ(card("Gin Kestrel")->badge()->text(), "OOS");

    // A new row from the store rebuilds the items; the expanded cards stay expanded.
    const int builds = screen->builds();
    container->notifier(supplierCatalogueProvider)
        .addProduct(mapped({"s1", "pl2", "Rum Shelf Dark", QString("SP9"), 12, 1}, rumProduct));
    ASSERT_TRUE(processUntil([&] { return screen->builds() > builds && card("Rum Shelf")->restockButton(); }));
    EXPECT_EQ(text(card("Rum Shelf"), "itemCost"), "from £12.00/btl");
    EXPECT_TRUE(screen->list()->isExpanded("v:" + glen));
}

TEST_F(FindStockScreenTest, BandLettersStockFilterAndSearchNarrowTheItemsWithoutRebuildingThem)
{
    const int builds = screen->builds();
    struct Case {
        const char* what;
        ui::PriceBasis basis;
        std::optional<double> min, max;
        QStringList kept;
    };
    const QList<Case> cases{
        {"selling 90 to 110: an RRP, else the cost, stands in for the price", ui::PriceBasis::Selling, 90, 110,
            {"Glen Alba 12", "New Islay", "Old Tom"}},
        {"a maximum alone", ui::PriceBasis::Selling, std::nullopt, 30, {"Rum Shelf"}},
        {"cost up to 50 leaves out what has no cost", ui::PriceBasis::Cost, std::nullopt, 50,
            {"Gin Kestrel", "Glen Alba 12", "New Islay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        band(c.basis, c.min, c.max);
        EXPECT_EQ(titles(), c.kept);
    }
    band(ui::PriceBasis::Cost, std::nullopt, std::nullopt);

    screen->letterChip("G")->click();
    EXPECT_EQ(titles(), QStringList({"Gin Kestrel", "Glen Alba 12"}));
    EXPECT_TRUE(screen->letterChip("G")->isChecked());
    EXPECT_FALSE(screen->letterChip("All")->isChecked());
    screen->letterChip("G")->click();
    EXPECT_EQ(titles().size(), 6);
    EXPECT_TRUE(screen->letterChip("All")->isChecked());

    screen->stockButton(FindStockStockFilter::oos)->click();
    EXPECT_EQ(titles(), QStringList({"Gin Kestrel"}));
    EXPECT_EQ(screen->countLine()->text(), "1 item");
    screen->stockButton(FindStockStockFilter::unstocked)->click();
    EXPECT_EQ(titles(), QStringList({"New Islay", "Old Tom", "Vanished Vermouth"}));

    // The category drop-down lists the product types.
    ASSERT_TRUE(screen->categoryBox()->isVisibleTo(screen));
    EXPECT_EQ(screen->categoryBox()->itemText(0), "All categories");
    EXPECT_EQ(screen->categoryBox()->count(), 4);

    // The search waits for the typing to stop; a supplier's name finds its offers.
    screen->stockButton(FindStockStockFilter::all)->click();
    QTest::keyClicks(screen->searchField(), "  LOWLAND ");
    EXPECT_EQ(titles().size(), 6);
    ASSERT_TRUE(processUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles(), QStringList({"Glen Alba 12", "Old Tom"}));
    QTest::keyClicks(screen->searchField(), "zzz");
    screen->searchNow();
    EXPECT_EQ(screen->countLine()->text(), "0 items");
    EXPECT_EQ(screen->emptyMessage()->text(), "No items match these filters.");
    EXPECT_FALSE(screen->listShown());

    // "Clear" keeps the basis and the sort.
    screen->setSort(FindStockSort::cheapestCost);
    EXPECT_EQ(screen->sortButton()->text(), "Cheapest cost");
    ASSERT_TRUE(processUntil([&] { return !screen->isIndexing(); }));
    EXPECT_TRUE(screen->clearButton()->isVisibleTo(screen));
    screen->clearButton()->click();
    EXPECT_EQ(screen->searchField()->text(), "");
    EXPECT_FALSE(screen->filter().active());
    EXPECT_EQ(screen->filter().basis, PriceBasis::cost);
    EXPECT_EQ(screen->bandControl()->range().basis, ui::PriceBasis::Cost);
    EXPECT_EQ(screen->sort(), FindStockSort::cheapestCost);
    EXPECT_FALSE(screen->clearButton()->isVisibleTo(screen));
    EXPECT_EQ(titles().first(), "Glen Alba 12");
    EXPECT_EQ(titles().last(), "Rum Shelf");
    EXPECT_EQ(screen->builds(), builds);
}

class FindStockWithoutProductsTest : public FindStockScreenTest {
protected:
    FindStockWithoutProductsTest() { withProducts = false; }
};

TEST_F(FindStockWithoutProductsTest, AnEmptyCachedCatalogueAsksForTheProducts)
{
    EXPECT_EQ(screen->emptyMessage()->text(), "Download products first (Products screen).");
    EXPECT_FALSE(screen->listShown());
}

} // namespace
