#pragma once

#include "models/online_store/shopify_order.h"

#include <QList>
#include <QString>

namespace ravelin {

// The colours an order's labels are drawn in; the screen picks the shades.
enum class LabelColour { green, orange, amber, red, blue, grey, darkOrange };

// One coloured label of an order's heading.
struct OrderLabel {
    QString text;
    LabelColour colour = LabelColour::grey;

    bool operator==(const OrderLabel&) const = default;
};

// The payment label: the status as the store sent it, but "PART PAID" and "PART
// REFUNDED" for the partial ones; compared in upper case.
OrderLabel financialStatusLabel(const QString& status);
// The fulfilment label: the status as sent, but "PENDING", "IN PROGRESS", "PART
// FULFILLED" and, for none or "FULFILLMENT_NOT_REQUIRED", "NOT REQUIRED".
OrderLabel fulfillmentStatusLabel(const QString& status);
// The labels after the order's name: payment; fulfilment unless refunded or voided;
// "Ready to collect" or "Collect in shop" for a pick-up not yet fulfilled; "SPLIT · n
// locations" for an unfulfilled order at two locations or more.
QList<OrderLabel> orderHeaderLabels(const ShopifyOrder& order);
// The line under the heading: the store's UTC date, the customer, the total, the
// locations and the hold's notes, those present, joined by "  ·  ".
QString orderSummary(const ShopifyOrder& order);
// An order line as the tile lists it: its title (with " — " and the variant title
// unless that is "Default Title"), "×" and the quantity, and "£" and the variant's
// price when known.
QString orderLineText(const OrderLineItem& line);

} // namespace ravelin
