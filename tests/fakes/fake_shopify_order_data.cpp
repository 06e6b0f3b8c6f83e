// Draft orders becoming orders, and the stock an order takes, as the store keeps them.
#include "fakes/fake_shopify_data.h"

#include <QDateTime>

#include <algorithm>

namespace ravelin::fakes {

namespace {

// The stocked level of the variant's item at the location; none for an untracked item,
// an unknown variant or a location that does not stock it.
FakeShopifyData::Level* trackedLevel(FakeShopifyData& d, const QString& variantId, const QString& locationId)
{
    // Looked up with constFind, so asking for an unknown variant adds nothing to the store.
    const auto variant = d.variants.constFind(variantId);
    if (variant == d.variants.constEnd())
        return nullptr;
    FakeShopifyData::Item& item = d.items[variant->itemId];
    if (!item.tracked || !item.levels.contains(locationId) || !item.levels[locationId].active)
        return nullptr;
    // The pointer leads into the store's own level, so changes made through it are kept; it must
    // not be held past a change to the items or levels.
    return &item.levels[locationId];
}

} // namespace

// Moves stock from available to committed and leaves onHand alone, as the goods are still on the
// shelf: 5 available and 0 committed become 3 and 2 for a quantity of 2. Does nothing where
// trackedLevel finds no level.
void FakeShopifyData::commitStock(const QString& variantId, const QString& locationId, qint64 quantity)
{
    if (Level* level = trackedLevel(*this, variantId, locationId)) {
        level->available -= quantity;
        level->committed += quantity;
    }
}

// The second half of commitStock: the goods leave, so committed and onHand both fall. available
// stays, because the commit already took the quantity from it.
void FakeShopifyData::shipStock(const QString& variantId, const QString& locationId, qint64 quantity)
{
    if (Level* level = trackedLevel(*this, variantId, locationId)) {
        level->committed -= quantity;
        level->onHand -= quantity;
    }
}

QString FakeShopifyData::draftTotal(const DraftOrder& draft) const
{
    double subtotal = 0;
    for (const DraftOrderLine& line : draft.lines)
        subtotal += line.price.toDouble() * double(line.quantity);
    double discount = 0;
    if (draft.appliedDiscount) {
        // A percentage is taken of the subtotal, any other type as an amount: 2 at 10.00 with 15
        // percent gives 20 - 3, so "17.00".
        discount = draft.appliedDiscount->valueType == QLatin1String("PERCENTAGE") ? subtotal * draft.appliedDiscount->value / 100
                                                                                    : draft.appliedDiscount->value;
    }
    // The discount is capped at the subtotal, so an amount of 25 off 20 gives "0.00" and not a
    // negative total.
    return QString::number(std::max(0.0, subtotal - std::min(discount, subtotal)), 'f', 2);
}

QString FakeShopifyData::completeDraftOrder(const QString& draftOrderId, bool paymentPending)
{
    // The draft must exist: [] would add an empty one under an unknown id.
    DraftOrder& draft = draftOrders[draftOrderId];
    Order order;
    order.id = nextId(QStringLiteral("Order"));
    // Counts the orders before this one is inserted below, so the first in an empty store is #1001
    // and the fourth #1004.
    order.name = QStringLiteral("#%1").arg(1001 + orders.size());
    order.financialStatus = paymentPending ? QStringLiteral("PENDING") : QStringLiteral("PAID");
    order.tags = draft.tags;
    order.customAttributes = draft.customAttributes;
    order.customerId = draft.customerId;
    order.email = draft.email;
    order.totalPrice = draftTotal(draft);
    QList<FulfillmentOrder> byLocation;
    for (const DraftOrderLine& draftLine : draft.lines) {
        OrderLine line{nextId(QStringLiteral("LineItem")), draftLine.title, draftLine.variantId, draftLine.quantity, draftLine.price};
        QString locationId;
        // The first active location is kept as a fallback and gives way to the first active one
        // that stocks the variant. With A and B active and only B stocking it, A is chosen, then
        // B; an untracked item stays with A.
        for (const Location& location : locations) {
            if (location.isActive && (locationId.isEmpty() || trackedLevel(*this, line.variantId, location.id))) {
                locationId = location.id;
                if (trackedLevel(*this, line.variantId, location.id))
                    break;
            }
        }
        // Lines from one location share one fulfilment order; a new one is made only for a
        // location not met before in this draft.
        auto fo = std::find_if(byLocation.begin(), byLocation.end(), [&](const FulfillmentOrder& f) { return f.locationId == locationId; });
        if (fo == byLocation.end()) {
            fo = byLocation.insert(byLocation.end(), FulfillmentOrder{});
            fo->id = nextId(QStringLiteral("FulfillmentOrder"));
            fo->orderId = order.id;
            fo->locationId = locationId;
        }
        // Remaining and total start equal, which fulfillmentStatus reads as UNFULFILLED.
        fo->lines.append({nextId(QStringLiteral("FulfillmentOrderLineItem")), line.id, line.quantity, line.quantity});
        commitStock(line.variantId, locationId, line.quantity);
        order.lines.append(line);
    }
    // Stored only once all lines are shared out, since the store gets copies and later lines would
    // not reach them.
    for (const FulfillmentOrder& fo : byLocation) {
        fulfillmentOrders.insert(fo.id, fo);
        order.fulfillmentOrderIds.append(fo.id);
    }
    // UTC text of fixed width, so comparing two such strings as text also compares their times;
    // the created_at search relies on this.
    order.createdAt = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    draft.status = QStringLiteral("COMPLETED");
    draft.orderId = order.id;
    orders.insert(order.id, order);
    orderOrder.append(order.id);
    // Called last, when the order is in both orders and orderOrder.
    ordersChanged();
    return order.id;
}

QString FakeShopifyData::fulfillmentStatus(const Order& order) const
{
    // A status set on the order itself wins over anything its fulfilment orders say.
    if (order.displayFulfillmentStatus)
        return *order.displayFulfillmentStatus;
    // One held fulfilment order is enough for ON_HOLD, whatever quantities have been fulfilled, so
    // this comes before the counting.
    for (const QString& id : order.fulfillmentOrderIds) {
        if (fulfillmentOrders.value(id).status == QLatin1String("ON_HOLD"))
            return QStringLiteral("ON_HOLD");
    }
    qint64 remaining = 0;
    qint64 total = 0;
    for (const QString& id : order.fulfillmentOrderIds) {
        for (const FulfillmentOrderLine& line : fulfillmentOrders.value(id).lines) {
            remaining += line.remainingQuantity;
            total += line.totalQuantity;
        }
    }
    // Tested before remaining == 0, so that an order without lines (0 of 0) is UNFULFILLED and not
    // FULFILLED. With 1 of 3 remaining, neither test holds and the order is partially fulfilled.
    if (remaining == total)
        return QStringLiteral("UNFULFILLED");
    return remaining == 0 ? QStringLiteral("FULFILLED") : QStringLiteral("PARTIALLY_FULFILLED");
}

} // namespace ravelin::fakes
