#include "screens/purchasing/stock_tab.h"

#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "screens/purchasing/cart_banner.h"
#include "screens/purchasing/order_summary_tile.h"
#include "screens/purchasing/stock_list_model.h"
#include "screens/purchasing/stock_row_delegate.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "support/painted_region.h"

#include <QLabel>
#include <QListView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::StockListModel;
using purchasing::StockRowDelegate;
using purchasing::StockTab;

namespace {

struct StockTabTest : SupplierBuyingFixture {
    StockTab* open(const QString& supplierId)
    {
        auto* tab = new StockTab(*container, supplierId, &window);
        tab->resize(window.size());
        tab->show();
        // The rows are worked out on the thread pool.
        processUntil([&] { return tab->showsRows() || tab->emptyText()->isVisible(); });
        return tab;
    }
    int listRowOf(StockTab* tab, const QString& variant) { return tab->model()->listRowOf(variant); }
    QRect rowRect(StockTab* tab, const QString& variant)
    {
        return tab->list()->visualRect(tab->model()->index(listRowOf(tab, variant)));
    }
    void pressCart(StockTab* tab, const QString& variant)
    {
        tab->list()->scrollTo(tab->model()->index(listRowOf(tab, variant)));
        QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {},
            StockRowDelegate::cartButtonRect(rowRect(tab, variant)).center());
    }
    QList<SupplierOrderLine> cartOf(const QString& supplierId)
    {
        return container->read(reorderCartProvider).value(supplierId);
    }
};

TEST_F(StockTabTest, RowsShowTheirStockOverEveryLocationTheirToneAndTheOtherSuppliers)
{
    StockTab* tab = open("s1");
    ASSERT_TRUE(tab->showsRows());
    const StockListModel* model = tab->model();
    struct Expected {
        QString variant;
        QString title;
        StockLine line;
        QList<AltSupplierInfo> offers;
    };
    const QList<Expected> rows{
        {rum, "Dark Rum 70cl", {"Stock: 3", QColor(0xFF, 0x98, 0x00), 10, 7},
            {{"Lowland Wines", 126, 21, 6}, {"Coastal Wines", 120, 20, 6}, {"Highland Direct", 111, 18.5, 6}}},
        {gin, "Hedgerow Gin 70cl", {"Stock: 4", QColor(0x4C, 0xAF, 0x50), 4, std::nullopt}, {{"Lowland Wines", 60, 10, 6}}},
        {sloe, "Sloe Gin 70cl", {"Out of stock", QColor(0xF4, 0x43, 0x36), 5, 7}, {}},
    };
    ASSERT_EQ(model->content().rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title.toStdString());
        const StockRow& row = model->content().rows[i];
        EXPECT_EQ(row.variantId(), rows[i].variant);
        EXPECT_EQ(stockRowTitle(row), rows[i].title);
        EXPECT_EQ(stockLineOf(row), rows[i].line);
        // In the catalogue's order, which is the store's.
        EXPECT_TRUE(std::is_permutation(row.offers.cbegin(), row.offers.cend(), rows[i].offers.cbegin(),
            rows[i].offers.cend()));
        EXPECT_EQ(row.offers.size(), rows[i].offers.size());
    }
    EXPECT_EQ(cheaperAlt(model->content().rows[0])->supplierName, "Highland Direct");
    // The "Also from:" line wraps at a narrow width and keeps every piece.
    const QFont font = tab->list()->font();
    const auto& offers = model->content().rows[0].offers;
    const QList<bool> beating = offersBeating(19, offers);
    EXPECT_EQ(purchasing::altLineLayout(font, offers, beating, 2000).pieces.size(), 4);
    EXPECT_GT(purchasing::altLineLayout(font, offers, beating, 120).height,
        purchasing::altLineLayout(font, offers, beating, 2000).height);
    // Drawn without a fault.
    EXPECT_FALSE(tab->grab().isNull());
    EXPECT_FALSE(tab->banner()->isVisible());
    EXPECT_EQ(tab->newOrderButton(), nullptr); // no orders yet
}

TEST_F(StockTabTest, TheCartButtonPutsInTheSuggestionSaysWhoIsCheaperAndRepaintsOnlyItself)
{
    StockTab* tab = open("s1");
    PaintedRegion recorder(tab->list()->viewport());

    pressCart(tab, rum);
    ASSERT_EQ(cartOf("s1").size(), 1);
    const SupplierOrderLine line = cartOf("s1").front();
    EXPECT_EQ(line.casesOrdered, 2); // 7 short in cases of 6
    EXPECT_EQ(line.unitPrice, 114);
    EXPECT_EQ(line.packSize, 6);
    EXPECT_EQ(line.supplierCode, "C-DAR");
    EXPECT_EQ(line.variantTitle, std::nullopt);
    EXPECT_TRUE(messageShown("Added — but Highland Direct is cheaper at £18.50/btl."));
    ASSERT_TRUE(processUntil([&] { return tab->banner()->isVisible(); }));
    EXPECT_EQ(tab->banner()->summary()->text(), "Reorder cart: 1 product · 2 cases · £228.00");
    EXPECT_TRUE(tab->model()->inCart(rum));

    // A change that keeps every answer repaints nothing; one that changes the gin's
    // answer repaints the gin's button alone.
    processFor(50);
    recorder.region = {};
    container->notifier(reorderCartProvider).updateQty("s1", rum, 5);
    processFor(50);
    EXPECT_TRUE(recorder.region.isEmpty()) << recorder.region.boundingRect().height();
    container->notifier(reorderCartProvider)
        .addOrUpdate("s1", {std::nullopt, gin, "Hedgerow Gin 70cl", std::nullopt, std::nullopt, 1, 54, 6});
    processUntil([&] { return !recorder.region.isEmpty(); });
    EXPECT_EQ(recorder.region.boundingRect(), StockRowDelegate::cartButtonRect(rowRect(tab, gin)));

    // Pressed while in the cart: out, whatever its quantity; the gin adds no message
    // (no one is cheaper than £9.00).
    pressCart(tab, rum);
    EXPECT_FALSE(tab->model()->inCart(rum));
    ASSERT_EQ(cartOf("s1").size(), 1);
    EXPECT_EQ(cartOf("s1").front().shopifyVariantId, gin);
    pressCart(tab, gin);
    EXPECT_TRUE(cartOf("s1").isEmpty());
    EXPECT_FALSE(tab->banner()->isVisibleTo(tab));
}

TEST_F(StockTabTest, ABottleSupplierOrdersTheShortfallInBottles)
{
    StockTab* tab = open("s2");
    pressCart(tab, rum);
    ASSERT_EQ(cartOf("s2").size(), 1);
    EXPECT_EQ(cartOf("s2").front().casesOrdered, 7);
    EXPECT_EQ(cartOf("s2").front().unitPrice, 21);
    EXPECT_EQ(cartOf("s2").front().packSize, 1);
    EXPECT_EQ(tab->banner()->summary()->text(), "Reorder cart: 1 product · 7 items · £147.00");
    EXPECT_TRUE(messageShown("Added — but Highland Direct is cheaper at £18.50/btl."));
}

TEST_F(StockTabTest, WithoutMappedRowsOnlyTheWayToMapThemShows)
{
    putOrder("s5", 1, now);
    container->notifier(reorderCartProvider)
        .addOrUpdate("s5", {std::nullopt, gin, "Hedgerow Gin 70cl", std::nullopt, std::nullopt, 1, 54, 6});
    StockTab* tab = open("s5");
    EXPECT_FALSE(tab->showsRows());
    EXPECT_TRUE(tab->emptyText()->isVisible());
    EXPECT_EQ(tab->emptyText()->text(), "No mapped products yet.\nMap products in the Catalogue tab first.");
    EXPECT_FALSE(tab->banner()->isVisible());
}

TEST_F(StockTabTest, TheNewestThreeOrdersShowAboveTheRowsAndTheButtonsOpenTheirTabs)
{
    QStringList newest;
    for (int day = 1; day <= 4; ++day)
        newest.prepend(putOrder("s1", day, QDateTime(QDate(2025, 5, day), QTime(9, 0))).id);
    putOrder("s2", 1, now);
    StockTab* tab = open("s1");
    ASSERT_TRUE(processUntil([&] { return tab->model()->recentOrders().size() == 3; }));
    QStringList shown;
    for (const SupplierOrder& order : tab->model()->recentOrders())
        shown << order.id;
    EXPECT_EQ(shown, newest.mid(0, 3));
    // Tiles an earlier placing replaced are deleted once their turn of the event loop is over.
    const auto tiles = [&] { return tab->list()->findChildren<purchasing::OrderSummaryTile*>(); };
    ASSERT_TRUE(processUntil([&] { return tiles().size() == 3; })) << tiles().size();
    EXPECT_EQ(tiles().front()->titleText()->text(), "4 lines  ·  04/05/2025");
    EXPECT_EQ(tiles().front()->pill()->text(), "Draft");
    tiles().front()->open();
    EXPECT_EQ(frontPath(), "/suppliers/orders/" + newest.front());

    const std::pair<QToolButton*, QString> buttons[] = {{tab->newOrderButton(), "/suppliers/s1/reorder"},
        {tab->stockCheckButton(), "/suppliers/s1/stock-check"}, {tab->reorderButton(), "/suppliers/s1/reorder"}};
    for (const auto& [button, path] : buttons) {
        ASSERT_TRUE(button);
        button->click();
        EXPECT_EQ(frontPath(), path);
    }
    EXPECT_EQ(tab->newOrderButton()->text(), "New Order");

    // A new order shows at once, the rows staying where they are.
    const int rows = tab->model()->rowCount();
    await(container->notifier(supplierOrdersProvider)
              .save(SupplierOrder::create({}, "s1", QDateTime(QDate(2025, 6, 1), QTime(9, 0)))));
    EXPECT_EQ(tab->model()->recentOrders().front().createdAt.date(), QDate(2025, 6, 1));
    EXPECT_EQ(tab->model()->rowCount(), rows);
}

} // namespace
