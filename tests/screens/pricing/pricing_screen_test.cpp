/*
 * Checks what the pricing screen shows and how its list is narrowed: the cells worked out from
 * price and cost, paging, selection, the search, chip and box filters, and scanning into the
 * search field. The fixture writes a catalogue into the products cache, starts the container,
 * signs in and waits for the 34 rows. From then on the tests work the widgets and read the
 * filtered list, usually through filteredTo(), which lets events run until the expected count is
 * reached. The selection is kept apart from the filtered list, and several checks depend on that
 * difference.
 */
#include "screens/pricing/pricing_screen.h"

#include "providers/online_store/products_provider.h"
#include "screens/pricing/pricing_table_model.h"
#include "services/online_store/catalogue_cache.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/code_capture_field.h"
#include "widgets/page_header.h"
#include "widgets/scan_barcode_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using pricing::MarginFilter;
using pricing::PricingScreen;
using pricing::PricingTableModel;

const QString kShop = QStringLiteral("gid://shopify/Location/1");

// Without atShop the variant gets no inventory level at all, which the stock filter must treat
// differently from the rum and vodka levels.
ProductVariant variant(const QString& id, const QString& title, const QString& price, double cost,
    std::optional<qint64> atShop = std::nullopt)
{
    ProductVariant v;
    v.id = QStringLiteral("gid://shopify/ProductVariant/") + id;
    v.title = title;
    v.price = price;
    v.unitCost = cost;
    v.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/") + id;
    if (atShop)
        v.inventoryLevels.append({kShop, QStringLiteral("Shop Floor"), *atShop, *atShop});
    return v;
}

ProductRecord product(const QString& id, const QString& title, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/") + id;
    p.title = title;
    // The first word of the title becomes the type, so "Gin 07" is a "Gin" and "Rum Dark" a "Rum";
    // the category box is filled from these.
    p.productType = title.section(QLatin1Char(' '), 0, 0);
    p.variants = std::move(variants);
    return makeProductRecord(std::move(p));
}

// 31 gins at a 20 % margin, a rum of two variants holding 2 and 3 bottles in the
// shop, and a vodka holding 6 at a margin below 20 %: 34 rows on two pages.
class PricingScreenTest : public SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        for (const char* name : {"products_cache", "device_info", "tab_prefs"})
            await(boxes.open(QString::fromLatin1(name)));
        // The cache is filled before start(), since this fixture sets up no online store to
        // download from.
        Catalogue catalogue;
        for (int i = 0; i < 31; ++i) {
            // Two digits with a leading zero make the order by title the same as the order by
            // number, so row 0 is Gin 00.
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            catalogue.append(product("g" + n, "Gin " + n, {variant("g" + n, "70cl", "15.00", 10.0)}));
        }
        catalogue.append(product("r", "Rum Dark",
            {variant("r1", "70cl", "30.00", 10.0, 2), variant("r2", "5cl", "4.00", 1.0, 3)}));
        catalogue.append(product("v", "Vodka", {variant("v1", ProductVariant::kDefaultTitle, "10.00", 9.0, 6)}));
        await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
        start();
        signIn();
        window.resize(1200, 800);
        window.show();
        screen = new PricingScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(processUntil([&] { return screen->filtered().size() == 34; }));
    }
    void TearDown() override
    {
        // The screen refers to the container and must be gone before the base class takes that
        // down.
        delete screen;
        SignedInStore::TearDown();
    }
    QString cell(int row, int column)
    {
        return screen->model()->index(row, column).data().toString();
    }
    void tick(int row)
    {
        screen->model()->setData(screen->model()->index(row, PricingTableModel::ProductColumn), Qt::Checked,
            Qt::CheckStateRole);
    }
    // Returns false when the count is not reached in time, so a test can assert on it directly.
    bool filteredTo(qsizetype count)
    {
        return processUntil([&] { return screen->filtered().size() == count; });
    }

    QWidget window;
    PricingScreen* screen = nullptr;
};

TEST_F(PricingScreenTest, ListsPagesAndKeepsTheSelectionAcrossPagesAndFilters)
{
    EXPECT_EQ(screen->header()->title(), "Cost Comparison");
    EXPECT_EQ(screen->countLabel()->text(), "34 items");
    EXPECT_EQ(screen->pageLabel()->text(), "1 / 2");
    EXPECT_FALSE(screen->previousPage()->isEnabled());
    // A page holds 30 rows, which leaves 34 − 30 = 4 for the second.
    ASSERT_EQ(screen->model()->rowCount(), 30);
    EXPECT_EQ(cell(0, PricingTableModel::ProductColumn), "Gin 00\n70cl");
    EXPECT_EQ(cell(0, PricingTableModel::CostColumn), "£10.00");
    // The figures of this row follow from cost 10.00 and price 15.00: with VAT 10.00 × 1.2 =
    // 12.00, margin 15.00 − 12.00 = 3.00, and 3.00 ÷ 15.00 = 20%.
    EXPECT_EQ(cell(0, PricingTableModel::WithVatColumn), "£12.00");
    EXPECT_EQ(cell(0, PricingTableModel::CompareAtColumn), "\u2014");
    EXPECT_EQ(cell(0, PricingTableModel::MarginGbpColumn), "£3.00");
    EXPECT_EQ(cell(0, PricingTableModel::MarginPctColumn), "20.0%");
    // Exactly 20% already belongs to the middle band, so the low column stays empty.
    EXPECT_EQ(cell(0, PricingTableModel::LowColumn), "");
    EXPECT_EQ(cell(0, PricingTableModel::MidColumn), "\u2713");
    // The price that leaves 30% after VAT: 12.00 ÷ 0.7 = 17.14.
    EXPECT_EQ(cell(0, PricingTableModel::SuggestedColumn), "£17.14");
    EXPECT_FALSE(screen->actionBar()->isVisibleTo(screen));

    tick(0);
    EXPECT_EQ(screen->selectionLabel()->text(), "1 variant selected");
    QTest::mouseClick(screen->nextPage(), Qt::LeftButton);
    EXPECT_EQ(screen->pageLabel()->text(), "2 / 2");
    // Gin 30, the two rum variants and the vodka.
    ASSERT_EQ(screen->model()->rowCount(), 4);
    EXPECT_EQ(cell(3, PricingTableModel::ProductColumn), "Vodka");
    EXPECT_FALSE(screen->nextPage()->isEnabled());
    // The page's box ticks this page's rows only; the first page's tick stays.
    screen->selectPage()->click();
    // One tick from page 1 and four from page 2.
    EXPECT_EQ(screen->selection().size(), 5);
    EXPECT_EQ(screen->selectionLabel()->text(), "5 variants selected");
    EXPECT_TRUE(screen->actionBar()->isVisibleTo(screen));

    // A search hides rows without dropping them from the selection; on page 2 of a list
    // of one page, the first page is shown.
    QTest::keyClicks(screen->searchField(), "rum");
    ASSERT_TRUE(filteredTo(2));
    EXPECT_EQ(screen->pageLabel()->text(), "1 / 1");
    EXPECT_EQ(screen->countLabel()->text(), "2 items");
    // The label counts the selected rows that the filter lets through, here the two rums, while
    // the selection itself still holds five.
    EXPECT_EQ(screen->selectionLabel()->text(), "2 variants selected");
    EXPECT_EQ(screen->selection().size(), 5);
    // Both shown rows are ticked, so the page's box now unticks them. Gin 00, Gin 30 and the vodka
    // stay selected, yet the action bar hides because none of them is shown.
    screen->selectPage()->click();
    EXPECT_FALSE(screen->actionBar()->isVisibleTo(screen));
    EXPECT_EQ(screen->selection().size(), 3);

    QTest::mouseClick(screen->clearSearchButton(), Qt::LeftButton);
    // There is no wait here: clearing the search has to take effect at once.
    EXPECT_EQ(screen->filtered().size(), 34);
    EXPECT_EQ(screen->selectionLabel()->text(), "3 variants selected");

    // A new catalogue gives new rows and keeps the selection.
    container->notifier(productsProvider)
        .patchVariantPrices({{QStringLiteral("gid://shopify/ProductVariant/g00"), QStringLiteral("25.00")}});
    ASSERT_TRUE(processUntil([&] { return cell(0, PricingTableModel::PriceColumn) == "£25.00"; }));
    // The cost with VAT is still 12.00, so (25.00 − 12.00) ÷ 25.00 = 52%.
    EXPECT_EQ(cell(0, PricingTableModel::MarginPctColumn), "52.0%");
    // The tick must follow the variant, because the row it was set on has been replaced.
    EXPECT_EQ(screen->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(screen->selectionLabel()->text(), "3 variants selected");
}

TEST_F(PricingScreenTest, StockMarginLetterSizeAndCategoryFilters)
{
    QComboBox* stock = screen->stockBox(kShop);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->currentText(), "Any");
    stock->setCurrentIndex(2);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it itself.
    emit stock->activated(2);
    EXPECT_EQ(stock->currentText(), "Low (1–5)");
    // The rum's 2 + 3 bottles keep both its variants; the vodka's 6 and the gins' none go.
    ASSERT_TRUE(filteredTo(2));
    EXPECT_EQ(screen->rows()[screen->filtered()[0]].variantId, "gid://shopify/ProductVariant/r1");
    // The chip narrows the stock filter's result further, from the product's two variants to the
    // small one. A second click releases it.
    screen->sizeChip("5cl")->click();
    ASSERT_TRUE(filteredTo(1));
    EXPECT_EQ(screen->rows()[screen->filtered()[0]].variantId, "gid://shopify/ProductVariant/r2");
    screen->sizeChip("5cl")->click();
    stock->setCurrentIndex(0);
    emit stock->activated(0);
    ASSERT_TRUE(filteredTo(34));

    // The vodka alone is low: 9.00 × 1.2 = 10.80 against a price of 10.00 is a margin of −8%.
    screen->marginChip(MarginFilter::low)->click();
    ASSERT_TRUE(filteredTo(1));
    EXPECT_TRUE(screen->marginChip(MarginFilter::low)->isChecked());
    EXPECT_FALSE(screen->marginChip(MarginFilter::all)->isChecked());
    // Every variant in this catalogue has a cost, so this filter leaves nothing and the screen
    // shows its message in place of the pager.
    screen->marginChip(MarginFilter::noData)->click();
    ASSERT_TRUE(filteredTo(0));
    EXPECT_EQ(screen->bodyMessage()->text(), "No products found");
    EXPECT_FALSE(screen->pager()->isVisibleTo(screen));
    screen->marginChip(MarginFilter::all)->click();

    screen->letterChip("R")->click();
    ASSERT_TRUE(filteredTo(2));
    // Clicking the chosen letter again goes back to All.
    screen->letterChip("R")->click();
    ASSERT_TRUE(filteredTo(34));
    EXPECT_TRUE(screen->letterChip("All")->isChecked());

    QComboBox* category = screen->categoryBox();
    EXPECT_TRUE(category->isVisibleTo(screen));
    const int vodka = category->findText("Vodka");
    // Both −1, for a text that was not found, and the first entry, 0, would be wrong here.
    ASSERT_GT(vodka, 0);
    category->setCurrentIndex(vodka);
    emit category->activated(vodka);
    ASSERT_TRUE(filteredTo(1));
}

TEST_F(PricingScreenTest, AScanFillsTheSearchAndFiltersAtOnce)
{
    QTest::mouseClick(screen->scanButton(), Qt::LeftButton);
    ui::ScanBarcodeDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::ScanBarcodeDialog*>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), "Scan to filter products");
    dialog->activateWindow();
    // The blanks around the code must be dropped before it reaches the search field.
    QTest::keyClicks(dialog->edit(), "  vodka ");
    QTest::keyClick(dialog->edit(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return screen->searchField()->text() == "vodka"; }));
    // Checked without waiting: once the field holds the scanned text the filter has to be in force
    // too, unlike typed text, which the other test waits for.
    EXPECT_EQ(screen->filtered().size(), 1);
}

} // namespace
} // namespace ravelin::test
