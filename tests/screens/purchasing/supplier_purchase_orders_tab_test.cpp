#include "screens/purchasing/supplier_purchase_orders_tab.h"

#include "providers/purchasing/supplier_orders_provider.h"
#include "screens/purchasing/order_summary_tile.h"
#include "screens/purchasing/supplier_buying_fixture.h"

#include <QLabel>
#include <QPushButton>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::SupplierPurchaseOrdersTab;

namespace {

using SupplierPurchaseOrdersTabTest = SupplierBuyingFixture;

TEST_F(SupplierPurchaseOrdersTabTest, ASupplierWithoutOrdersStillOffersANewOne)
{
    SupplierPurchaseOrdersTab tab(*container, "s1", &window);
    tab.show();
    EXPECT_TRUE(tab.emptyText()->isVisible());
    EXPECT_EQ(tab.emptyText()->text(), "No purchase orders for this supplier yet.\nTap \"New PO\" to record one.");
    ASSERT_TRUE(tab.newOrderButton()->isVisible());
    tab.newOrderButton()->click();
    EXPECT_EQ(frontPath(), "/suppliers/s1/orders/new");
}

TEST_F(SupplierPurchaseOrdersTabTest, OrdersComeNewestMadeFirstAndFollowTheStore)
{
    SupplierOrder sent = putOrder("s1", 3, QDateTime(QDate(2025, 2, 28), QTime(9, 0)));
    sent.sentAt = QDateTime(QDate(2025, 3, 5), QTime(11, 0));
    sent.status = SupplierOrderStatus::sent;
    await(store->set(collection("supplier_orders") + "/" + sent.id, sent.toMap()));
    const SupplierOrder draft = putOrder("s1", 1, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    putOrder("s2", 2, now);

    SupplierPurchaseOrdersTab tab(*container, "s1", &window);
    tab.show();
    ASSERT_TRUE(processUntil([&] { return tab.tiles().size() == 2; }));
    EXPECT_FALSE(tab.emptyText()->isVisible());
    EXPECT_EQ(tab.tiles()[0]->titleText()->text(), "1 line  ·  01/03/2025");
    EXPECT_EQ(tab.tiles()[0]->pill()->text(), "Draft");
    EXPECT_EQ(tab.tiles()[1]->titleText()->text(), "3 lines  ·  05/03/2025");
    EXPECT_EQ(tab.tiles()[1]->pill()->text(), "Sent");
    tab.tiles()[1]->open();
    EXPECT_EQ(frontPath(), "/suppliers/orders/" + sent.id);

    // Received in the store: the tile follows.
    SupplierOrder received = draft;
    received.status = SupplierOrderStatus::received;
    await(store->set(collection("supplier_orders") + "/" + draft.id, received.toMap()));
    EXPECT_TRUE(processUntil([&] { return tab.tiles().front()->pill()->text() == "Received"; }));
}

} // namespace
