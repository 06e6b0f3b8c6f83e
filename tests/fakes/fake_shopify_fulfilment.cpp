// Orders and their fulfilment orders: the order query, fulfillmentOrderMove and
// fulfillmentCreateV2, with the stock each takes from its location.
#include "fakes/fake_shopify_schema.h"

#include <algorithm>

namespace ravelin::fakes::shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using Order = Data::Order;
using OrderLine = Data::OrderLine;
using FulfillmentOrder = Data::FulfillmentOrder;
using FulfillmentOrderLine = Data::FulfillmentOrderLine;
using Fulfillment = Data::Fulfillment;

// Goes from the fulfilment order to its order and then searches that order's lines. Null means
// that either the order or the line was not found, so callers must test it. The pointer leads into
// the stored order and must not be kept across changes to it.
const OrderLine* findLine(const Data& d, const FulfillmentOrder& fo, const QString& lineItemId)
{
    const auto order = d.orders.constFind(fo.orderId);
    if (order == d.orders.constEnd())
        return nullptr;
    const auto line = std::find_if(order->lines.begin(), order->lines.end(), [&](const OrderLine& l) { return l.id == lineItemId; });
    return line == order->lines.end() ? nullptr : &*line;
}

// Shared by order lines and fulfilment order lines, so that both treat an unknown variant id the
// same way: as a null pointer, not an error.
QJsonValue variantOrNull(Resolver& r, const QString& variantId, const Selection& s)
{
    const auto v = r.data().variants.constFind(variantId);
    return r.objectOrNull(variantType(), v == r.data().variants.constEnd() ? nullptr : &*v, s.selections);
}

const ObjectType<OrderLine>& lineItemType()
{
    static const ObjectType<OrderLine> type{QStringLiteral("LineItem"),
        {
            {QStringLiteral("id"), member(&OrderLine::id)},
            {QStringLiteral("title"), member(&OrderLine::title)},
            {QStringLiteral("quantity"), member(&OrderLine::quantity)},
            {QStringLiteral("variant"), [](Resolver& r, const OrderLine& l, const Selection& s) { return variantOrNull(r, l.variantId, s); }},
            {QStringLiteral("variantTitle"), textOrNull(&OrderLine::variantTitle)},
            {QStringLiteral("isGiftCard"), member(&OrderLine::isGiftCard)},
            {QStringLiteral("originalUnitPriceSet"),
                [](Resolver& r, const OrderLine& l, const Selection& s) { return r.object(moneyBagType(), l.price, s.selections); }},
            {QStringLiteral("sku"),
                [](Resolver& r, const OrderLine& l, const Selection&) -> QJsonValue {
                    // The variant's current SKU wins, and the one kept on the order line is the
                    // fallback when the variant is gone or has none. With "A-2" on the variant and
                    // "A-1" on the line the answer is "A-2"; with neither it is null.
                    const auto v = r.data().variants.constFind(l.variantId);
                    const QString sku = v == r.data().variants.constEnd() || v->sku.isEmpty() ? l.sku : v->sku;
                    return sku.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(sku);
                }},
            {QStringLiteral("product"),
                [](Resolver& r, const OrderLine& l, const Selection& s) {
                    // An order line stores only its variant id, so its product is found by
                    // searching for the one that lists this variant. No match gives a null
                    // pointer.
                    const auto p = std::find_if(r.data().products.cbegin(), r.data().products.cend(),
                        [&](const Data::Product& product) { return product.variantIds.contains(l.variantId); });
                    return r.objectOrNull(productType(), p == r.data().products.cend() ? nullptr : &*p, s.selections);
                }},
            {QStringLiteral("discountAllocations"),
                [](Resolver& r, const OrderLine& l, const Selection& s) -> QJsonValue {
                    QJsonArray out;
                    // A discount is stored as a bare amount, so there is no object type for it and
                    // the selection is projected by hand. Any field other than allocatedAmountSet
                    // is handed to Resolver::unknown. A line without discounts answers an empty
                    // array.
                    for (const QString& amount : l.discounts) {
                        out.append(Resolver::project(s.selections, QStringLiteral("DiscountAllocation"), [&](const Selection& a) {
                            if (a.name != QLatin1String("allocatedAmountSet"))
                                Resolver::unknown(a, QStringLiteral("DiscountAllocation"));
                            return r.object(moneyBagType(), amount, a.selections);
                        }));
                    }
                    return out;
                }},
        }};
    return type;
}

// A fulfilment order line with the order it belongs to, to reach its order line.
struct FoLineAt {
    // Both members are references and own nothing. The pair is meant as a short-lived argument for
    // one object call, and must not outlive the fulfilment order it was made from.
    const FulfillmentOrder& fo;
    const FulfillmentOrderLine& line;
};

const ObjectType<FoLineAt>& fulfillmentOrderLineType()
{
    static const ObjectType<FoLineAt> type{QStringLiteral("FulfillmentOrderLineItem"),
        {
            {QStringLiteral("id"), [](Resolver&, const FoLineAt& at, const Selection&) -> QJsonValue { return at.line.id; }},
            {QStringLiteral("remainingQuantity"),
                [](Resolver&, const FoLineAt& at, const Selection&) -> QJsonValue { return at.line.remainingQuantity; }},
            {QStringLiteral("totalQuantity"),
                [](Resolver&, const FoLineAt& at, const Selection&) -> QJsonValue { return at.line.totalQuantity; }},
            {QStringLiteral("lineItem"),
                [](Resolver& r, const FoLineAt& at, const Selection& s) {
                    // The order line is not stored in the fulfilment order line, only its id.
                    // findLine may return null, which objectOrNull takes as it is.
                    return r.objectOrNull(lineItemType(), findLine(r.data(), at.fo, at.line.lineItemId), s.selections);
                }},
            {QStringLiteral("variant"),
                [](Resolver& r, const FoLineAt& at, const Selection& s) -> QJsonValue {
                    // The pointer is tested before its variantId is read, as the order line may
                    // not be found. Both a missing line and a missing variant are then handled
                    // without an error.
                    const OrderLine* line = findLine(r.data(), at.fo, at.line.lineItemId);
                    return line ? variantOrNull(r, line->variantId, s) : QJsonValue(QJsonValue::Null);
                }},
        }};
    return type;
}

// Uses the fulfilment order itself as its source object, since the assigned location is stored
// there only as an id. Both fields look the location up on each read, so a move shows at once
// without anything else to update.
const ObjectType<FulfillmentOrder>& assignedLocationType()
{
    static const ObjectType<FulfillmentOrder> type{QStringLiteral("FulfillmentOrderAssignedLocation"),
        {
            {QStringLiteral("location"),
                [](Resolver& r, const FulfillmentOrder& fo, const Selection& s) {
                    return r.objectOrNull(locationType(), r.data().findLocation(fo.locationId), s.selections);
                }},
            {QStringLiteral("name"),
                [](Resolver& r, const FulfillmentOrder& fo, const Selection&) -> QJsonValue {
                    const Data::Location* l = r.data().findLocation(fo.locationId);
                    // An unknown location gives an empty string here and not null, unlike the
                    // location field above, which passes on the null pointer.
                    return l ? l->name : QString();
                }},
        }};
    return type;
}

} // namespace

// Stands outside the unnamed namespace, which is closed before it and opened again after it,
// because it needs external linkage to match a declaration outside. The line and location types it
// uses can stay internal.
const ObjectType<FulfillmentOrder>& fulfillmentOrderType()
{
    static const ObjectType<FulfillmentOrder> type{QStringLiteral("FulfillmentOrder"),
        {
            {QStringLiteral("id"), member(&FulfillmentOrder::id)},
            {QStringLiteral("status"), member(&FulfillmentOrder::status)},
            {QStringLiteral("assignedLocation"),
                [](Resolver& r, const FulfillmentOrder& fo, const Selection& s) { return r.object(assignedLocationType(), fo, s.selections); }},
            {QStringLiteral("lineItems"),
                [](Resolver& r, const FulfillmentOrder& fo, const Selection& s) {
                    return r.connection(s, fo.lines.size(), [&](qsizetype i, const gql::SelectionSet& set) {
                        // Each node gets a temporary pair of this fulfilment order and one of its
                        // lines, because a line alone does not say which order its lineItemId
                        // belongs to.
                        return r.object(fulfillmentOrderLineType(), FoLineAt{fo, fo.lines[i]}, set);
                    });
                }},
            {QStringLiteral("deliveryMethod"),
                [](Resolver&, const FulfillmentOrder& fo, const Selection& s) {
                    // The method type is the only value stored, so a small JSON object is built
                    // around it and projected. No object type is needed for data that is already
                    // plain JSON; the holds below are treated alike.
                    return projectJson(QJsonObject{{QStringLiteral("methodType"), fo.methodType}}, s.selections);
                }},
            {QStringLiteral("fulfillmentHolds"),
                [](Resolver&, const FulfillmentOrder& fo, const Selection& s) -> QJsonValue {
                    QJsonArray out;
                    for (const Data::Hold& hold : fo.holds)
                        out.append(projectJson(QJsonObject{{QStringLiteral("id"), hold.id}, {QStringLiteral("reason"), hold.reason},
                                                   {QStringLiteral("reasonNotes"), hold.reasonNotes}},
                            s.selections));
                    return out;
                }},
        }};
    return type;
}

namespace {

// Serves the query and both order fields of the move payload. An id that is not stored yields a
// null pointer, which the move relies on when it has failed.
QJsonValue fulfillmentOrderOrNull(Resolver& r, const QString& id, const Selection& s)
{
    const auto fo = r.data().fulfillmentOrders.constFind(id);
    return r.objectOrNull(fulfillmentOrderType(), fo == r.data().fulfillmentOrders.constEnd() ? nullptr : &*fo, s.selections);
}

const ObjectType<Fulfillment>& fulfillmentType()
{
    static const ObjectType<Fulfillment> type{QStringLiteral("Fulfillment"),
        {
            {QStringLiteral("id"), member(&Fulfillment::id)},
            {QStringLiteral("status"), [](Resolver&, const Fulfillment&, const Selection&) -> QJsonValue { return QStringLiteral("SUCCESS"); }},
            {QStringLiteral("location"),
                [](Resolver& r, const Fulfillment& f, const Selection& s) {
                    return r.objectOrNull(locationType(), r.data().findLocation(f.locationId), s.selections);
                }},
        }};
    return type;
}

QJsonValue order(Resolver& r, const Selection& f)
{
    // Only the lookup happens here; the fields are resolved by orderType, defined further down. An
    // unknown id is no error and is passed on as a null pointer.
    const auto o = r.data().orders.constFind(r.args(f).value(QLatin1String("id")).toString());
    return r.objectOrNull(orderType(), o == r.data().orders.constEnd() ? nullptr : &*o, f.selections);
}

QJsonValue fulfillmentOrder(Resolver& r, const Selection& f) { return fulfillmentOrderOrNull(r, r.args(f).value(QLatin1String("id")).toString(), f); }

// The lines to move, as {line id: quantity}; all remaining lines when none are given.
QList<QPair<QString, qint64>> linesToMove(const FulfillmentOrder& fo, const QJsonValue& given, QJsonArray& errors)
{
    QList<QPair<QString, qint64>> moving;
    // Absent and null are treated alike and mean a move of all that remains. A line with nothing
    // remaining is left out, so each quantity returned by this branch is at least 1.
    if (given.isNull() || given.isUndefined()) {
        for (const FulfillmentOrderLine& line : fo.lines) {
            if (line.remainingQuantity > 0)
                moving.append({line.id, line.remainingQuantity});
        }
        return moving;
    }
    // Each entry is checked and each bad one adds its own error, so a request with two bad entries
    // reports two. The good entries are still returned, and the caller must check errors before
    // acting on them.
    for (const QJsonValue& v : given.toArray()) {
        const QString id = v.toObject().value(QLatin1String("id")).toString();
        const qint64 quantity = v.toObject().value(QLatin1String("quantity")).toInteger();
        const auto line = std::find_if(fo.lines.begin(), fo.lines.end(), [&](const FulfillmentOrderLine& l) { return l.id == id; });
        if (line == fo.lines.end())
            errors.append(userError(QJsonArray{QStringLiteral("fulfillmentOrderLineItems")},
                QStringLiteral("The fulfillment order line item %1 does not belong to the fulfillment order.").arg(id)));
        else if (quantity < 1 || quantity > line->remainingQuantity)
            errors.append(userError(QJsonArray{QStringLiteral("fulfillmentOrderLineItems")},
                QStringLiteral("The quantity to move must be between 1 and the line item's remaining quantity.")));
        else
            moving.append({id, quantity});
    }
    return moving;
}

// A move of every remaining line moves the fulfilment order itself. A move of some
// lines moves the original fulfilment order with those lines and puts the rest into
// a new fulfilment order at the old location; the remaining order the payload offers
// is deprecated and answers null.
QJsonValue fulfillmentOrderMove(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    const QString locationId = a.value(QLatin1String("newLocationId")).toString();
    QJsonArray errors;
    // The iterator is used through all the checks and changes below, so nothing may be inserted
    // into fulfillmentOrders until its last use is over.
    const auto fo = d.fulfillmentOrders.find(id);
    const Data::Location* location = d.findLocation(locationId);
    // The order of the tests matters: the later ones dereference fo and location, so both must
    // first be known to exist. Only the first failure is reported.
    if (fo == d.fulfillmentOrders.end())
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Fulfillment order does not exist.")));
    else if (fo->status != QLatin1String("OPEN"))
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Cannot move a fulfillment order that is not open.")));
    else if (!location || !location->isActive)
        errors.append(userError(QJsonArray{QStringLiteral("newLocationId")}, QStringLiteral("Location not found.")));
    else if (fo->locationId == locationId)
        errors.append(userError(QJsonArray{QStringLiteral("newLocationId")},
            QStringLiteral("Cannot move the fulfillment order to its current origin location.")));
    QList<QPair<QString, qint64>> moving;
    if (errors.isEmpty()) {
        moving = linesToMove(*fo, a.value(QLatin1String("fulfillmentOrderLineItems")), errors);
        for (const auto& [lineId, quantity] : moving) {
            // The result is dereferenced without a test, because linesToMove returns only ids it
            // has found among the lines of this same fulfilment order.
            const auto line = std::find_if(fo->lines.begin(), fo->lines.end(), [&](const FulfillmentOrderLine& l) { return l.id == lineId; });
            const OrderLine* orderLine = findLine(d, *fo, line->lineItemId);
            const auto variant = d.variants.constFind(orderLine ? orderLine->variantId : QString());
            // No item means that the line's variant is not known. Such a line, like one whose item
            // is not tracked, can move to any active location, since there is no stock level to
            // ask for.
            const Data::Item* item = variant == d.variants.constEnd() ? nullptr : &d.items[variant->itemId];
            // The destination must have an active level for the item; the amount on hand is not
            // compared. The test for empty errors keeps this to one message, however many lines
            // lack stock there, and silent after an earlier error.
            if (errors.isEmpty() && item && item->tracked
                && !(item->levels.contains(locationId) && item->levels[locationId].active))
                errors.append(userError(QJsonArray{QStringLiteral("newLocationId")},
                    QStringLiteral("The destination location doesn't stock the requested inventory item.")));
        }
    }
    // All checks lie before this point and all changes to stock and fulfilment orders after it, so
    // a refused move leaves both as they were.
    if (errors.isEmpty()) {
        FulfillmentOrder rest;
        // The id is drawn before it is known whether anything is left behind. A move of everything
        // also takes one and then drops this record unused.
        rest.id = d.nextId(QStringLiteral("FulfillmentOrder"));
        rest.orderId = fo->orderId;
        rest.locationId = fo->locationId;
        QList<FulfillmentOrderLine> kept;
        // Splits each line by quantity. Of 5 remaining with 2 moved, the old line id stays with a
        // total and remainder of 2, and a new line with 3 of 3 goes to rest. A line that is not
        // moved goes to rest with all it has remaining, and a line with nothing remaining goes to
        // neither.
        for (const FulfillmentOrderLine& line : fo->lines) {
            const auto m = std::find_if(moving.begin(), moving.end(), [&](const auto& p) { return p.first == line.id; });
            const qint64 moved = m == moving.end() ? 0 : m->second;
            const OrderLine* orderLine = findLine(d, *fo, line.lineItemId);
            if (moved > 0) {
                kept.append({line.id, line.lineItemId, moved, moved});
                if (orderLine) {
                    // The committed stock is taken from the old location and added at the new one
                    // by the same quantity, so the sum stays level. This reads the old location
                    // from fo, which is why fo->locationId is changed only after the loop.
                    d.commitStock(orderLine->variantId, fo->locationId, -moved);
                    d.commitStock(orderLine->variantId, locationId, moved);
                }
            }
            if (line.remainingQuantity > moved)
                rest.lines.append({d.nextId(QStringLiteral("FulfillmentOrderLineItem")), line.lineItemId,
                    line.remainingQuantity - moved, line.remainingQuantity - moved});
        }
        // The moved fulfilment order keeps its id and now holds only the moved quantities. The
        // lines are replaced after the loop because the loop is still reading them.
        fo->lines = kept;
        fo->locationId = locationId;
        if (!rest.lines.isEmpty()) {
            // Inserting may invalidate fo, so this comes after its last use. The record is stored
            // before its id is added to the order, as the order's fulfillmentOrders field looks up
            // the listed ids without a test.
            d.fulfillmentOrders.insert(rest.id, rest);
            Order& o = d.orders[rest.orderId];
            // The new fulfilment order is placed right behind the one it was split from: moving
            // part of A in the list A, B gives A, rest, B. Readers of the order's list see this
            // sequence.
            o.fulfillmentOrderIds.insert(o.fulfillmentOrderIds.indexOf(id) + 1, rest.id);
        }
    }
    // The move keeps the id, so after a success the moved and the original field both answer with
    // the same fulfilment order. After an error no id is passed on, although the fulfilment order
    // may well exist.
    const QString movedId = errors.isEmpty() ? id : QString();
    return r.payload(f, errors,
        {
            {QStringLiteral("movedFulfillmentOrder"), [&](const Selection& s) { return fulfillmentOrderOrNull(r, movedId, s); }},
            {QStringLiteral("originalFulfillmentOrder"), [&](const Selection& s) { return fulfillmentOrderOrNull(r, movedId, s); }},
            {QStringLiteral("remainingFulfillmentOrder"), [&](const Selection&) { return QJsonValue(QJsonValue::Null); }},
        });
}

// Fulfils the given fulfilment orders, whole or the lines given, all at one location:
// their stock leaves on hand there.
QJsonValue fulfillmentCreateV2(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject in = r.args(f).value(QLatin1String("fulfillment")).toObject();
    const QJsonArray byOrder = in.value(QLatin1String("lineItemsByFulfillmentOrder")).toArray();
    QJsonArray errors;
    QString locationId;
    // Besides reporting the error, this ensures that the changing pass below runs over at least
    // one entry, and so has an order to attach the fulfilment to.
    if (byOrder.isEmpty())
        errors.append(userError(QJsonArray{QStringLiteral("fulfillment")}, QStringLiteral("Line items by fulfillment order can't be blank.")));
    // A first pass that only checks. Changing stock in the same loop would leave the earlier
    // entries shipped when a later one is refused. Each bad entry adds its own error.
    for (const QJsonValue& v : byOrder) {
        const auto fo = d.fulfillmentOrders.constFind(v.toObject().value(QLatin1String("fulfillmentOrderId")).toString());
        if (fo == d.fulfillmentOrders.constEnd())
            errors.append(userError(QJsonArray{QStringLiteral("fulfillment")}, QStringLiteral("Fulfillment order does not exist.")));
        else if (fo->status != QLatin1String("OPEN") && fo->status != QLatin1String("IN_PROGRESS"))
            errors.append(userError(QJsonArray{QStringLiteral("fulfillment")},
                QStringLiteral("Fulfillment order %1 is not in a fulfillable state.").arg(fo->id)));
        else if (!locationId.isEmpty() && fo->locationId != locationId)
            errors.append(userError(QJsonArray{QStringLiteral("fulfillment")},
                QStringLiteral("All fulfillment orders must be assigned to the same location.")));
        else
            locationId = fo->locationId;
    }
    Fulfillment fulfillment;
    if (errors.isEmpty()) {
        // The id is drawn only once all entries have passed, so a refused request uses none. A
        // missing notifyCustomer counts as false.
        fulfillment.id = d.nextId(QStringLiteral("Fulfillment"));
        fulfillment.locationId = locationId;
        fulfillment.notifyCustomer = in.value(QLatin1String("notifyCustomer")).toBool(false);
        QString orderId;
        for (const QJsonValue& v : byOrder) {
            // The unchecked access relies on the first pass, which found each of these ids. The
            // reference is to the stored record, so the changes to its lines and status take
            // effect directly.
            FulfillmentOrder& fo = d.fulfillmentOrders[v.toObject().value(QLatin1String("fulfillmentOrderId")).toString()];
            const QJsonArray given = v.toObject().value(QLatin1String("fulfillmentOrderLineItems")).toArray();
            for (FulfillmentOrderLine& line : fo.lines) {
                // Without given lines the whole remainder is fulfilled. A missing, null or empty
                // list all become an empty array, so all three mean the whole fulfilment order.
                qint64 quantity = line.remainingQuantity;
                if (!given.isEmpty()) {
                    // Once lines are given, those not named ship nothing. A named line ships at
                    // most what remains: asking for 5 with 3 remaining ships 3 and is no error,
                    // whereas a move refuses such a quantity.
                    quantity = 0;
                    for (const QJsonValue& g : given) {
                        if (g.toObject().value(QLatin1String("id")).toString() == line.id)
                            quantity = std::min(line.remainingQuantity, g.toObject().value(QLatin1String("quantity")).toInteger());
                    }
                }
                // The remainder and the stock must go down by the same quantity. If the order line
                // cannot be found, only the remainder changes, since without it there is no
                // variant to take stock from.
                line.remainingQuantity -= quantity;
                if (const OrderLine* orderLine = findLine(d, fo, line.lineItemId))
                    d.shipStock(orderLine->variantId, fo.locationId, quantity);
            }
            // Closes the fulfilment order only when no line has anything remaining. After a
            // partial fulfilment the status stays as it was, so the rest can be fulfilled by a
            // later call.
            if (std::all_of(fo.lines.begin(), fo.lines.end(), [](const FulfillmentOrderLine& l) { return l.remainingQuantity == 0; }))
                fo.status = QStringLiteral("CLOSED");
            fulfillment.fulfillmentOrderIds.append(fo.id);
            orderId = fo.orderId;
        }
        d.orders[orderId].fulfillments.append(fulfillment);
    }
    // The payload is resolved from the local record, a copy of which the order now holds. After
    // errors that record was never filled in, so the field answers null in its place.
    return r.payload(f, errors,
        {{QStringLiteral("fulfillment"), [&](const Selection& s) {
              return errors.isEmpty() ? r.object(fulfillmentType(), fulfillment, s.selections) : QJsonValue(QJsonValue::Null);
          }}});
}

} // namespace

// Also used by the draft order type in another file, hence the external linkage. The subtotal and
// the total answer the same stored price, and total discounts and tax are fixed at 0.00, so tests
// cannot expect these figures to follow from the lines.
const ObjectType<Order>& orderType()
{
    static const ObjectType<Order> type{QStringLiteral("Order"),
        {
            {QStringLiteral("id"), member(&Order::id)},
            {QStringLiteral("name"), member(&Order::name)},
            {QStringLiteral("email"), textOrNull(&Order::email)},
            {QStringLiteral("displayFinancialStatus"), member(&Order::financialStatus)},
            {QStringLiteral("displayFulfillmentStatus"),
                [](Resolver& r, const Order& o, const Selection&) -> QJsonValue { return r.data().fulfillmentStatus(o); }},
            {QStringLiteral("tags"), [](Resolver&, const Order& o, const Selection&) -> QJsonValue { return QJsonArray::fromStringList(o.tags); }},
            {QStringLiteral("totalPriceSet"),
                [](Resolver& r, const Order& o, const Selection& s) { return r.object(moneyBagType(), o.totalPrice, s.selections); }},
            {QStringLiteral("subtotalPriceSet"),
                [](Resolver& r, const Order& o, const Selection& s) { return r.object(moneyBagType(), o.totalPrice, s.selections); }},
            {QStringLiteral("totalDiscountsSet"),
                [](Resolver& r, const Order&, const Selection& s) { return r.object(moneyBagType(), QStringLiteral("0.00"), s.selections); }},
            {QStringLiteral("totalTaxSet"),
                [](Resolver& r, const Order&, const Selection& s) { return r.object(moneyBagType(), QStringLiteral("0.00"), s.selections); }},
            {QStringLiteral("totalRefundedSet"),
                [](Resolver& r, const Order& o, const Selection& s) { return r.object(moneyBagType(), o.totalRefunded, s.selections); }},
            {QStringLiteral("createdAt"), member(&Order::createdAt)},
            {QStringLiteral("note"), textOrNull(&Order::note)},
            {QStringLiteral("closed"), member(&Order::closed)},
            {QStringLiteral("paymentGatewayNames"),
                [](Resolver&, const Order& o, const Selection&) -> QJsonValue { return QJsonArray::fromStringList(o.gateways); }},
            {QStringLiteral("transactions"),
                [](Resolver& r, const Order& o, const Selection& s) -> QJsonValue {
                    // This is a plain array and not a connection, so first is read by hand.
                    // Without a number all transactions are answered; with 2 of 5 the first two
                    // are, and a number beyond the end gives all of them, as mid stops at the last
                    // one.
                    const QJsonValue first = r.args(s).value(QLatin1String("first"));
                    QJsonArray out;
                    for (const QJsonObject& t : first.isDouble() ? o.transactions.mid(0, first.toInteger()) : o.transactions)
                        out.append(projectJson(t, s.selections));
                    return out;
                }},
            {QStringLiteral("channelInformation"),
                [](Resolver&, const Order& o, const Selection& s) { return projectJson(o.channelInformation.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o.channelInformation), s.selections); }},
            {QStringLiteral("shippingAddress"),
                [](Resolver&, const Order& o, const Selection& s) { return projectJson(o.shippingAddress.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o.shippingAddress), s.selections); }},
            {QStringLiteral("billingAddress"),
                [](Resolver&, const Order& o, const Selection& s) { return projectJson(o.billingAddress.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o.billingAddress), s.selections); }},
            {QStringLiteral("shippingLines"),
                [](Resolver& r, const Order& o, const Selection& s) {
                    // Shipping lines are stored as JSON objects, so each node is projected
                    // directly, without an object type. The addresses and channel information
                    // above are as well, but an empty object is first turned into null there.
                    return r.connection(s, o.shippingLines.size(),
                        [&](qsizetype i, const gql::SelectionSet& set) { return projectJson(o.shippingLines[i], set); });
                }},
            {QStringLiteral("statusPageUrl"),
                [](Resolver& r, const Order& o, const Selection&) -> QJsonValue {
                    // Only the part of the id after its last slash goes into the URL, so an id
                    // ending in /1001 gives 1001. An id without a slash would be used whole.
                    return QStringLiteral("https://%1/orders/%2/authenticate").arg(r.data().shop.domain, o.id.section(u'/', -1));
                }},
            {QStringLiteral("lineItems"),
                [](Resolver& r, const Order& o, const Selection& s) {
                    return r.connection(s, o.lines.size(), [&](qsizetype i, const gql::SelectionSet& set) { return r.object(lineItemType(), o.lines[i], set); });
                }},
            {QStringLiteral("fulfillmentOrders"),
                [](Resolver& r, const Order& o, const Selection& s) {
                    return r.connection(s, o.fulfillmentOrderIds.size(), [&](qsizetype i, const gql::SelectionSet& set) {
                        // The ids are looked up without a test, so each id in the order's list
                        // must have a stored fulfilment order. Code that removes one has to take
                        // it out of the list as well.
                        return r.object(fulfillmentOrderType(), r.data().fulfillmentOrders[o.fulfillmentOrderIds[i]], set);
                    });
                }},
            {QStringLiteral("fulfillments"),
                [](Resolver& r, const Order& o, const Selection& s) -> QJsonValue {
                    // Fulfilments live inside the order itself and need no lookup by id. They are
                    // answered as a plain array in the order in which they were appended.
                    QJsonArray out;
                    for (const Fulfillment& fulfillment : o.fulfillments)
                        out.append(r.object(fulfillmentType(), fulfillment, s.selections));
                    return out;
                }},
        }};
    return type;
}

// The functions named here are internal to this file and are reached by field name through this
// table and the next. An entry in the wrong table would offer a changing operation as a query, or
// the reverse.
RootFields fulfilmentQueries()
{
    return {
        {QStringLiteral("order"), rootField(order)},
        {QStringLiteral("fulfillmentOrder"), rootField(fulfillmentOrder)},
    };
}

RootFields fulfilmentMutations()
{
    return {
        {QStringLiteral("fulfillmentOrderMove"), rootField(fulfillmentOrderMove)},
        {QStringLiteral("fulfillmentCreateV2"), rootField(fulfillmentCreateV2)},
    };
}

} // namespace ravelin::fakes::shopify_schema
