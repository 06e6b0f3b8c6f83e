/*
 * Works out the texts and colours an order's tile shows, without drawing anything. The heading
 * labels are built from the two status functions plus pick-up and split-location labels, while the
 * summary and the line texts are assembled separately from the order's fields. Each function reads
 * its arguments alone, so they can be called in any order.
 */
#include "utils/orders/order_tile_labels.h"

#include "utils/export_service/document_formats.h"

namespace ravelin {

// Only the comparison uses the upper-case copy; where the text is not replaced, the label keeps
// the sent spelling, so "paid" gives a green "paid".
OrderLabel financialStatusLabel(const QString& status)
{
    const QString upper = status.toUpper();
    if (upper == u"PAID")
        return {status, LabelColour::green};
    if (upper == u"PENDING" || upper == u"AUTHORIZED")
        return {status, LabelColour::orange};
    if (upper == u"PARTIALLY_PAID")
        return {QStringLiteral("PART PAID"), LabelColour::amber};
    if (upper == u"PARTIALLY_REFUNDED")
        return {QStringLiteral("PART REFUNDED"), LabelColour::amber};
    if (upper == u"REFUNDED" || upper == u"VOIDED")
        return {status, LabelColour::red};
    return {status, LabelColour::grey};
}

// Codes with underscores that are known here get readable text, while an unknown one is shown as
// sent in grey.
OrderLabel fulfillmentStatusLabel(const QString& status)
{
    const QString upper = status.toUpper();
    if (upper == u"FULFILLED")
        return {status, LabelColour::green};
    if (upper == u"UNFULFILLED" || upper == u"OPEN")
        return {status, LabelColour::orange};
    if (upper == u"PENDING_FULFILLMENT")
        return {QStringLiteral("PENDING"), LabelColour::orange};
    if (upper == u"IN_PROGRESS")
        return {QStringLiteral("IN PROGRESS"), LabelColour::blue};
    if (upper == u"PARTIALLY_FULFILLED")
        return {QStringLiteral("PART FULFILLED"), LabelColour::blue};
    if (upper == u"ON_HOLD")
        return {status, LabelColour::blue};
    // An empty status has to be caught before the fallback below, which would give a label without
    // text.
    if (upper.isEmpty() || upper == u"FULFILLMENT_NOT_REQUIRED")
        return {QStringLiteral("NOT REQUIRED"), LabelColour::grey};
    return {status, LabelColour::grey};
}

// The payment label always comes first. A partial refund does not drop the fulfilment label, as
// goods may still be due. A paid, unfulfilled pick-up order ready at two locations gets four
// labels: payment, fulfilment, "Ready to collect" and "SPLIT · 2 locations".
QList<OrderLabel> orderHeaderLabels(const ShopifyOrder& order)
{
    QList<OrderLabel> labels{financialStatusLabel(order.displayFinancialStatus)};
    const QString financial = order.displayFinancialStatus.toUpper();
    if (financial != u"REFUNDED" && financial != u"VOIDED")
        labels.append(fulfillmentStatusLabel(order.displayFulfillmentStatus));
    // Once the order is fulfilled, neither the pick-up label nor the split label is added.
    const bool fulfilled = order.displayFulfillmentStatus.toUpper() == u"FULFILLED";
    if (order.isCollectInShop() && !fulfilled) {
        labels.append(order.isReadyToCollect() ? OrderLabel{QStringLiteral("Ready to collect"), LabelColour::green}
                                               : OrderLabel{QStringLiteral("Collect in shop"), LabelColour::blue});
    }
    if (order.fulfillmentLocationNames.size() >= 2 && !fulfilled) {
        labels.append({QStringLiteral("SPLIT · %1 locations").arg(order.fulfillmentLocationNames.size()),
            LabelColour::darkOrange});
    }
    return labels;
}

// The date and the total are unconditional, so the line is never empty. The e-mail stands in only
// when there is no shipping name. As the day is taken in UTC, an order placed at 00:30 local time
// in a UTC+1 zone shows the day before.
QString orderSummary(const ShopifyOrder& order)
{
    QStringList parts{shortDate(order.createdAt.toUTC().date())};
    if (order.shippingName)
        parts.append(*order.shippingName);
    else if (order.email)
        parts.append(*order.email);
    parts.append(order.currencyCode + u' ' + order.totalPrice);
    if (const std::optional<QString> locations = order.fulfillmentLocationLabel())
        parts.append(*locations);
    if (order.holdReason)
        parts.append(QStringLiteral("On hold: ") + *order.holdReason);
    return parts.join(QStringLiteral("  ·  "));
}

// An absent variant title is passed on as empty text. The price is the line's own figure, not
// multiplied by the quantity.
QString orderLineText(const OrderLineItem& line)
{
    QString text = itemLabel(line.title, line.variantTitle.value_or(QString()));
    text += QStringLiteral("  ×") + QString::number(line.quantity);
    if (line.price)
        text += QStringLiteral("  £") + *line.price;
    return text;
}

} // namespace ravelin
