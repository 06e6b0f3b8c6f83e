/*
 * Runs the reorder cart's operations on a fresh container and checks both the cart left behind and
 * whether its watchers were told. The cart holds a list of lines under each supplier, with one
 * line per variant, and a supplier whose last line goes is dropped too. A table of cases shares
 * one starting cart, so a row states only its operation and the outcome. The last test covers the
 * contents of a replaced line and the loss of the cart on a restart.
 */
#include "providers/purchasing/reorder_cart_provider.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// Equal arguments give equal lines, which lets a test build the expected line afresh instead of
// keeping the one it added.
SupplierOrderLine cartLine(const QString& variant, int cases, double price = 10)
{
    SupplierOrderLine line;
    line.shopifyVariantId = variant;
    line.productName = "Product " + variant;
    line.casesOrdered = cases;
    line.unitPrice = price;
    return line;
}

// A cart as supplier → (variant, cases) pairs, for comparing.
using CartShape = QList<std::pair<QString, QList<std::pair<QString, int>>>>;

// Follows the cart's own order for suppliers and lines alike, so a line in the wrong place fails
// the comparison. Prices and names are left out; the second test compares whole lines.
CartShape shapeOf(const ReorderCart& cart)
{
    CartShape shape;
    for (auto it = cart.cbegin(); it != cart.cend(); ++it) {
        QList<std::pair<QString, int>> lines;
        for (const SupplierOrderLine& line : *it)
            lines.append({line.shopifyVariantId, line.casesOrdered});
        shape.append({it.key(), lines});
    }
    return shape;
}

} // namespace

TEST(ReorderCartTest, EachOperationChangesTheCartAndTellsItsWatchersAsItShould)
{
    // Every case starts from s1 holding v1 ×2 and v2 ×1, and s2 holding v1 ×3.
    struct Case {
        const char* name;
        std::function<void(ReorderCartNotifier&)> operation;
        // The whole cart, not just the supplier acted on, so a change that spills over to another
        // supplier shows up.
        CartShape expected;
        bool told;
    };
    // Rows with an unchanged cart differ in the last value: updateQty() stays silent when it finds
    // no line to set, while remove() and clearSupplier() publish whether or not anything went. A
    // quantity of 0 or less acts as a removal, so -1 on v1, the only line of s2, takes s2 out as
    // well.
    const QList<Case> cases{
        {"a variant held is replaced in place, the new quantity winning",
            [](ReorderCartNotifier& c) { c.addOrUpdate("s1", cartLine("v1", 5)); },
            {{"s1", {{"v1", 5}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, true},
        {"a new variant goes last",
            [](ReorderCartNotifier& c) { c.addOrUpdate("s1", cartLine("v3", 4)); },
            {{"s1", {{"v1", 2}, {"v2", 1}, {"v3", 4}}}, {"s2", {{"v1", 3}}}}, true},
        {"the same variant of another supplier is a line of its own",
            [](ReorderCartNotifier& c) { c.addOrUpdate("s3", cartLine("v1", 1)); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}, {"s3", {{"v1", 1}}}}, true},
        {"a quantity is set on its line alone",
            [](ReorderCartNotifier& c) { c.updateQty("s1", "v2", 7); },
            {{"s1", {{"v1", 2}, {"v2", 7}}}, {"s2", {{"v1", 3}}}}, true},
        {"a quantity of 0 removes the line",
            [](ReorderCartNotifier& c) { c.updateQty("s1", "v2", 0); },
            {{"s1", {{"v1", 2}}}, {"s2", {{"v1", 3}}}}, true},
        {"a negative quantity on the supplier's last line removes the supplier",
            [](ReorderCartNotifier& c) { c.updateQty("s2", "v1", -1); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}}, true},
        {"a quantity for a variant not held tells nobody",
            [](ReorderCartNotifier& c) { c.updateQty("s1", "v9", 4); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, false},
        {"a quantity for a supplier not held tells nobody",
            [](ReorderCartNotifier& c) { c.updateQty("s9", "v1", 0); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, false},
        {"removing a variant not held leaves the lines but still publishes",
            [](ReorderCartNotifier& c) { c.remove("s1", "v9"); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, true},
        {"removing from a supplier without lines leaves it absent",
            [](ReorderCartNotifier& c) { c.remove("s9", "v1"); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, true},
        {"removing the supplier's last line removes the supplier",
            [](ReorderCartNotifier& c) { c.remove("s2", "v1"); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}}, true},
        {"clearing one supplier leaves the others",
            [](ReorderCartNotifier& c) { c.clearSupplier("s1"); },
            {{"s2", {{"v1", 3}}}}, true},
        {"clearing a supplier without lines still publishes",
            [](ReorderCartNotifier& c) { c.clearSupplier("s9"); },
            {{"s1", {{"v1", 2}, {"v2", 1}}}, {"s2", {{"v1", 3}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A container for each row keeps one row's changes out of the next one's starting cart.
        state::ProviderContainer container;
        EXPECT_TRUE(container.read(reorderCartProvider).isEmpty());
        ReorderCartNotifier& cart = container.notifier(reorderCartProvider);
        cart.addOrUpdate("s1", cartLine("v1", 2));
        cart.addOrUpdate("s1", cartLine("v2", 1));
        cart.addOrUpdate("s2", cartLine("v1", 3));
        int told = 0;
        // Listens only after the three lines are in, so the count covers the operation alone. The
        // subscription is held in a variable because it has to last until the operation has run.
        const auto sub = container.listen(reorderCartProvider, [&](const auto&, const auto&) { ++told; });
        c.operation(cart);
        EXPECT_EQ(shapeOf(container.read(reorderCartProvider)), c.expected);
        // The count is exact: an operation that published twice for one change would fail here.
        EXPECT_EQ(told, c.told ? 1 : 0);
    }
}

TEST(ReorderCartTest, AReplacedLineTakesEveryFieldOfTheNewOneAndARestartStartsEmpty)
{
    {
        state::ProviderContainer container;
        ReorderCartNotifier& cart = container.notifier(reorderCartProvider);
        cart.addOrUpdate("s1", cartLine("v1", 2, 10));
        cart.addOrUpdate("s1", cartLine("v1", 4, 12.5));
        // Checked first, because the next line indexes the list; a second line for v1 would mean
        // it had been added instead of replaced.
        ASSERT_EQ(cart.state().value("s1").size(), 1);
        EXPECT_EQ(cart.state().value("s1")[0], cartLine("v1", 4, 12.5));
        EXPECT_TRUE(ReorderCartNotifier::holds(cart.state(), "s1", "v1"));
    }
    // The first container is gone by now and the new one shares nothing with it, so a cart kept
    // anywhere outside the container would show here.
    state::ProviderContainer restarted;
    EXPECT_TRUE(restarted.read(reorderCartProvider).isEmpty());
}
