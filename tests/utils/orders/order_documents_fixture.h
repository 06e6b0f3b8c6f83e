#pragma once

#include "models/online_store/shopify_order.h"

namespace ravelin::test {

// A paid online order with one line, shipped to an address that differs from its
// billing address, created late on 31 March UTC.
inline ShopifyOrder sampleOrder()
{
    ShopifyOrder order;
    order.id = QStringLiteral("gid://shopify/Order/1001");
    order.name = QStringLiteral("#1001");
    order.email = QStringLiteral("ann@example.com");
    order.createdAt = QDateTime(QDate(2025, 3, 31), QTime(23, 30), Qt::UTC);
    order.displayFinancialStatus = QStringLiteral("PAID");
    order.displayFulfillmentStatus = QStringLiteral("UNFULFILLED");
    order.totalPrice = QStringLiteral("64.95");
    order.shippingName = QStringLiteral("Ann Smith");
    order.shippingAddressLine = QStringLiteral("1 High St, Bath, BA1 1AA, United Kingdom");
    order.billingAddressLine = QStringLiteral("2 Low Rd, Bath, BA2 2BB, United Kingdom");
    order.shippingMethod = QStringLiteral("Royal Mail Tracked 48");
    order.shippingPrice = QStringLiteral("4.95");
    OrderLineItem line;
    line.title = QStringLiteral("Kestrel Gin");
    line.variantTitle = QStringLiteral("70cl");
    line.quantity = 2;
    line.sku = QStringLiteral("KG70");
    line.price = QStringLiteral("30.00");
    order.lineItems = {line};
    return order;
}

} // namespace ravelin::test
