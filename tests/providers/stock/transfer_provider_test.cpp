/*
 * Drives the transfer notifier through its setters and compares the whole state, or single fields,
 * after each step. Each test gets a container of its own, so it begins from the default state.
 * Within a test the order of calls matters: the source location is set before the lines, because a
 * new source empties them.
 */
#include "providers/stock/transfer_provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The number only tells the variants apart; each line has 2 to move, with 5 in stock and 5 found.
TransferItem line(int n)
{
    TransferItem item;
    item.variant.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(n);
    item.quantity = 2;
    item.fromStock = 5;
    item.foundStock = 5;
    return item;
}

struct TransferProviderTest : ::testing::Test {
    state::ProviderContainer container;
    // Taken from the container while the fixture is built, so the container must stay declared
    // above it.
    TransferNotifier& transfer = container.notifier(transferProvider);
    const ShopifyLocation storage{QStringLiteral("gid://shopify/Location/1"), QStringLiteral("Storage")};
    const ShopifyLocation shop{QStringLiteral("gid://shopify/Location/2"), QStringLiteral("Shop")};
};

} // namespace

TEST_F(TransferProviderTest, ANewStorageLocationEmptiesTheLinesAndANewShopKeepsThem)
{
    EXPECT_EQ(transfer.state(), TransferState());
    transfer.setFromLocation(storage);
    transfer.setItems({line(1), line(2)});
    transfer.setToLocation(shop);
    EXPECT_EQ(transfer.state().items.size(), 2);
    EXPECT_TRUE(transfer.state().isReady());
    transfer.setFromLocation(shop);
    EXPECT_TRUE(transfer.state().items.isEmpty());
    EXPECT_FALSE(transfer.state().isReady());
}

TEST_F(TransferProviderTest, UpdateItemChangesOnlyALineThatExists)
{
    transfer.setItems({line(1), line(2)});
    const TransferState before = transfer.state();
    // Two lines have the indexes 0 and 1, so -1 and 2 lie just outside either end.
    transfer.updateItem(-1, 9, 9);
    transfer.updateItem(2, 9, 9);
    EXPECT_EQ(transfer.state(), before);
    transfer.updateItem(1, 1);
    EXPECT_EQ(transfer.state().items[1].quantity, 1);
    EXPECT_EQ(transfer.state().items[1].foundStock, 5);
    transfer.updateItem(0, 0, 3);
    EXPECT_EQ(transfer.state().items[0].foundStock, 3);
}

TEST_F(TransferProviderTest, EveryChangeButAnErrorClearsTheError)
{
    transfer.setSubmitting();
    EXPECT_TRUE(transfer.state().isSubmitting);
    transfer.setError(QStringLiteral("Transfer failed: no"));
    EXPECT_FALSE(transfer.state().isSubmitting);
    EXPECT_EQ(transfer.state().error, QStringLiteral("Transfer failed: no"));
    transfer.setItems({line(1)});
    EXPECT_FALSE(transfer.state().error);
    transfer.setError(QStringLiteral("again"));
    transfer.reset();
    EXPECT_EQ(transfer.state(), TransferState());
    // The notifier is the application's: read again, it is the same one.
    EXPECT_EQ(&container.notifier(transferProvider), &transfer);
}
