/*
 * Checks the texts and colours an order tile shows: the status labels, the row of heading labels,
 * the summary and the text of a line item. The status functions map one raw status to a label, and
 * orderHeaderLabels puts such labels together with a collection or split label when the order's
 * state calls for one. The later tests build their orders from one small helper and change just
 * the fields under test.
 */
#include "utils/orders/order_tile_labels.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(OrderTileLabels, StatusesAreLabelledAndColouredWhateverTheirCase)
{
    // Labels are compared whole, so a wrong colour fails a row as surely as a wrong text.
    struct Row {
        QString status;
        OrderLabel label;
    };
    // Matching ignores case but the text keeps the case it came in, as "paid" shows. The partial
    // statuses are shortened, and a status such as EXPIRED keeps its text and turns grey.
    const Row financial[] = {
        {"PAID", {"PAID", LabelColour::green}},
        {"paid", {"paid", LabelColour::green}},
        {"PENDING", {"PENDING", LabelColour::orange}},
        {"AUTHORIZED", {"AUTHORIZED", LabelColour::orange}},
        {"PARTIALLY_PAID", {"PART PAID", LabelColour::amber}},
        {"PARTIALLY_REFUNDED", {"PART REFUNDED", LabelColour::amber}},
        {"REFUNDED", {"REFUNDED", LabelColour::red}},
        {"VOIDED", {"VOIDED", LabelColour::red}},
        {"EXPIRED", {"EXPIRED", LabelColour::grey}},
        {"", {"", LabelColour::grey}},
    };
    for (const Row& row : financial)
        EXPECT_EQ(financialStatusLabel(row.status), row.label) << row.status.toStdString();
    // An empty fulfilment status reads "NOT REQUIRED", whereas an empty payment status stays
    // empty. IN_PROGRESS loses its underscore, but ON_HOLD keeps it.
    const Row fulfilment[] = {
        {"FULFILLED", {"FULFILLED", LabelColour::green}},
        {"Unfulfilled", {"Unfulfilled", LabelColour::orange}},
        {"OPEN", {"OPEN", LabelColour::orange}},
        {"PENDING_FULFILLMENT", {"PENDING", LabelColour::orange}},
        {"IN_PROGRESS", {"IN PROGRESS", LabelColour::blue}},
        {"PARTIALLY_FULFILLED", {"PART FULFILLED", LabelColour::blue}},
        {"ON_HOLD", {"ON_HOLD", LabelColour::blue}},
        {"FULFILLMENT_NOT_REQUIRED", {"NOT REQUIRED", LabelColour::grey}},
        {"", {"NOT REQUIRED", LabelColour::grey}},
        {"SCHEDULED", {"SCHEDULED", LabelColour::grey}},
    };
    for (const Row& row : fulfilment)
        EXPECT_EQ(fulfillmentStatusLabel(row.status), row.label) << row.status.toStdString();
}

ShopifyOrder order(QString financial, QString fulfilment)
{
    ShopifyOrder o;
    o.name = QStringLiteral("#1001");
    o.displayFinancialStatus = std::move(financial);
    o.displayFulfillmentStatus = std::move(fulfilment);
    // 23:30 UTC on 1 June is already 2 June in British Summer Time, so the date in the summary
    // shows which of the two days is used.
    o.createdAt = QDateTime(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC);
    o.totalPrice = QStringLiteral("45.00");
    return o;
}

// Drops the colours so that a heading can be compared by wording and order alone.
QStringList texts(const QList<OrderLabel>& labels)
{
    QStringList out;
    for (const OrderLabel& label : labels)
        out.append(label.text);
    return out;
}

TEST(OrderTileLabels, TheHeadingShowsPaymentFulfilmentCollectionAndSplit)
{
    ShopifyOrder pickup = order("PAID", "UNFULFILLED");
    pickup.deliveryMethodType = QStringLiteral("PICK_UP");
    // The variants build on each other. The tagged order has the tag without the pickupInProgress
    // flag, so either one is enough. The collected order still carries the flag, so it is the
    // fulfilled status that removes the collection label.
    ShopifyOrder ready = pickup;
    ready.pickupInProgress = true;
    ShopifyOrder tagged = pickup;
    tagged.tags = {QStringLiteral("ready-to-collect")};
    ShopifyOrder collected = ready;
    collected.displayFulfillmentStatus = QStringLiteral("FULFILLED");
    ShopifyOrder split = order("PAID", "UNFULFILLED");
    split.fulfillmentLocationNames = {QStringLiteral("Shop"), QStringLiteral("Bar")};
    ShopifyOrder splitDone = split;
    splitDone.displayFulfillmentStatus = QStringLiteral("FULFILLED");
    const struct {
        const char* name;
        ShopifyOrder order;
        QStringList labels;
    } rows[] = {
        {"refunded: payment only", order("REFUNDED", "FULFILLED"), {"REFUNDED"}},
        {"voided: payment only", order("VOIDED", ""), {"VOIDED"}},
        {"partly refunded: both", order("PARTIALLY_REFUNDED", "FULFILLED"), {"PART REFUNDED", "FULFILLED"}},
        {"a pick-up to prepare", pickup, {"PAID", "UNFULFILLED", "Collect in shop"}},
        {"ready by the store's own state", ready, {"PAID", "UNFULFILLED", "Ready to collect"}},
        {"ready by the tag", tagged, {"PAID", "UNFULFILLED", "Ready to collect"}},
        {"a collected pick-up", collected, {"PAID", "FULFILLED"}},
        {"split over two locations", split, {"PAID", "UNFULFILLED", "SPLIT · 2 locations"}},
        {"a fulfilled split", splitDone, {"PAID", "FULFILLED"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(texts(orderHeaderLabels(row.order)), row.labels) << row.name;
    // The collection or split label comes last, after payment and fulfilment, which is why last()
    // finds it.
    EXPECT_EQ(orderHeaderLabels(ready).last().colour, LabelColour::green);
    EXPECT_EQ(orderHeaderLabels(pickup).last().colour, LabelColour::blue);
    EXPECT_EQ(orderHeaderLabels(split).last().colour, LabelColour::darkOrange);
}

TEST(OrderTileLabels, TheSummaryAndLinesShowWhatTheOrderHas)
{
    // The order is on hold but has no holdReason yet, and the first summary therefore says nothing
    // of a hold.
    ShopifyOrder o = order("PAID", "ON_HOLD");
    EXPECT_EQ(orderSummary(o), "01/06/2025  ·  GBP 45.00") << "the store's UTC date";
    o.email = QStringLiteral("ann@example.com");
    o.fulfillmentLocationNames = {QStringLiteral("Shop"), QStringLiteral("Bar")};
    o.holdReason = QStringLiteral("Tasting event — 14/06/2025");
    EXPECT_EQ(orderSummary(o), "01/06/2025  ·  ann@example.com  ·  GBP 45.00  ·  Shop + Bar  ·  On hold: Tasting event — 14/06/2025");
    // The name now stands directly before the total, where the email address stood while there was
    // no name.
    o.shippingName = QStringLiteral("Ann Lee");
    EXPECT_TRUE(orderSummary(o).contains("  ·  Ann Lee  ·  GBP"));

    OrderLineItem line;
    line.title = QStringLiteral("Kestrel Gin");
    line.quantity = 2;
    // Shopify gives a product without variants the variant title "Default Title", so it is left
    // out of the text. The missing price is left out too.
    line.variantTitle = QStringLiteral("Default Title");
    EXPECT_EQ(orderLineText(line), "Kestrel Gin  ×2");
    line.variantTitle = QStringLiteral("70cl");
    // The price is that of one unit: two at 30.00 still show £30.00, not £60.00.
    line.price = QStringLiteral("30.00");
    EXPECT_EQ(orderLineText(line), "Kestrel Gin — 70cl  ×2  £30.00") << "always in pounds";
}

} // namespace
