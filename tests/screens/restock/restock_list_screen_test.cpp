/*
 * Walks the restock list screen from generating its lines to a stored draft order, and covers a
 * run without the online store. The tests act through the screen's controls, then check both the
 * rows shown and what was stored. A line's id depends on its variant and its supplier, so a line
 * moved to another supplier is replaced by one with a new id. Rows are therefore looked up again
 * by id after a change, and changes are waited for, since they can arrive after the click returns.
 */
#include "screens/restock/restock_list_screen.h"

#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/restock/restock_list_rows.h"
#include "supplier_restock_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using restock::RestockLineRow;
using restock::RestockListScreen;

namespace {

// The restock list screen over a window, on the shop of the fixture.
class RestockListScreenTest : public SupplierRestockFixture {
protected:
    void SetUp() override
    {
        SupplierRestockFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so this stops a screen
        // from being built on a half-made shop.
        if (HasFatalFailure())
            return;
        screen = new RestockListScreen(*container, &window);
        screen->resize(1000, 900);
        screen->show();
    }

    // The group cards' supplier ids, in order.
    QStringList groups()
    {
        QStringList out;
        for (QWidget* card : screen->groupCards())
            out.append(card->property("supplierId").toString());
        return out;
    }
    // Null when no card carries the id.
    QWidget* group(const QString& supplierId)
    {
        for (QWidget* card : screen->groupCards())
            if (card->property("supplierId").toString() == supplierId)
                return card;
        return nullptr;
    }
    RestockListScreen* screen = nullptr;
};

// The steps build on each other. The sloe gin is moved back to s2 before s1 is ordered, so that
// order takes only the gin. The sloe gin and the rum stay for the refused order and for the
// removal from the other device.
TEST_F(RestockListScreenTest, GeneratesGroupsSwitchesStepsAndTurnsAGroupIntoAStoredDraftOrder)
{
    EXPECT_TRUE(screen->emptyState()->isVisibleTo(screen));
    EXPECT_EQ(screen->lineCount()->text(), "0 lines");

    await(screen->generate());
    ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
    ASSERT_TRUE(processUntil([&] { return lines().size() == 3; }));
    // The unsupplied group first, then the suppliers by name.
    EXPECT_EQ(groups(), QStringList({"", "s2", "s1"}));
    EXPECT_EQ(screen->lineCount()->text(), "3 lines");
    EXPECT_EQ(screen->unsuppliedChip()->text(), "1 need a supplier");
    QWidget* unsupplied = group("");
    // With no supplier there is nobody to order from, so this card offers the mapping in place of
    // the order.
    EXPECT_TRUE(button(unsupplied, "Map a supplier"));
    EXPECT_FALSE(button(unsupplied, "Create draft order"));
    EXPECT_FALSE(screen->truncatedBanner()->isVisibleTo(screen));

    // The sloe gin by the bottle at its cheapest supplier; moved to the dearer one it warns
    // and "Switch" moves it back.
    const QString sloeAtS2 = lineOf(sloe, "s2");
    ASSERT_TRUE(screen->row(sloeAtS2));
    EXPECT_EQ(screen->row(sloeAtS2)->reasonChip()->text(), "Sold recently");
    EXPECT_FALSE(screen->row(sloeAtS2)->switchButton());
    // Opening the line shows its two offers, one marked as chosen and the other with "Use this".
    // The row is fetched again afterwards.
    screen->toggle(sloeAtS2);
    RestockLineRow* sloeRow = screen->row(sloeAtS2);
    ASSERT_TRUE(sloeRow);
    EXPECT_EQ(sloeRow->findChildren<QWidget*>("offerRow").size(), 2);
    EXPECT_EQ(sloeRow->findChildren<QLabel*>("chosenChip").size(), 1);
    ASSERT_TRUE(button(sloeRow, "Use this"));
    button(sloeRow, "Use this")->click();
    const QString sloeAtS1 = lineOf(sloe, "s1");
    ASSERT_TRUE(processUntil([&] { return screen->row(sloeAtS1) && screen->row(sloeAtS1)->switchButton(); }));
    EXPECT_EQ(screen->row(sloeAtS1)->findChild<QLabel*>("dearerWarning")->text(), "£2.00/btl dearer than Lowland Wines");
    // The store must hold the new id and have lost the old one, or the sloe gin would be on the
    // list twice.
    ASSERT_TRUE(processUntil([&] { return storedIds().contains(sloeAtS1) && !storedIds().contains(sloeAtS2); }));
    screen->row(sloeAtS1)->switchButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->row(sloeAtS2) && !screen->row(sloeAtS1); }));
    ASSERT_TRUE(processUntil([&] { return storedIds().contains(sloeAtS2) && !storedIds().contains(sloeAtS1); }));

    // Steps on the gin, by the case at the cheapest supplier.
    const QString ginAtS1 = lineOf(gin, "s1");
    ASSERT_TRUE(screen->row(ginAtS1));
    EXPECT_EQ(screen->row(ginAtS1)->reasonChip()->text(), "Sold out");
    // Taken from the number in front of "cases", so the test does not depend on the quantity that
    // was suggested.
    const qint64 before = screen->row(ginAtS1)->quantity()->text().section(' ', 0, 0).toLongLong();
    screen->row(ginAtS1)->plusButton()->click();
    ASSERT_TRUE(processUntil([&] {
        // Looked up on every poll and checked for null, as a pointer kept from before the click
        // could be out of date.
        RestockLineRow* row = screen->row(ginAtS1);
        return row && row->quantity()->text() == QString::number(before + 1) + " cases";
    }));
    EXPECT_TRUE(screen->row(ginAtS1)->facts()->text().contains("£60.00/case"));

    // The order is stored before its lines leave the list; "View" opens it.
    ASSERT_TRUE(button(group("s1"), "Create draft order"));
    button(group("s1"), "Create draft order")->click();
    ASSERT_TRUE(processUntil([&] { return !screen->row(ginAtS1) && lines().size() == 2; }));
    const QList<SupplierOrder> orders = storedOrders();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].supplierId, "s1");
    EXPECT_EQ(orders[0].status, SupplierOrderStatus::draft);
    EXPECT_EQ(orders[0].notes, "Created from the restock list");
    // Only the gin was left at s1. It is ordered by the case, so the count is in cases and the
    // price of 60 is for a case of 6.
    ASSERT_EQ(orders[0].lines.size(), 1);
    EXPECT_EQ(orders[0].lines[0].shopifyVariantId, gin);
    EXPECT_EQ(orders[0].lines[0].casesOrdered, before + 1);
    EXPECT_DOUBLE_EQ(orders[0].lines[0].unitPrice, 60);
    EXPECT_EQ(orders[0].lines[0].packSize, 6);
    ASSERT_TRUE(messageShown("Draft order created — 1 line"));
    QPushButton* view = nullptr;
    // Searched across the whole window, where hidden buttons may bear the same text; only a
    // visible one can be the message's.
    for (QPushButton* each : window.findChildren<QPushButton*>())
        if (each->text() == "View" && each->isVisible())
            view = each;
    ASSERT_TRUE(view);
    view->click();
    const TabManagerState& tabs = container->read(tabManagerProvider);
    EXPECT_TRUE(std::any_of(tabs.tabs.cbegin(), tabs.tabs.cend(),
        [&](const AppTab& tab) { return tab.path == "/suppliers/orders/" + orders[0].id; }));

    // A refused order keeps its lines and says why.
    refusing->refuse(QStringLiteral("supplier_orders"));
    ASSERT_TRUE(button(group("s2"), "Create draft order"));
    button(group("s2"), "Create draft order")->click();
    ASSERT_TRUE(messageShown("Could not create the draft order: " + RefusingStore::kRefused));
    EXPECT_TRUE(screen->row(sloeAtS2));
    // Still just the earlier order, both in the store and in the notifier's state: a refused order
    // is not left behind in memory.
    EXPECT_EQ(storedOrders().size(), 1);
    EXPECT_EQ(container->notifier(supplierOrdersProvider).state().size(), 1);

    // Another device removes the rum; it goes here too.
    state::ProviderContainer& other = this->other.start({store, kStoreId, [this] { return now; }, client,
        {QStringLiteral("products_cache"), QStringLiteral("device_info"), QStringLiteral("supplier_catalogue"),
            QStringLiteral("suggestion_cache")},
        {state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
             std::make_shared<platform::EmbeddedAuthService>(dir.filePath(QStringLiteral("auth-b.sqlite")), "device-b")),
            state::overrideWithValue(listenerStoreIdProvider, kStoreId)}});
    RestockListNotifier& otherList = other.notifier(restockListProvider);
    // The first delivery and then the rum line itself are waited for, so that the removal acts on
    // a line this device has received.
    await(otherList.delivered());
    const QString rumLine = RestockItem::stableId(rum, std::nullopt);
    ASSERT_TRUE(processUntil([&] { return std::any_of(otherList.state().cbegin(), otherList.state().cend(),
                                           [&](const RestockItem& line) { return line.id == rumLine; }); }));
    otherList.remove(rumLine);
    // Only s2 is left: the gin went into the order, and the rum was the one line without a
    // supplier.
    ASSERT_TRUE(processUntil([&] { return !screen->row(rumLine) && groups() == QStringList({"s2"}); }));
}

class RestockListOfflineTest : public RestockListScreenTest {
protected:
    // Set in the constructor because that runs before SetUp, which builds the shop and the screen.
    RestockListOfflineTest() { connected = false; }
};

TEST_F(RestockListOfflineTest, WithoutTheOnlineStoreGeneratingShowsWhyAndTheLongWindowSaysWhatItCovers)
{
    screen->setWindowDays(90);
    EXPECT_EQ(screen->windowChooser()->currentText(), "Last 90 days");
    EXPECT_TRUE(screen->windowBanner()->isVisibleTo(screen));
    // 5 is not one of the windows on offer, so the choice falls to 28; it does not stay at the 90
    // set before.
    screen->setWindowDays(5);
    EXPECT_EQ(screen->windowDays(), 28);
    EXPECT_FALSE(screen->windowBanner()->isVisibleTo(screen));
    await(screen->generate());
    EXPECT_EQ(screen->error(), "Exception: Not connected to Shopify");
    EXPECT_TRUE(screen->errorBanner()->isVisibleTo(screen));
    EXPECT_EQ(screen->errorBanner()->text(), "Exception: Not connected to Shopify");
    // A failed run must end the busy state and free the button, or no second try would be
    // possible.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->generateButton()->isEnabled());
    EXPECT_TRUE(lines().isEmpty());
}

} // namespace
