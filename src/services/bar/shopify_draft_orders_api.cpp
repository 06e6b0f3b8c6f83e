// Draft orders (bar tabs and till sales), their completion, and the fulfilment of the
// order from the locations its lines' stock was taken from.
//
// None of these mutations takes an idempotency key: the store documents the directive
// for none of draftOrderCreate, draftOrderUpdate, draftOrderDelete, draftOrderComplete,
// fulfillmentOrderMove or fulfillmentCreateV2 in this API version, and refuses it
// where it is not documented. fulfillmentCreateV2 and the line input's
// originalUnitPrice are deprecated but still accepted.
#include "services/bar/shopify_draft_orders_api.h"

#include "services/bar/unfulfilled_order_exception.h"
#include "services/online_store/page_cursors.h"
#include "services/online_store/shopify_fulfilment.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "utils/json_builders.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace ravelin {

namespace {

// The create, update and rename mutations share this selection, so each gives DraftOrder::fromJson
// the same fields. It asks for pageInfo with the first 100 lines because withAllTabLines decides
// from hasNextPage whether further pages must be read; without it a longer tab would pass for
// complete.
#define RAVELIN_DRAFT_ORDER_FIELDS                                                                     \
    "id name tags status customAttributes { key value }"                                               \
    " lineItems(first: 100) { pageInfo { hasNextPage endCursor } nodes { id title quantity"             \
    " originalUnitPriceSet { shopMoney { amount currencyCode } } variant { id } } }"                   \
    " totalPriceSet { shopMoney { amount currencyCode } }"

const char* const kCreateBarTab = "mutation CreateBarTab($input: DraftOrderInput!) {"
                                  " draftOrderCreate(input: $input) { draftOrder { " RAVELIN_DRAFT_ORDER_FIELDS " }"
                                  " userErrors { field message } } }";
const char* const kUpdateBarTab = "mutation UpdateBarTab($id: ID!, $input: DraftOrderInput!) {"
                                  " draftOrderUpdate(id: $id, input: $input) { draftOrder { " RAVELIN_DRAFT_ORDER_FIELDS " }"
                                  " userErrors { field message } } }";
const char* const kRenameBarTab = "mutation RenameBarTab($id: ID!, $input: DraftOrderInput!) {"
                                  " draftOrderUpdate(id: $id, input: $input) { draftOrder { " RAVELIN_DRAFT_ORDER_FIELDS " }"
                                  " userErrors { field message } } }";
#undef RAVELIN_DRAFT_ORDER_FIELDS
// Read by renameBarTab just before it writes, to learn which attributes the draft holds beside its
// name.
const char* const kTabAttributes = "query TabAttributes($id: ID!) { draftOrder(id: $id) { customAttributes { key value } } }";
// The list of tabs and the read of a tab's further lines select the same line fields, because
// withAllTabLines appends the nodes of one to the nodes of the other and fromJson then reads them
// as a single list.
#define RAVELIN_DRAFT_ORDER_LINE_FIELDS                                                                \
    "id title quantity originalUnitPriceSet { shopMoney { amount currencyCode } } variant { id }"
// The store refuses a query above 1,000 points, and 50 tabs of 100 lines ask for over
// 20,000: the open tabs come 10 a page with their first 20 lines, and a tab with more
// has the rest read on its own, 200 lines (803 points) a page, however many there are;
// a tab's lines are replaced whole, so a line left unread would be deleted.
const char* const kGetBarTabs = "query GetBarTabs($first: Int!, $after: String, $lines: Int!) {"
                                " draftOrders(first: $first, after: $after, query: \"tag:bar-tab status:open\") {"
                                " pageInfo { hasNextPage endCursor }"
                                " nodes { id name tags status customAttributes { key value }"
                                " lineItems(first: $lines) { pageInfo { hasNextPage endCursor } nodes { " RAVELIN_DRAFT_ORDER_LINE_FIELDS " } }"
                                " totalPriceSet { shopMoney { amount currencyCode } } } } }";
// Carries on from whatever cursor the first read ended at, so it serves a listed tab (20 lines in
// the first answer) as well as a created, updated or renamed one (100 lines).
const char* const kGetBarTabLines = "query GetBarTabLines($id: ID!, $first: Int!, $after: String) { draftOrder(id: $id) {"
                                    " lineItems(first: $first, after: $after) { pageInfo { hasNextPage endCursor }"
                                    " nodes { " RAVELIN_DRAFT_ORDER_LINE_FIELDS " } } } }";
#undef RAVELIN_DRAFT_ORDER_LINE_FIELDS
// getOpenBarTabs stops at this many tabs even when the store has more open; at 10 a page that is
// at most five pages, besides the extra line reads.
constexpr qsizetype kMostOpenTabs = 50;
constexpr qsizetype kTabsPerPage = 10;
constexpr qsizetype kMoreLinesPerPage = 200;
// Sent as $lines with each page of tabs. A tab of 20 lines or fewer costs no read of its own;
// raising this raises the cost of every page by ten tabs' worth of lines.
constexpr qsizetype kLinesPerListedTab = 20;
const char* const kDeleteBarTab = "mutation DeleteBarTab($input: DraftOrderDeleteInput!) {"
                                  " draftOrderDelete(input: $input) { deletedId userErrors { field message } } }";
// Selects just the draft's id, since finaliseBarTab completes the draft straight afterwards and
// takes the order from that answer.
const char* const kApplyPosDiscount = "mutation ApplyPosDiscount($id: ID!, $input: DraftOrderInput!) {"
                                      " draftOrderUpdate(id: $id, input: $input) { draftOrder { id } userErrors { field message } } }";
// The store refuses a query above 1,000 points: 8 fulfilment orders of 50 lines each
// stay within it (10 of 50, with each line's order line, would ask for over 1,500).
#define RAVELIN_FULFILLMENT_ORDERS                                                                     \
    "fulfillmentOrders(first: 8) { nodes { id status assignedLocation { location { id } }"             \
    " lineItems(first: 50) { nodes { id remainingQuantity variant { id } } } } }"
// The completion selects what the fulfilment and the receipt need next, so neither
// asks the store again for it.
#define RAVELIN_COMPLETED_ORDER_FIELDS "id name statusPageUrl " RAVELIN_FULFILLMENT_ORDERS
const char* const kFinaliseBarTab = "mutation FinaliseBarTab($id: ID!) { draftOrderComplete(id: $id) {"
                                    " draftOrder { order { " RAVELIN_COMPLETED_ORDER_FIELDS " } } userErrors { field message } } }";
const char* const kCompleteDraftOrder = "mutation CompleteDraftOrder($id: ID!) {"
                                        " draftOrderComplete(id: $id) {"
                                        " draftOrder { order { " RAVELIN_COMPLETED_ORDER_FIELDS " } } userErrors { field message } } }";
// The mark goes onto the draft in the same request as the completion, and before it:
// the store runs a request's mutations in turn, so the order carries the mark exactly
// when this request completed it, and a request that never reached the store left none.
const char* const kCompleteMarkedDraftOrder = "mutation CompleteDraftOrder($id: ID!, $mark: [String!]!) {"
                                              " tagsAdd(id: $id, tags: $mark) { userErrors { field message } }"
                                              " draftOrderComplete(id: $id) {"
                                              " draftOrder { order { " RAVELIN_COMPLETED_ORDER_FIELDS " } } userErrors { field message } } }";
#undef RAVELIN_COMPLETED_ORDER_FIELDS
// Used by moveLinesToTargets for each round after a split. It selects the same fields as the
// completion's answer, so a round works alike on either source.
const char* const kGetFOsWithItems = "query GetFOsWithItems($id: ID!) { order(id: $id) { " RAVELIN_FULFILLMENT_ORDERS " } }";
const char* const kGetFulfillmentOrders = "query GetFulfillmentOrders($id: ID!) { order(id: $id) { " RAVELIN_FULFILLMENT_ORDERS " } }";
#undef RAVELIN_FULFILLMENT_ORDERS
// Names no lines, so the fulfilment order moves with all it holds; kMoveFOItems is the partial
// form.
const char* const kMoveFulfillmentOrder = "mutation MoveFulfillmentOrder($id: ID!, $newLocationId: ID!) {"
                                          " fulfillmentOrderMove(id: $id, newLocationId: $newLocationId) {"
                                          " movedFulfillmentOrder { id } userErrors { field message } } }";
// $items takes the {id, quantity} objects that groupsByTarget collects for one location.
const char* const kMoveFOItems = "mutation MoveFOItems($id: ID!, $newLocationId: ID!, $items: [FulfillmentOrderLineItemInput!]) {"
                                 " fulfillmentOrderMove(id: $id, newLocationId: $newLocationId, fulfillmentOrderLineItems: $items) {"
                                 " movedFulfillmentOrder { id } userErrors { field message } } }";

// Partial moves split one fulfilment order at a time and the orders are read again
// after each; an order of many locations needs a handful. More means the store is not
// moving the lines it is asked to.
constexpr int kMostLineMoves = 50;

// Gives an empty string when the value is not an object, the key is absent or its value is null or
// not text. Callers therefore test for empty instead of checking each level of the answer.
QString textOf(const QJsonValue& object, const char* key) { return object.toObject().value(QLatin1String(key)).toString(); }

// A variant line priced here (above 0) carries its unit price as an override, so the
// order charges what the till showed even when the store's price has moved since; one
// at 0, not yet priced, takes the store's price.
QJsonObject lineItemInput(const DraftOrderLineItem& line, bool noShipping)
{
    // A line with a variant is sent by its id and takes its title from the store; a custom line
    // has no variant, so its title and price must go with it.
    if (line.variantId) {
        QJsonObject input = jsonObject("variantId", *line.variantId, "quantity", line.quantity);
        if (line.price > 0) {
            input.insert(QStringLiteral("priceOverride"),
                jsonObject("amount", ShopifyClient::decimalText(line.price, 2), "currencyCode", line.currencyCode));
        }
        // Set for finaliseBarTab alone, which closes a tab across the bar, and for variant lines
        // alone: a custom line is sent the same way with or without it.
        if (noShipping)
            input.insert(QStringLiteral("requiresShipping"), false);
        return input;
    }
    // Unlike a variant line, a custom line sends its price even at 0, because the store has no
    // price of its own to fall back on.
    return jsonObject("title", line.title, "quantity", line.quantity, "originalUnitPrice", ShopifyClient::decimalText(line.price, 2));
}

// An empty list gives an empty array, which is not the same as leaving the field out:
// updateBarTabItems sends it and so clears the tab, while createBarTab and finaliseBarTab skip the
// field when they have no lines.
QJsonArray lineItemInputs(const QList<DraftOrderLineItem>& lines, bool noShipping = false)
{
    QJsonArray inputs;
    for (const DraftOrderLineItem& line : lines)
        inputs.append(lineItemInput(line, noShipping));
    return inputs;
}

QJsonObject attribute(const QString& key, const QString& value) { return jsonObject("key", key, "value", value); }

// An unset text and an empty one count alike as absent, so no empty attribute, tag, email or
// location is passed on.
bool presentText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Gives the variants to be kept out of moving and fulfilling. A gift card is known by its title
// alone, in any case: "Gift Card 20" counts, "Giftcard" does not. A custom line so titled is not
// listed, having no variant id to match a fulfilment order line by. A variant sold on two lines
// appears twice, which does not matter to the contains() checks made on the list.
QStringList giftCardVariantIds(const QList<DraftOrderLineItem>& lines)
{
    QStringList ids;
    for (const DraftOrderLineItem& line : lines) {
        if (line.variantId && line.title.toLower().contains(QLatin1String("gift card")))
            ids.append(*line.variantId);
    }
    return ids;
}

// Turns the answer of a completion into the order that fulfilment and the receipt work from.
// `prefix` opens the error text, so the message says which ending of the draft failed.
CompletedOrder completedOrderOf(const QJsonObject& payload, const QString& prefix)
{
    const QJsonObject order = payload.value(QLatin1String("draftOrder")).toObject().value(QLatin1String("order")).toObject();
    CompletedOrder completed{textOf(order, "id"), textOf(order, "name")};
    // Without an id nothing later can be fulfilled or named, so an answer lacking the order is an
    // error here and not an empty order passed on.
    if (completed.id.isEmpty())
        throw ShopifyException(prefix + QStringLiteral(": the online store gave no order"));
    if (const QString url = textOf(order, "statusPageUrl"); !url.isEmpty())
        completed.statusPageUrl = url;
    // Left unset when the answer has no such array, which makes the fulfilment steps read the
    // fulfilment orders themselves. An array that is there but empty is kept and counts as known,
    // so those steps do not ask again at first.
    const QJsonValue nodes = order.value(QLatin1String("fulfillmentOrders")).toObject().value(QLatin1String("nodes"));
    if (nodes.isArray())
        completed.fulfillmentOrders = nodes.toArray();
    return completed;
}

// A move to where the fulfilment order already is comes back as one of these; it is
// not a failure.
bool alreadyThere(const QString& message)
{
    // The refusal is recognised by part of its wording, in lower case, so capitals and the text
    // around the phrase make no difference.
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("current origin")) || lower.contains(QLatin1String("cannot change location"));
}

// The one place both kinds of move go through. The document and variables are taken by value
// because the coroutine outlives the caller's expression; the client is a reference and must live
// until the move is done.
QCoro::Task<QJsonObject> sendMove(ShopifyClient& client, QString document, QJsonObject variables, QString prefix)
{
    const QJsonObject data = co_await client.graphql(std::move(document), std::move(variables));
    const QJsonObject payload = data.value(QLatin1String("fulfillmentOrderMove")).toObject();
    QStringList messages;
    // Errors are sifted one by one: if the store answers "current origin" together with another
    // message, the first is dropped and the other still fails the move.
    for (const QJsonValue& error : payload.value(QLatin1String("userErrors")).toArray()) {
        const QString message = textOf(error, "message");
        if (!alreadyThere(message))
            messages.append(message);
    }
    if (!messages.isEmpty())
        throw ShopifyException(prefix + messages.join(QStringLiteral("; ")));
    co_return payload;
}

// The answer's new id is not used: callers read the fulfilment orders again once their moves are
// done, and take the ids from there.
QCoro::Task<> moveWhole(ShopifyClient& client, QString fulfillmentOrderId, QString locationId)
{
    co_await sendMove(client, QString::fromLatin1(kMoveFulfillmentOrder),
        jsonObject("id", fulfillmentOrderId, "newLocationId", locationId),
        QStringLiteral("Failed to move fulfillment order: "));
}

// `items` should hold part of the fulfilment order's lines; when all of them have the same target,
// moveLinesToTargets uses moveWhole instead.
QCoro::Task<> moveItems(ShopifyClient& client, QString fulfillmentOrderId, QString locationId, QJsonArray items)
{
    co_await sendMove(client, QString::fromLatin1(kMoveFOItems),
        jsonObject("id", fulfillmentOrderId, "newLocationId", locationId, "items", items),
        QStringLiteral("Failed to move FO items: "));
}

// Any level missing from the answer gives an empty array, which callers treat as an order with
// nothing to move or fulfil.
QJsonArray fulfillmentOrderNodes(const QJsonObject& data)
{
    return data.value(QLatin1String("order")).toObject().value(QLatin1String("fulfillmentOrders")).toObject().value(QLatin1String("nodes")).toArray();
}

QJsonArray lineNodes(const QJsonObject& fulfillmentOrder)
{
    return fulfillmentOrder.value(QLatin1String("lineItems")).toObject().value(QLatin1String("nodes")).toArray();
}

// Empty for a custom line, which has no variant. groupsByTarget relies on this: the empty key is
// not found in the source map, so the line gets the default location.
QString variantOf(const QJsonObject& line) { return textOf(line.value(QLatin1String("variant")), "id"); }

// Tells whether a fulfilment order is worth fulfilling. One line that qualifies is enough, since
// fulfilment is asked for by fulfilment order id and not by line.
bool hasFulfillableLine(const QJsonObject& fulfillmentOrder, const QStringList& excludedVariantIds)
{
    const QJsonArray lines = lineNodes(fulfillmentOrder);
    // With nothing excluded, or no lines in the answer to judge by, the fulfilment order is taken
    // and its open status alone decides.
    if (excludedVariantIds.isEmpty() || lines.isEmpty())
        return true;
    // For example, with gift card G excluded, lines G (1 remaining) and a beer (0 remaining) give
    // false; the same beer with 2 remaining gives true. A missing remainingQuantity counts as 0,
    // and a custom line cannot be excluded.
    return std::any_of(lines.begin(), lines.end(), [&](const QJsonValue& value) {
        const QJsonObject line = value.toObject();
        const QString variant = variantOf(line);
        return line.value(QLatin1String("remainingQuantity")).toInteger(0) >= 1
            && (variant.isEmpty() || !excludedVariantIds.contains(variant));
    });
}

// Empty when no location is assigned, which differs from every non-empty target, so such a
// fulfilment order is moved.
QString assignedLocationOf(const QJsonObject& fulfillmentOrder)
{
    return textOf(fulfillmentOrder.value(QLatin1String("assignedLocation")).toObject().value(QLatin1String("location")), "id");
}

// The order's fulfilment orders: those the completion gave, else read from the store.
QCoro::Task<QJsonArray> fulfillmentOrdersOf(ShopifyClient& client, QString orderId, std::optional<QJsonArray> known)
{
    // Saves a query right after a completion, which already gave the fulfilment orders. Pass them
    // only while no move has been made since, as a move can change ids and locations.
    if (known)
        co_return std::move(*known);
    co_return fulfillmentOrderNodes(co_await client.graphql(QString::fromLatin1(kGetFulfillmentOrders), jsonObject("id", orderId)));
}

// Keeps the store's order. Both the first pass and the read after a move use this same test, so a
// move does not change which lines count.
QList<QJsonObject> openFulfillable(const QJsonArray& nodes, const QStringList& excludedVariantIds)
{
    QList<QJsonObject> open;
    for (const QJsonValue& value : nodes) {
        QJsonObject node = value.toObject();
        if (isOpenFulfillmentOrder(node) && hasFulfillableLine(node, excludedVariantIds))
            open.append(std::move(node));
    }
    return open;
}

QStringList idsOf(const QList<QJsonObject>& fulfillmentOrders)
{
    QStringList ids;
    for (const QJsonObject& node : fulfillmentOrders)
        ids.append(node.value(QLatin1String("id")).toString());
    return ids;
}

// Passes no known orders on purpose, so the ids come from the store as it stands after the moves.
QCoro::Task<QStringList> openFulfillmentOrderIds(ShopifyClient& client, QString orderId, QStringList excludedVariantIds)
{
    co_return idsOf(openFulfillable(co_await fulfillmentOrdersOf(client, orderId, std::nullopt), excludedVariantIds));
}

// Fulfils every open fulfilment order that holds a line not excluded, after moving
// each whole to the location where it is assigned elsewhere; with no location (or an
// empty one) they are fulfilled where they are. After a move the orders are read again:
// the store may answer a moved order under a new id.
QCoro::Task<> fulfillAtLocation(ShopifyClient& client, CompletedOrder order, QString locationId, QStringList excludedVariantIds = {})
{
    // The fulfilment orders are moved out of `order` here, so from now on just its id may be used.
    const QList<QJsonObject> open =
        openFulfillable(co_await fulfillmentOrdersOf(client, order.id, std::move(order.fulfillmentOrders)), excludedVariantIds);
    // Nothing left to fulfil is a success: the order holds only gift cards, say, or an earlier
    // call has already fulfilled it.
    if (open.isEmpty())
        co_return;
    bool moved = false;
    if (!locationId.isEmpty()) {
        for (const QJsonObject& node : open) {
            // Skipping those already in place spares a call each, and when all are in place also
            // the second read below.
            if (assignedLocationOf(node) == locationId)
                continue;
            co_await moveWhole(client, node.value(QLatin1String("id")).toString(), locationId);
            moved = true;
        }
    }
    // Without a move the ids from the first read still hold.
    QStringList ids = idsOf(open);
    if (moved)
        ids = co_await openFulfillmentOrderIds(client, order.id, excludedVariantIds);
    if (ids.isEmpty())
        co_return;
    // The last argument is whether to notify the customer; goods handed over at the till or bar
    // need no shipping message.
    co_await fulfillFulfillmentOrders(client, ids, false);
}

// The lines of one fulfilment order bound for one location.
struct LineGroup {
    // groupsByTarget makes one group per target, so this location is unique within a fulfilment
    // order.
    QString locationId; // empty: the lines stay where they are
    QJsonArray items; // {"id", "quantity"} per fulfilment order line
};

// Sorts one fulfilment order's lines by where their stock came from, groups standing in the order
// their first line appears. With the map {A: L1, B: L2} and default L1, lines A, B and a custom
// line give two groups: L1 with A and the custom line, then L2 with B.
QList<LineGroup> groupsByTarget(const QJsonObject& fulfillmentOrder, const QHash<QString, QString>& sourceMap,
    const QString& defaultLocationId, const QStringList& giftCardVariantIds)
{
    QList<LineGroup> groups;
    for (const QJsonValue& value : lineNodes(fulfillmentOrder)) {
        const QJsonObject line = value.toObject();
        const qint64 remaining = line.value(QLatin1String("remainingQuantity")).toInteger(0);
        const QString variant = variantOf(line);
        // Lines with nothing remaining cannot be moved, and gift cards are not fulfilled here, so
        // neither may create a group. They also do not count towards groups.size(), by which the
        // caller chooses between a whole and a partial move.
        if (remaining < 1 || (!variant.isEmpty() && giftCardVariantIds.contains(variant)))
            continue;
        // Variants missing from the map, and custom lines, fall to the default location.
        const QString target = sourceMap.value(variant, defaultLocationId);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LineGroup& g) { return g.locationId == target; });
        // insert() returns an iterator to the new group; the old one may no longer be used once
        // the list has grown.
        if (group == groups.end())
            group = groups.insert(groups.end(), LineGroup{target, {}});
        // The full remaining quantity goes along, so a line is never divided between two
        // locations.
        group->items.append(jsonObject("id", line.value(QLatin1String("id")).toString(), "quantity", remaining));
    }
    return groups;
}

// Moves the open fulfilment orders' lines to their targets. A fulfilment order bound
// for one location moves whole; one bound for several gives up the lines of one
// location at a time. The store moves the original fulfilment order with the lines
// it is given and puts the rest into a new one at the old location (the remaining
// order it answers is deprecated), so the orders are read again after each split.
// The first round works on the fulfilment orders the completion gave, when it gave them.
QCoro::Task<> moveLinesToTargets(ShopifyClient& client, QString orderId, std::optional<QJsonArray> known,
    QHash<QString, QString> sourceMap, QString defaultLocationId, QStringList giftCardVariantIds)
{
    // Each round starts from fresh fulfilment orders and ends at the first split. Take one at L1
    // with lines A for L1, B for L2 and C for L3. Round one moves B to L2 and leaves A and C in a
    // new one at L1; round two moves C to L3; round three finds every line in place and returns.
    for (int lineMoves = 0;;) {
        QJsonArray nodes;
        // The exchange empties `known`, so the completion's answer serves the first round and
        // later rounds read the store.
        if (known)
            nodes = *std::exchange(known, std::nullopt);
        else
            nodes = fulfillmentOrderNodes(co_await client.graphql(QString::fromLatin1(kGetFOsWithItems), jsonObject("id", orderId)));
        bool split = false;
        for (const QJsonValue& value : nodes) {
            const QJsonObject node = value.toObject();
            if (!isOpenFulfillmentOrder(node))
                continue;
            const QString id = node.value(QLatin1String("id")).toString();
            const QString at = assignedLocationOf(node);
            const QList<LineGroup> groups = groupsByTarget(node, sourceMap, defaultLocationId, giftCardVariantIds);
            // The first group that has to go elsewhere. Lines without a target, and lines already
            // at theirs, stay put; when there is no such group this fulfilment order is finished.
            const auto leaving = std::find_if(groups.begin(), groups.end(),
                [&](const LineGroup& g) { return !g.locationId.isEmpty() && g.locationId != at; });
            if (leaving == groups.end())
                continue;
            // A whole move leaves the other fulfilment orders in `nodes` as they were, so the
            // round goes on without a new read and without counting towards the limit.
            if (groups.size() == 1) {
                co_await moveWhole(client, id, leaving->locationId);
                continue;
            }
            // Counted over all rounds, not per fulfilment order: 50 partial moves are made and the
            // 51st throws. Without the limit, a store that accepts moves but leaves the lines
            // where they are would keep this loop running for ever.
            if (++lineMoves > kMostLineMoves)
                throw ShopifyException(QStringLiteral("Failed to move FO items: the online store kept the lines of %1 where they were").arg(id));
            // After a split the ids and lines in `nodes` are out of date, so the rest of this
            // round is dropped and the next one reads again.
            co_await moveItems(client, id, leaving->locationId, leaving->items);
            split = true;
            break;
        }
        if (!split)
            co_return;
    }
}

// Chooses between the cheap way, whole fulfilment orders to one location, and splitting by line
// when the sale's stock came from several.
QCoro::Task<> fulfillBySourceLocation(ShopifyClient& client, CompletedOrder order, QString defaultLocationId,
    QStringList giftCardVariantIds, QList<DraftOrderLineItem> lines)
{
    // Keyed by variant because that is what a fulfilment order line can be matched by. A variant
    // on two sale lines therefore has one entry, the later line's location.
    QHash<QString, QString> sourceMap;
    QSet<QString> locations;
    for (const DraftOrderLineItem& line : lines) {
        // Custom lines have no variant to be looked up by, and gift cards are not to be fulfilled,
        // so neither adds a location that would force a split.
        if (!line.variantId || giftCardVariantIds.contains(*line.variantId))
            continue;
        sourceMap.insert(*line.variantId, presentText(line.locationId) ? *line.locationId : defaultLocationId);
    }
    // as_const keeps the range loop from detaching the hash, which would copy it.
    for (const QString& location : std::as_const(sourceMap))
        locations.insert(location);
    // With one location nothing needs splitting. The set is empty when the sale has only custom
    // lines or gift cards, and the default location is used then.
    if (locations.size() <= 1) {
        co_await fulfillAtLocation(
            client, std::move(order), locations.isEmpty() ? defaultLocationId : *locations.cbegin(), giftCardVariantIds);
        co_return;
    }
    // The moves must all be finished before the ids are read: each split gives a new fulfilment
    // order, which would be missing from ids read earlier.
    co_await moveLinesToTargets(client, order.id, std::move(order.fulfillmentOrders), sourceMap, defaultLocationId, giftCardVariantIds);
    const QStringList ids = co_await openFulfillmentOrderIds(client, order.id, giftCardVariantIds);
    co_await fulfillFulfillmentOrders(client, ids, false);
}

// The tab with every line: the pages after its first read one after another.
QCoro::Task<QJsonObject> withAllTabLines(ShopifyClient& client, QJsonObject tab)
{
    const QJsonObject lines = tab.value(QLatin1String("lineItems")).toObject();
    // A tab whose lines all came in the first answer costs no further call.
    if (!lines.value(QLatin1String("pageInfo")).toObject().value(QLatin1String("hasNextPage")).toBool())
        co_return tab;
    QJsonArray nodes = lines.value(QLatin1String("nodes")).toArray();
    // The page limit is set as high as an int goes, so the number of lines does not end the
    // reading. A listed tab of 450 lines takes three more reads: 20 are held, then 200, 200 and 30
    // follow.
    PageCursors pages(QStringLiteral("the tab's lines"), std::numeric_limits<int>::max());
    std::optional<QJsonValue> cursor = pages.next(lines);
    while (cursor) {
        const QJsonObject data = co_await client.graphqlWithThrottleRetry(QString::fromLatin1(kGetBarTabLines),
            jsonObject("id", tab.value(QLatin1String("id")).toString(), "first", kMoreLinesPerPage, "after", *cursor));
        const QJsonObject more = data.value(QLatin1String("draftOrder")).toObject().value(QLatin1String("lineItems")).toObject();
        // An answer without lines must fail and not pass for the last page: the shortened list
        // would be written back at the next update, and the unread lines lost.
        if (!more.value(QLatin1String("nodes")).isArray())
            throw ShopifyException(QStringLiteral("The online store's answer has no lines for the tab"));
        for (const QJsonValue& line : more.value(QLatin1String("nodes")).toArray())
            nodes.append(line);
        cursor = pages.next(more);
    }
    // The new lineItems has no pageInfo, so the tab reads as complete if it is passed through here
    // again.
    tab.insert(QStringLiteral("lineItems"), jsonObject("nodes", nodes));
    co_return tab;
}

} // namespace

// Opens both bar tabs and the drafts of till sales; the options tell them apart through their
// tags, sale key and discount.
QCoro::Task<DraftOrder> ShopifyDraftOrdersApi::createBarTab(QString tabName, QList<DraftOrderLineItem> lines, NewBarTabOptions options)
{
    QJsonArray attributes{attribute(QStringLiteral("tab_name"), tabName)};
    if (presentText(options.staffName))
        attributes.append(attribute(QStringLiteral("staff_name"), *options.staffName));
    if (presentText(options.staffId))
        attributes.append(attribute(QStringLiteral("staff_id"), *options.staffId));
    // Lets the draft be found again by its sale when the answer to this creation is lost.
    if (presentText(options.saleKey))
        attributes.append(attribute(kSaleKeyAttribute, *options.saleKey));
    QStringList tags = options.tags;
    if (presentText(options.staffName))
        tags.append(QStringLiteral("staff:") + *options.staffName);
    QJsonObject input = jsonObject("customAttributes", attributes, "tags", QJsonArray::fromStringList(tags));
    // Just one of the two is sent. A customer id not in the store's global form is passed over and
    // the email is used if there is one; with neither, the draft has no customer.
    if (options.customerId && options.customerId->contains(QLatin1String("gid://shopify/Customer")))
        input.insert(QStringLiteral("customerId"), *options.customerId);
    else if (presentText(options.email))
        input.insert(QStringLiteral("email"), *options.email);
    // Pence become pounds here: 250 is sent as 2.5. Zero or less sends no discount at all.
    if (options.appliedDiscountPence > 0) {
        input.insert(QStringLiteral("appliedDiscount"),
            jsonObject("value", double(options.appliedDiscountPence) / 100.0, "valueType", QStringLiteral("FIXED_AMOUNT"),
                "title", options.appliedDiscountTitle.value_or(QStringLiteral("Discount"))));
    }
    if (!lines.isEmpty())
        input.insert(QStringLiteral("lineItems"), lineItemInputs(lines));
    const QJsonObject payload = co_await client_->mutate(QString::fromLatin1(kCreateBarTab), jsonObject("input", input),
        QStringLiteral("draftOrderCreate"), QStringLiteral("Failed to create tab"), QStringLiteral("Creating the draft order"));
    // The answer holds at most the first 100 lines, so the rest are read before the draft is
    // handed back.
    co_return DraftOrder::fromJson(co_await withAllTabLines(*client_, payload.value(QLatin1String("draftOrder")).toObject()));
}

// `lines` must be the complete list the tab is to have, not just the changed ones: what is left
// out is removed from the draft.
QCoro::Task<DraftOrder> ShopifyDraftOrdersApi::updateBarTabItems(QString draftOrderId, QList<DraftOrderLineItem> lines)
{
    const QJsonObject input = jsonObject("lineItems", lineItemInputs(lines));
    const QJsonObject payload = co_await client_->mutate(QString::fromLatin1(kUpdateBarTab), jsonObject("id", draftOrderId, "input", input),
        QStringLiteral("draftOrderUpdate"), QStringLiteral("Failed to update tab"));
    const QJsonObject tab = co_await withAllTabLines(*client_, payload.value(QLatin1String("draftOrder")).toObject());
    co_return DraftOrder::fromJson(tab);
}

QCoro::Task<DraftOrder> ShopifyDraftOrdersApi::renameBarTab(QString draftOrderId, QString newName)
{
    // The store replaces the attributes whole: the staff and sale attributes are sent
    // again beside the new name.
    const QJsonObject held = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kTabAttributes), jsonObject("id", draftOrderId));
    // The new name goes in first and the held "tab_name" is skipped below, so the name appears
    // once. Dropping the loop would lose the staff and sale key attributes.
    QJsonArray attributes{attribute(QStringLiteral("tab_name"), newName)};
    for (const QJsonValue& kept : held.value(QLatin1String("draftOrder")).toObject().value(QLatin1String("customAttributes")).toArray()) {
        const QString key = kept.toObject().value(QLatin1String("key")).toString();
        if (!key.isEmpty() && key != QLatin1String("tab_name"))
            attributes.append(attribute(key, kept.toObject().value(QLatin1String("value")).toString()));
    }
    const QJsonObject input = jsonObject("customAttributes", attributes);
    const QJsonObject payload = co_await client_->mutate(QString::fromLatin1(kRenameBarTab), jsonObject("id", draftOrderId, "input", input),
        QStringLiteral("draftOrderUpdate"), QStringLiteral("Failed to rename tab"));
    co_return DraftOrder::fromJson(co_await withAllTabLines(*client_, payload.value(QLatin1String("draftOrder")).toObject()));
}

// Gives the open tabs, each with all its lines, or throws; a failure on a later page does not
// return the tabs already read.
QCoro::Task<QList<DraftOrder>> ShopifyDraftOrdersApi::getOpenBarTabs()
{
    QList<DraftOrder> tabs;
    std::optional<QString> after;
    while (tabs.size() < kMostOpenTabs) {
        // The page size shrinks to what is still wanted, so the limit is not overrun: with 45 tabs
        // held, 5 would be asked for.
        QJsonObject variables = jsonObject("first", std::min(kTabsPerPage, kMostOpenTabs - tabs.size()), "lines", kLinesPerListedTab);
        if (after)
            variables.insert(QStringLiteral("after"), *after);
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetBarTabs), variables);
        const QJsonObject page = data.value(QLatin1String("draftOrders")).toObject();
        for (const QJsonValue& node : page.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject tab = co_await withAllTabLines(*client_, node.toObject());
            tabs.append(DraftOrder::fromJson(tab));
        }
        const QJsonObject info = page.value(QLatin1String("pageInfo")).toObject();
        if (!info.value(QLatin1String("hasNextPage")).toBool())
            break;
        const QString cursor = info.value(QLatin1String("endCursor")).toString();
        // An empty or repeated cursor would fetch the same tabs again and list them twice, so it
        // is an error and not a quiet end to the list.
        if (cursor.isEmpty() || cursor == after)
            throw ShopifyException(QStringLiteral("The online store's list of open tabs does not move on to its next page"));
        after = cursor;
    }
    co_return tabs;
}

QCoro::Task<> ShopifyDraftOrdersApi::deleteBarTab(QString draftOrderId)
{
    co_await client_->mutate(QString::fromLatin1(kDeleteBarTab), jsonObject("input", jsonObject("id", draftOrderId)),
        QStringLiteral("draftOrderDelete"), QStringLiteral("Failed to delete tab"));
}

// Works in three steps whose order matters: the full discount, the completion, the fulfilment. The
// discount has to be on the draft first, because completing it fixes the order's value. If the
// completion fails, the draft stays open with the discount on it, and a repeat sets the same
// discount again.
QCoro::Task<QString> ShopifyDraftOrdersApi::finaliseBarTab(QString draftOrderId, std::optional<QString> locationId, QList<DraftOrderLineItem> lineItems)
{
    QJsonObject input = jsonObject("appliedDiscount",
        jsonObject("value", 100.0, "valueType", QStringLiteral("PERCENTAGE"), "title", QStringLiteral("POS Payment")));
    // Given lines replace the draft's; with none the field is left out and the draft keeps what it
    // holds.
    if (!lineItems.isEmpty())
        input.insert(QStringLiteral("lineItems"), lineItemInputs(lineItems, true));
    co_await client_->mutate(QString::fromLatin1(kApplyPosDiscount), jsonObject("id", draftOrderId, "input", input),
        QStringLiteral("draftOrderUpdate"), QStringLiteral("Failed to apply POS discount"));
    const QString prefix = QStringLiteral("Failed to close tab");
    const QJsonObject payload = co_await client_->mutate(
        QString::fromLatin1(kFinaliseBarTab), jsonObject("id", draftOrderId), QStringLiteral("draftOrderComplete"), prefix,
        QStringLiteral("Closing the tab"));
    const CompletedOrder order = completedOrderOf(payload, prefix);
    // No location becomes an empty one, which fulfils the order where the store assigned it. A
    // failure here throws UnfulfilledOrderException although the tab is closed, so the tab must
    // not be completed again.
    co_await fulfillOrderAtLocation(order, locationId.value_or(QString()));
    co_return order.name;
}

// The two steps fail differently: an error from the first leaves no order to report, while
// UnfulfilledOrderException from the second means the order exists and just its fulfilment is
// outstanding.
QCoro::Task<CompletedOrder> ShopifyDraftOrdersApi::completeDraftOrderWithPayment(
    QString draftOrderId, QString defaultLocationId, QList<DraftOrderLineItem> lines)
{
    const CompletedOrder order = co_await completeDraftOrderAsPaid(draftOrderId);
    co_await fulfillOrderFromSourceLocations(order, defaultLocationId, lines);
    co_return order;
}

QCoro::Task<CompletedOrder> ShopifyDraftOrdersApi::completeDraftOrderAsPaid(QString draftOrderId, std::optional<QString> mark)
{
    const QString prefix = QStringLiteral("Failed to complete draft order as paid");
    QJsonObject variables = jsonObject("id", draftOrderId);
    // The marked document declares $mark as a required list, so the variable and the choice of
    // document below must go together.
    if (mark)
        variables.insert(QStringLiteral("mark"), QJsonArray{*mark});
    const QJsonObject payload = co_await client_->mutate(QString::fromLatin1(mark ? kCompleteMarkedDraftOrder : kCompleteDraftOrder),
        std::move(variables), QStringLiteral("draftOrderComplete"), prefix, QStringLiteral("Completing the draft order as paid"));
    co_return completedOrderOf(payload, prefix);
}

QCoro::Task<> ShopifyDraftOrdersApi::fulfillOrderFromSourceLocations(
    CompletedOrder order, QString defaultLocationId, QList<DraftOrderLineItem> lines)
{
    std::optional<QString> failure;
    try {
        // `order` is passed as a copy, because its id and name are still needed for the exception
        // below.
        co_await fulfillBySourceLocation(*client_, order, defaultLocationId, giftCardVariantIds(lines), lines);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    // Whatever went wrong, the caller gets the order's id and name with the reason, and can take
    // up the fulfilment without completing the draft a second time.
    if (failure)
        throw UnfulfilledOrderException(order.id, order.name, *failure);
}

QCoro::Task<> ShopifyDraftOrdersApi::fulfillOrderAtLocation(CompletedOrder order, QString locationId)
{
    std::optional<QString> failure;
    try {
        // Excludes no variants, so unlike the source-location way this fulfils gift card lines as
        // well.
        co_await fulfillAtLocation(*client_, order, locationId);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (failure)
        throw UnfulfilledOrderException(order.id, order.name, *failure);
}

// For a caller that already has the fulfilment order ids. It moves nothing, and errors come
// through as they are, since there is no order at hand to name in an UnfulfilledOrderException.
QCoro::Task<> ShopifyDraftOrdersApi::fulfillOrder(QStringList fulfillmentOrderIds, bool notifyCustomer)
{
    co_await fulfillFulfillmentOrders(*client_, std::move(fulfillmentOrderIds), notifyCustomer);
}

} // namespace ravelin
