/*
 * Checks how a customer request becomes a line on a supplier order, what that line costs, and the
 * note that tells staff who is waiting for the bottles. The quantity wanted is in bottles, while
 * the line counts whatever unit the supplier sells, so price, pack size and count have to change
 * together.
 */
#include "utils/purchasing/customer_request_po.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The price is for one bottle when byBottle is set and for a case otherwise. No title is set, so
// the customer's own words name the product.
CustomerRequest requestForOrder(int qty, bool byBottle, std::optional<double> price, std::optional<int> pack)
{
    CustomerRequest r;
    r.id = "r1";
    r.productText = "that peaty one";
    r.customerName = "Bob Hay";
    r.qtyWanted = qty;
    r.orderByBottle = byBottle;
    r.supplierUnitPrice = price;
    r.supplierPackSize = pack;
    return r;
}

} // namespace

TEST(CustomerRequestOrder, LinesCountBottlesOrEnoughWholeCases)
{
    struct Case {
        const char* what;
        CustomerRequest request;
        int cases;
        double unitPrice;
        int packSize;
        std::optional<double> cost;
    };
    // Cases round up: 7 bottles from cases of 6 need 2 cases, 2 × 240 = 480. By the bottle the
    // line's pack becomes 1 even though the request says 6, so 2 stays 2. A missing pack or a pack
    // of 0 also counts as 1, which avoids dividing by zero.
    const Case cases[] = {
        {"by the bottle", requestForOrder(2, true, 45.0, 6), 2, 45.0, 1, 90.0},
        {"2 bottles from full cases of 6", requestForOrder(2, false, 240.0, 6), 1, 240.0, 6, 240.0},
        {"7 bottles from cases of 6", requestForOrder(7, false, 240.0, 6), 2, 240.0, 6, 480.0},
        {"a case price without a pack", requestForOrder(2, false, 60.0, std::nullopt), 2, 60.0, 1, 120.0},
        {"no catalogue row", requestForOrder(1, false, std::nullopt, std::nullopt), 1, 0.0, 1, std::nullopt},
        {"a pack of 0", requestForOrder(3, false, 50.0, 0), 3, 50.0, 1, 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SupplierOrderLine line = orderLineForRequest(c.request);
        EXPECT_EQ(line.casesOrdered, c.cases);
        EXPECT_EQ(line.unitPrice, c.unitPrice);
        EXPECT_EQ(line.packSize, c.packSize);
        // Without a price the line carries 0.0 but the cost stays empty, so an unknown cost can't
        // be mistaken for a free order.
        EXPECT_EQ(requestOrderCost(c.request), c.cost);
        EXPECT_EQ(line.shopifyVariantId, "");
        EXPECT_EQ(line.productName, "that peaty one");
        EXPECT_FALSE(line.supplierProductId);
    }
}

TEST(CustomerRequestOrder, NotesNameTheWaitingCustomerUnderOneHeadingPerBlock)
{
    CustomerRequest first = requestForOrder(2, true, 45.0, 6);
    // With a title set, the note uses it in place of the typed text.
    first.productTitle = "Caol Ila 12 Year Old";
    first.customerPhone = "07777 123456";
    const CustomerRequest second = requestForOrder(1, true, 45.0, 6);
    EXPECT_EQ(purchaseOrderNoteForRequests({}), "");
    const QString one = purchaseOrderNoteForRequests({first});
    EXPECT_EQ(one, "Customer requests — do not shelve:\n• 2 × Caol Ila 12 Year Old for Bob Hay (07777 123456)");
    const QString two = notesWithRequests(one, {second});
    // Earlier notes stay as they were, and the new block repeats the heading after a line break.
    EXPECT_EQ(two, one + "\nCustomer requests — do not shelve:\n• 1 × that peaty one for Bob Hay");
    // Null notes add no leading line break.
    EXPECT_EQ(notesWithRequests(QString(), {second}), purchaseOrderNoteForRequests({second}));
}
