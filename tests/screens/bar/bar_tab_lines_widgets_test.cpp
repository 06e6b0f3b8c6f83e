/*
 * Drives the bar tab's widgets against a simulated shop, from typed or clicked input through to
 * the tab held by barTabsProvider. SetUp fills the shop, starts the device, names the bar location
 * and waits for the tabs, so each test begins with a loaded, empty list. The tests then act on a
 * widget, let the event loop run with processUntil or await, and read the tab afresh through
 * tab(). Widgets made with new are children of the window, which owns them.
 */
#include "screens/bar/bar_tab_line_tile.h"
#include "screens/bar/quick_add_bar.h"
#include "screens/bar/shop_product_picker_dialog.h"
#include "screens/bar/variant_chooser.h"

#include "../pos/till_fixture.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/products_provider.h"
#include "screens/bar/bar_product_list_model.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using bar::BarTabLineTile;
using bar::QuickAddBar;
using bar::VariantChooser;

namespace {

class BarTabWidgets : public TillFixture {
protected:
    // The order matters: the products and the bar's stock exist before startOnStore, and the
    // location is set on the container which that call brings up. The wait at the end keeps a test
    // from opening a tab while the list is still loading.
    void SetUp() override
    {
        TillFixture::SetUp();
        bar = shop.addLocation("Brindle's Bar");
        const QString gin = shop.addProduct("Brindle's Bar - Gin 2.5cl", {"4.50", "6.00"});
        const QString rum = shop.addProduct("Brindle's Bar - Rum", {"3.50"});
        // Variant ids come in the order of the prices given, so index 0 is the 4.50 gin and index
        // 1 the 6.00 one.
        ginSmall = shop.product(gin).variantIds[0];
        ginLarge = shop.product(gin).variantIds[1];
        rumShot = shop.product(rum).variantIds[0];
        // Zero is recorded as a level, which is not the same as having none: the tests expect the
        // value 0 from the model and "0 in stock" on the tile.
        shop.stock(shop.variant(rumShot).itemId, bar, 0);
        startOnStore();
        container->notifier(barLocationIdProvider).set(bar);
        ASSERT_TRUE(processUntil([&] { return !container->read(barTabsProvider).isLoading(); }));
        window.show();
    }
    BarTabsNotifier& tabs() { return container->notifier(barTabsProvider); }
    // Reads the provider on each call, so a result is a snapshot that later changes don't reach.
    // An unknown id gives a default DraftOrder with no lines, so check the size before indexing
    // lineItems.
    DraftOrder tab(const QString& localId)
    {
        for (const DraftOrder& t : container->read(barTabsProvider).valueOr({})) {
            if (t.localId == localId)
                return t;
        }
        return {};
    }
    // Waits for a chooser to be visible, passing over one that was dismissed but is still a child
    // of the widget. Gives null if none appears in time, so callers assert on it.
    static VariantChooser* chooser(QWidget* in)
    {
        VariantChooser* found = nullptr;
        processUntil([&] {
            for (VariantChooser* c : in->findChildren<VariantChooser*>()) {
                if (c->isVisible())
                    found = c;
            }
            return found != nullptr;
        });
        return found;
    }
    ProductRecord barProduct(const QString& title)
    {
        for (const ProductRecord& p : container->read(barProductsProvider).valueOr({})) {
            if (p->title == title)
                return p;
        }
        return nullptr;
    }

    QString bar;
    QString ginSmall;
    QString ginLarge;
    QString rumShot;
};

TEST_F(BarTabWidgets, QuickAddSuggestsByTitleAndAddsAChosenVariantThenEmptiesTheField)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    auto* quick = new QuickAddBar(*container, opened.localId, &window);
    quick->show();
    quick->field()->setText("GIN");
    ASSERT_EQ(quick->suggested().size(), 1);
    EXPECT_EQ(quick->suggestions()->model()->index(0, 0).data().toString(), "Gin 2.5cl");
    quick->field()->setText("rum");
    EXPECT_EQ(quick->suggestions()->model()->index(0, 0).data(bar::BarProductListModel::kStockRole).toLongLong(), 0)
        << "a tracked product shows its stock at the bar";

    // Two variants: the chooser; dismissed, nothing is added and the query stays.
    quick->field()->setText("gin");
    // The task is held, not awaited, because it finishes only once the chooser is answered.
    // Awaiting it here would wait for an answer that the lines below have yet to give.
    auto first = quick->addPicked(barProduct("Brindle's Bar - Gin 2.5cl"));
    VariantChooser* sheet = chooser(quick);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_TRUE(sheet->rows()[1]->text().startsWith("Variant") || sheet->rows()[1]->text().contains("\u00A36.00"));
    sheet->reject();
    await(std::move(first));
    EXPECT_EQ(quick->field()->text(), "gin");
    EXPECT_TRUE(tab(opened.localId).lineItems.isEmpty());

    auto second = quick->addPicked(barProduct("Brindle's Bar - Gin 2.5cl"));
    sheet = chooser(quick);
    ASSERT_TRUE(sheet);
    sheet->rows()[1]->click();
    await(std::move(second));
    EXPECT_TRUE(quick->field()->text().isEmpty());
    EXPECT_FALSE(quick->suggestions()->isVisible());
    ASSERT_EQ(tab(opened.localId).lineItems.size(), 1);
    EXPECT_EQ(tab(opened.localId).lineItems[0].variantId, ginLarge);
}

TEST_F(BarTabWidgets, PlusAndMinusChangeTheLineAndASwipeRemovesIt)
{
    const DraftOrder opened = await(tabs().openTab(QString("Ann")));
    await(tabs().addItem(opened.localId, rumShot));
    await(tabs().addCustomItem(opened.localId, "Crisps", 1.2));
    const DraftOrder held = tab(opened.localId);
    ASSERT_EQ(held.lineItems.size(), 2);

    auto* rum = new BarTabLineTile(*container, opened.localId, held.lineItems[0], &window);
    rum->resize(400, 80);
    rum->show();
    EXPECT_EQ(rum->details()->text(), "\u00A33.50\n0 in stock");
    rum->qtyControl()->plus()->click();
    rum->qtyControl()->plus()->click();
    // The tile was built from a line of quantity 1 and is not rebuilt here, so two taps must give
    // 1 + 2 = 3, not 2 twice over.
    ASSERT_TRUE(processUntil([&] { return tab(opened.localId).lineItems[0].quantity == 3; }));
    // Reading again after the tab has settled catches a count that was right only for a moment.
    await(tabs().settleTab(opened.localId));
    EXPECT_EQ(tab(opened.localId).lineItems[0].quantity, 3) << "each tap counted, on screen and in the store";

    // A left-to-right drag does nothing; right-to-left past half the width removes.
    auto* crisps = new BarTabLineTile(*container, opened.localId, tab(opened.localId).lineItems[1], &window);
    crisps->resize(400, 80);
    crisps->show();
    QTest::mousePress(crisps, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(crisps, QPoint(350, 40));
    QTest::mouseRelease(crisps, Qt::LeftButton, {}, QPoint(350, 40));
    // Nothing is expected to change, so there is no condition to wait for; one turn of the event
    // loop gives a wrongly queued removal the chance to show.
    QTest::qWait(0);
    EXPECT_EQ(tab(opened.localId).lineItems.size(), 2);
    // From x = 350 to x = 50 is 300 of the tile's 400 pixels, past the half (200) that a removal
    // needs.
    QTest::mousePress(crisps, Qt::LeftButton, {}, QPoint(350, 40));
    QTest::mouseMove(crisps, QPoint(50, 40));
    QTest::mouseRelease(crisps, Qt::LeftButton, {}, QPoint(50, 40));
    ASSERT_TRUE(processUntil([&] { return tab(opened.localId).lineItems.size() == 1; }));
    await(tabs().settleTab(opened.localId));
    EXPECT_EQ(tab(opened.localId).lineItems.size(), 1);
}

TEST_F(BarTabWidgets, TheShopItemSearchMatchesTitlesOnlyAndShowsNoStockWithoutAShopLocation)
{
    Catalogue products = container->read(allProductsUnfilteredProvider).valueOr({});
    // With no shop location the stock role must be an invalid QVariant, not 0, which would read as
    // sold out.
    bar::ShopProductPickerDialog dialog(products, std::nullopt, &window);
    EXPECT_EQ(dialog.shown().size(), products.size());
    dialog.search()->setText("RUM");
    ASSERT_EQ(dialog.shown().size(), 1);
    EXPECT_FALSE(dialog.results()->model()->index(0, 0).data(bar::BarProductListModel::kStockRole).isValid());
    dialog.search()->setText(shop.variant(rumShot).id);
    EXPECT_TRUE(dialog.shown().isEmpty());
    // The dialog is never shown, so isVisible() would be false whatever the label's state;
    // isVisibleTo asks whether it would show along with the dialog.
    EXPECT_TRUE(dialog.noResults()->isVisibleTo(&dialog));
}

} // namespace
