/*
 * Exercises transferSaleToBar on the sales monitor, which takes a sale's stock off the bar's level
 * and puts it on the shop's. A test stocks products and makes its sales first, then polledAlert
 * switches polling on and gives the alert whose id the move takes. Results are read from the fake
 * store's levels and request log, and from the alert's isDismissed flag in the monitor's state.
 * The retry tests run both tries on the same device, since the second try builds on what the first
 * one left behind.
 */
#include "providers/sales/monitor_shop.h"

#include "models/sales/bar_move_plan.h"
#include "providers/sales/sales_bar_move.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// One device with the shop and bar locations set and the catalogue loaded.
struct BarMoveTest : MonitorShop {
    // The base SetUp runs first because it checks the temporary folder and sets the store's
    // request budget. The bar is set in the callback so that it is there before the monitor is
    // first read.
    void SetUp() override
    {
        MonitorShop::SetUp();
        startDevice(a, [&](state::ProviderContainer& c) { c.notifier(barLocationIdProvider).set(bar); });
    }
    // Sales must be made before this call: it enables the monitor and waits only for the first
    // poll to end. The reference points into the monitor's state, so tests copy the alert before a
    // move changes that state.
    const SaleAlert& polledAlert(const QString& orderId)
    {
        enable(a.container());
        EXPECT_TRUE(polled(a, 1));
        const SaleAlert* alert = alertOf(a, orderId);
        EXPECT_NE(alert, nullptr);
        return *alert;
    }
    QList<ZeroStockShopLevel> move(const SaleAlert& alert, QSet<QString> variants)
    {
        return await(a.monitor().transferSaleToBar(alert.id, std::move(variants)));
    }
    QString failureOfMove(const QString& alertId, QSet<QString> variants)
    {
        return failureOf(a.monitor().transferSaleToBar(alertId, std::move(variants)));
    }
};

// The order itself leaves the stocked levels alone, so the figures show the move only: 2 gin take
// the bar from 10 to 8 and the shop from 3 to 5.
TEST_F(BarMoveTest, TheTickedLinesMoveFromTheBarToTheShopInOneAdjustmentAndTheSaleIsAcknowledged)
{
    const QString gin = product("Kestrel Gin", 3, 10);
    const QString rum = product("Spiced Rum", 1, 5);
    const QString order = sale({line("Kestrel Gin", gin, 2), line("Spiced Rum", rum)}, shop);
    const SaleAlert alert = polledAlert(order);
    // Polling has made requests of its own; clearing them lets the count below cover the move
    // alone.
    store.clearLog();
    EXPECT_TRUE(move(alert, {gin}).isEmpty());
    EXPECT_EQ(at(gin, bar), 8);
    EXPECT_EQ(at(gin, shop), 5);
    EXPECT_EQ(at(rum, bar), 5) << "an unticked line stays a shop sale";
    EXPECT_EQ(store.operations().count("MoveInventory"), 1)
        << store.operations().join(", ").toStdString();
    EXPECT_TRUE(alertOf(a, order)->isDismissed);
    // The journal entry is looked up by the order's id, not the alert's.
    EXPECT_TRUE(a.container().read(operationJournalProvider)->find(BarMovePlan::kJournalKind, order)->state
        == OperationEntry::State::done);
}

// One unit moves per line. The oversold shop level goes from -1 to 0 and is offered for removal;
// the variant with no shop level goes from 4 to 3 at the bar and is not offered, as its shop level
// is already inactive again.
TEST_F(BarMoveTest, AShopLevelLeftAtZeroIsOfferedAndAVariantNotStockedThereIsStockedAndUnstockedAgain)
{
    const QString oversold = product("Kestrel Gin", -1, 4);
    const QString absent = product("Spiced Rum", std::nullopt, 4);
    const QString order = sale({line("Kestrel Gin", oversold), line("Spiced Rum", absent)}, {});
    const SaleAlert alert = polledAlert(order);
    const QList<ZeroStockShopLevel> offered = move(alert, {oversold, absent});
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].displayTitle, "Kestrel Gin");
    EXPECT_EQ(offered[0].inventoryItemId, itemOf(oversold));
    EXPECT_EQ(offered[0].locationId, shop);
    // A 0 also shows that the level still exists, because at() gives -999 where there is none.
    EXPECT_EQ(at(oversold, shop), 0);
    EXPECT_EQ(at(absent, bar), 3);
    EXPECT_FALSE(stockedAt(absent, shop)) << "stocked for the move, then no longer";
    EXPECT_TRUE(store.operations().contains("ActivateInventory"))
        << store.operations().join(", ").toStdString();

    // The move only offers the zero level; taking it away is this separate call, fed with the list
    // the move returned.
    await(a.monitor().deactivateShopLevels(offered));
    EXPECT_FALSE(stockedAt(oversold, shop));
}

TEST_F(BarMoveTest, ARefusedStepLeavesTheSaleUnacknowledgedAndTheNextTryMovesItOnce)
{
    const QString gin = product("Kestrel Gin", 2, 10);
    const QString absent = product("Spiced Rum", std::nullopt, 4);
    const QString order = sale({line("Kestrel Gin", gin), line("Spiced Rum", absent)}, {});
    const SaleAlert alert = polledAlert(order);
    // Refusing SetInventory stops the move halfway: the MoveInventory adjustment has by then taken
    // the gin at the bar from 10 to 9.
    store.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "SetInventory", .messages = {"Refused"}});
    const QString failure = failureOfMove(alert.id, {gin, absent});
    EXPECT_TRUE(failure.contains("Refused")) << failure.toStdString();
    EXPECT_EQ(at(gin, bar), 9) << "the adjustment went before the refused step";
    EXPECT_FALSE(alertOf(a, order)->isDismissed);
    EXPECT_EQ(a.container().read(unreadAlertCountProvider), 1);

    // The same variants are sent again. Had the adjustment been repeated, the gin would stand at 8
    // in the bar and 4 in the shop instead of 9 and 3.
    EXPECT_TRUE(move(alert, {gin, absent}).isEmpty());
    EXPECT_EQ(at(gin, bar), 9) << "the bar is taken once";
    EXPECT_EQ(at(gin, shop), 3);
    EXPECT_EQ(at(absent, bar), 3);
    EXPECT_FALSE(stockedAt(absent, shop));
    EXPECT_TRUE(alertOf(a, order)->isDismissed);
}

TEST_F(BarMoveTest, ALostAnswerIsSentAgainUnderItsKeyAndASaleMeanwhileStands)
{
    const QString gin = product("Kestrel Gin", 2, 10);
    const QString order = sale({line("Kestrel Gin", gin)}, shop);
    const SaleAlert alert = polledAlert(order);
    // The store carries out the adjustment but its answer is lost, so the device sees a failure
    // although the bar is already down to 9.
    store.hangUpAfter(QStringLiteral("MoveInventory"));
    failureOfMove(alert.id, {gin});
    ASSERT_EQ(at(gin, bar), 9);
    store.createOrder(itemOf(gin), shop, 1); // a sale at the shop meanwhile
    EXPECT_TRUE(move(alert, {gin}).isEmpty());
    EXPECT_EQ(at(gin, bar), 9);
    EXPECT_EQ(at(gin, shop), 2) << "2, sold 1, moved back 1";
}

TEST_F(BarMoveTest, RefusalsBeforeAnyChange)
{
    const QString gin = product("Kestrel Gin", 2);
    const QString order = sale({line("Kestrel Gin", gin), line("Engraving", {})}, {});
    const QString custom = sale({line("Engraving", {})}, {});
    const SaleAlert alert = polledAlert(order);
    // The log is emptied after polling, so that any request made by the five refused moves would
    // show up at the end.
    store.clearLog();
    EXPECT_EQ(failureOfMove(alertOf(a, custom)->id, {}), kBarMoveNoVariants);
    EXPECT_EQ(failureOfMove("gone", {gin}), kBarMoveGone);
    // The locations are taken away one at a time, and the bar is put back before the shop goes, so
    // each refusal has a single cause.
    a.container().notifier(barLocationIdProvider).set(std::nullopt);
    EXPECT_EQ(failureOfMove(alert.id, {gin}), kBarMoveNoBar);
    a.container().notifier(barLocationIdProvider).set(bar);
    a.container().notifier(shopLocationIdProvider).set(std::nullopt);
    EXPECT_EQ(failureOfMove(alert.id, {gin}), kBarMoveNoShop);
    EXPECT_TRUE(store.operations().isEmpty()) << store.operations().join(", ").toStdString();
}

} // namespace
