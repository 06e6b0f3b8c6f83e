#include "providers/purchasing/reorder_cart_provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierOrderLine cartLine(const QString& variant, int cases)
{
    SupplierOrderLine line;
    line.shopifyVariantId = variant;
    line.productName = "Product " + variant;
    line.casesOrdered = cases;
    return line;
}

} // namespace

TEST(ReorderCartTest, OneLinePerVariantAndNoSupplierWithoutLines)
{
    state::ProviderContainer container;
    ReorderCartNotifier& cart = container.notifier(reorderCartProvider);
    EXPECT_TRUE(container.read(reorderCartProvider).isEmpty());
    cart.addOrUpdate("s1", cartLine("v1", 2));
    cart.addOrUpdate("s1", cartLine("v2", 1));
    cart.addOrUpdate("s1", cartLine("v1", 5)); // replaces
    ASSERT_EQ(cart.state().value("s1").size(), 2);
    EXPECT_EQ(cart.state().value("s1")[0].casesOrdered, 5);
    EXPECT_TRUE(ReorderCartNotifier::holds(cart.state(), "s1", "v2"));

    cart.updateQty("s1", "v2", 4);
    EXPECT_EQ(cart.state().value("s1")[1].casesOrdered, 4);
    cart.updateQty("s1", "v9", 4); // no such line: nothing
    cart.updateQty("s2", "v1", 4);
    EXPECT_EQ(cart.state().size(), 1);
    cart.updateQty("s1", "v2", 0); // removes
    EXPECT_FALSE(ReorderCartNotifier::holds(cart.state(), "s1", "v2"));

    cart.remove("s1", "v1");
    EXPECT_FALSE(cart.state().contains("s1")); // left without lines

    cart.addOrUpdate("s3", cartLine("v1", 1));
    cart.clearSupplier("s3");
    EXPECT_TRUE(cart.state().isEmpty());
}
