/*
 * Checks that the restock list and the draft order made from it come to the same pence. The lines
 * of each case are totalled directly, then turned into order lines and totalled as a cart, and
 * both sums must match.
 */
#include "screens/restock/restock_list_rows.h"

#include "utils/purchasing/reorder_cart_summary.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

// A pack holds 6. The price is for a bottle, or for a whole case when byBottle is false.
RestockItem line(std::optional<double> unitPrice, qint64 qty, bool byBottle = true)
{
    RestockItem item;
    item.id = QStringLiteral("line");
    item.unitPrice = unitPrice;
    item.qty = qty;
    item.orderByBottle = byBottle;
    item.packSize = 6;
    return item;
}

// Lines are rounded to pence before they are added: £16.666… becomes 1667, so two make 3334. A
// case price is not multiplied by the pack size: 2 × 6000 = 12000.
TEST(RestockListRows, TotalsAreThePenceOfTheOrderTheLinesMake)
{
    const double bottleOfACase = 100.0 / 6; // £16.666… a bottle
    const struct {
        const char* name;
        QList<RestockItem> lines;
        qint64 total;
        const char* firstFact;
    } cases[] = {
        {"£12.50 a bottle, 6 bottles", {line(12.5, 6)}, 7500, "total £75.00"},
        {"two lines of a sixth of £100 make 2 × £16.67, not £33.33", {line(bottleOfACase, 1), line(bottleOfACase, 1)},
            3334, "total £16.67"},
        {"three of them", {line(bottleOfACase, 1), line(bottleOfACase, 1), line(bottleOfACase, 1)}, 5001, "total £16.67"},
        {"by the case at £60, 2 cases", {line(60, 2, false)}, 12000, "total £120.00"},
        {"a line without a price adds nothing", {line(std::nullopt, 4), line(10, 1)}, 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restockTotalPence(c.lines), c.total);
        QList<SupplierOrderLine> order;
        for (const RestockItem& each : c.lines)
            order.append(restockOrderLine(each));
        EXPECT_EQ(cartTotal(order), c.total) << "the draft order counts the same";
        if (c.firstFact) {
            EXPECT_TRUE(lineFacts(c.lines.first()).contains(QString::fromUtf8(c.firstFact))) << lineFacts(c.lines.first()).toStdString();
        }
    }
}

} // namespace
