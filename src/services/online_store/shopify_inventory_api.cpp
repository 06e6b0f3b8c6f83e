/*
 * Reads and changes the store's stock by inventory item and location. A transfer runs in two
 * steps: the present quantities are read and written into the input beside the deltas, then that
 * input is sent under an idempotency key; a caller can have both done at once or hold the prepared
 * input in between. A correction sets absolute quantities in batches instead. After a transfer or
 * correction the store accepted, levelsChanged_ is handed the resulting levels, worked out from
 * what was sent and not read again.
 */
#include "services/online_store/shopify_inventory_api.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/ids.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "utils/json_builders.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace ravelin {

namespace {

// The store requires an idempotency key on inventoryAdjustQuantities,
// inventorySetQuantities and inventoryActivate in this API version; it documents none
// for inventoryDeactivate.
QString moveInventoryDocument(const QString& idempotencyKey)
{
    // The directive stands between the field's arguments and its selection, so the key is part of
    // the document text and not a variable: the same key gives the same document.
    return QStringLiteral("mutation MoveInventory($input: InventoryAdjustQuantitiesInput!) {"
                          " inventoryAdjustQuantities(input: $input)")
        + ShopifyClient::idempotencyDirective(idempotencyKey)
        + QStringLiteral(" { inventoryAdjustmentGroup { reason } userErrors { field message } } }");
}

// Every call puts a fresh key into the text, so the document is built anew for each batch. One
// document reused for two batches would carry one key for two different writes.
QString setInventoryDocument()
{
    return QStringLiteral("mutation SetInventory($input: InventorySetQuantitiesInput!) {"
                          " inventorySetQuantities(input: $input)")
        + ShopifyClient::idempotencyDirective()
        + QStringLiteral(" { inventoryAdjustmentGroup { reason } userErrors { field message } } }");
}

// Carries a fresh key on every call as well, so two activations of the same item are two separate
// writes to the store.
QString activateInventoryDocument()
{
    return QStringLiteral("mutation ActivateInventory($itemId: ID!, $locId: ID!) {"
                          " inventoryActivate(inventoryItemId: $itemId, locationId: $locId)")
        + ShopifyClient::idempotencyDirective() + QStringLiteral(" { inventoryLevel { id } userErrors { message } } }");
}

const char* const kDeactivateInventory =
    "mutation DeactivateInventory($levelId: ID!) {"
    " inventoryDeactivate(inventoryLevelId: $levelId) { userErrors { message } } }";
const char* const kGetInventoryLevels =
    "query GetInventoryLevels($ids: [ID!]!, $locationId: ID!) {"
    " nodes(ids: $ids) { ... on InventoryItem { id"
    " inventoryLevel(locationId: $locationId) { quantities(names: [\"available\"]) { name quantity } } } } }";
const char* const kItemLevels =
    "query($id: ID!) { inventoryItem(id: $id) {"
    " inventoryLevels(first: 20) { nodes { id location { id } quantities(names: [\"available\"]) { quantity } } } } }";
const char* const kGetVariantAllLocations =
    "query GetVariantAllLocations($id: ID!) { node(id: $id) { ... on ProductVariant {"
    " inventoryItem { id inventoryLevels(first: 20) { nodes {"
    " location { id name } quantities(names: [\"available\"]) { name quantity } } } } } } }";
// Each id asks for 1 + 3 points, so 250 of them, the most one list may hold, fit the
// store's 1,000.
const char* const kGetVariantStock =
    "query GetVariantStock($ids: [ID!]!, $locationId: ID!) { nodes(ids: $ids) { ... on ProductVariant { id"
    " inventoryItem { inventoryLevel(locationId: $locationId) {"
    " quantities(names: [\"available\"]) { name quantity } } } } } }";
const char* const kGetInventoryLevel =
    "query GetInventoryLevel($itemId: ID!, $locId: ID!) {"
    " inventoryItem(id: $itemId) { inventoryLevel(locationId: $locId) { id } } }";
const char* const kGetInventoryItemIds =
    "query GetInventoryItemIds($ids: [ID!]!) { nodes(ids: $ids) { ... on ProductVariant { id inventoryItem { id } } } }";
const char* const kGetLocations =
    "query GetLocations { locations(first: 30, includeInactive: false) {"
    " nodes { id name isActive address { city countryCode } } } }";

// The store takes at most 250 entries in any list it is given.
constexpr qsizetype kMostPerList = 250;

// The first "available" quantity of a quantities list, 0 when there is none.
qint64 availableOf(const QJsonValue& quantities)
{
    for (const QJsonValue& q : quantities.toArray()) {
        const QJsonObject entry = q.toObject();
        const QJsonValue name = entry.value(QLatin1String("name"));
        // kItemLevels asks for the available quantity alone and leaves out its name, so an entry
        // without a name counts as a match.
        if (name.isUndefined() || name.toString() == QLatin1String("available"))
            return entry.value(QLatin1String("quantity")).toInteger();
    }
    return 0;
}

// The separator, a control character, keeps pairs apart that would otherwise join to the same
// text: "a" with "bc" and "ab" with "c" give different keys. The location comes first; both
// arguments are plain strings, so swapped ones compile and simply find nothing.
QString quantityKey(const QString& locationId, const QString& itemId) { return locationId + QChar(0x1f) + itemId; }

// A null item or one without levels gives an empty array, so the callers' loops need no check of
// their own.
QJsonArray levelNodes(const QJsonObject& item)
{
    return item.value(QLatin1String("inventoryLevels")).toObject().value(QLatin1String("nodes")).toArray();
}

// Empty when the value is null, missing or has no id; callers test for the empty string and not
// for null.
QString idOf(const QJsonValue& object) { return object.toObject().value(QLatin1String("id")).toString(); }

} // namespace

// Keeps a caller's reference in one path segment of the document URI: "A 1/2" becomes "A%201%2F2",
// so its slash does not start another segment.
QString ShopifyInventoryApi::encodeUriComponent(const QString& text)
{
    // Beyond the unreserved characters, JavaScript's encodeURIComponent leaves these.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

namespace {

// Locations in the order of their first change, each with its items once, in order.
QList<QPair<QString, QStringList>> itemsByLocation(const QList<StockDelta>& deltas)
{
    // A list and not a map, since a map would sort the locations. Item 1 at A, item 1 at B, item 2
    // at A and item 1 at A again give A with items 1 and 2, then B with item 1.
    QList<QPair<QString, QStringList>> byLocation;
    QSet<QString> seen;
    for (const StockDelta& d : deltas) {
        auto entry = std::find_if(
            byLocation.begin(), byLocation.end(), [&](const auto& e) { return e.first == d.locationId; });
        if (entry == byLocation.end()) {
            byLocation.append({d.locationId, {}});
            // Appending may move the list's storage, so the iterator is taken afresh from the end.
            entry = byLocation.end() - 1;
        }
        if (!seen.contains(quantityKey(d.locationId, d.inventoryItemId))) {
            seen.insert(quantityKey(d.locationId, d.inventoryItemId));
            entry->second.append(d.inventoryItemId);
        }
    }
    return byLocation;
}

} // namespace

// The result is keyed by quantityKey, with one entry per location and item, however many deltas
// name the pair; the deltas' amounts play no part. The prefix opens the message raised for an
// unknown item. notStocked may be null; otherwise it is filled between suspensions, so the list
// must live until the task has finished.
QCoro::Task<QMap<QString, qint64>> ShopifyInventoryApi::startingQuantities(
    const QList<StockDelta>& deltas, QString prefix, QList<StockDelta>* notStocked)
{
    // A long list takes a noticeable while to group: on the thread pool.
    auto group = [deltas] { return itemsByLocation(deltas); };
    const QList<QPair<QString, QStringList>> byLocation = co_await platform::runInBackground(std::move(group));
    QMap<QString, qint64> quantities;
    for (const auto& location : byLocation) {
        const QString& locationId = location.first;
        // With 600 items at a location the slices start at 0, 250 and 500, and the last holds 100.
        // Each location has its own requests, because the query takes a single location id.
        for (qsizetype from = 0; from < location.second.size(); from += kMostPerList) {
            const QStringList itemIds = location.second.mid(from, kMostPerList);
            const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetInventoryLevels),
                jsonObject("ids", QJsonArray::fromStringList(itemIds), "locationId", locationId));
            const QJsonArray nodes = data.value(QLatin1String("nodes")).toArray();
            for (qsizetype i = 0; i < nodes.size(); ++i) {
                // The store answers nodes in the order of the ids asked, with null for one it does
                // not know. A null cannot name its item, so the id is taken from the same position
                // in the request.
                if (!nodes.at(i).isObject())
                    throw ShopifyException(
                        prefix + QStringLiteral("the online store does not know the inventory item %1").arg(itemIds.value(i)));
                const QJsonObject item = nodes.at(i).toObject();
                const QString id = item.value(QLatin1String("id")).toString();
                // An object without an id belongs to something other than an inventory item: the
                // query's fragment gave it no fields, and there is nothing to key it by.
                if (id.isEmpty())
                    continue;
                const QJsonValue level = item.value(QLatin1String("inventoryLevel"));
                // A null level means that the item is not stocked there, which is not the same as
                // a level with nothing available. The map holds 0 for both; only notStocked tells
                // them apart.
                quantities.insert(quantityKey(locationId, id),
                    level.isObject() ? availableOf(level.toObject().value(QLatin1String("quantities"))) : 0);
                if (!level.isObject() && notStocked)
                    notStocked->append({0, id, locationId});
            }
        }
    }
    co_return quantities;
}

// Only reads from the store. The object returned is the whole input for sendAdjustment and is tied
// to the quantities read here, so the longer it is held, the likelier it is that the stock has
// changed meanwhile. A single item that is not stocked stops the whole adjustment, and the
// exception lists all such items, not just the first.
QCoro::Task<QJsonObject> ShopifyInventoryApi::prepareAdjustment(QList<StockDelta> deltas, QString reason, QString reference)
{
    QList<StockDelta> notStocked;
    const QMap<QString, qint64> from = co_await startingQuantities(deltas, QStringLiteral("Transfer failed: "), &notStocked);
    if (!notStocked.isEmpty())
        throw InventoryNotStockedException(QStringLiteral("Transfer failed: %1 not stocked at the location it is moved to or from.")
                                               .arg(notStocked.size() == 1 ? QStringLiteral("an item is")
                                                                           : QStringLiteral("%1 items are").arg(notStocked.size())),
            notStocked);
    QJsonArray changes;
    for (const StockDelta& d : deltas) {
        changes.append(jsonObject("inventoryItemId", d.inventoryItemId, "locationId", d.locationId, "delta", d.delta, "changeFromQuantity", from.value(quantityKey(d.locationId, d.inventoryItemId), 0)));
    }
    co_return QJsonObject{{QStringLiteral("reason"), reason}, {QStringLiteral("name"), QStringLiteral("available")},
        {QStringLiteral("referenceDocumentUri"), QStringLiteral("logistics://transfer/") + encodeUriComponent(reference)},
        {QStringLiteral("changes"), changes}};
}

namespace {

// Each level an adjustment's input changes, at its quantity read before with its deltas.
QList<StockLevelToSet> levelsAfter(const QJsonObject& input)
{
    // Several changes may name the same item and location, each carrying the same quantity read
    // before. That quantity is therefore counted once and the deltas are added up: 10 read, with
    // deltas of -3 and -2, gives 7 at the first change and 5 at the second. Adding the quantity
    // again for each change would give 15.
    QList<StockLevelToSet> levels;
    for (const QJsonValue& value : input.value(QLatin1String("changes")).toArray()) {
        const QJsonObject change = value.toObject();
        const QString itemId = change.value(QLatin1String("inventoryItemId")).toString();
        const QString locationId = change.value(QLatin1String("locationId")).toString();
        const qint64 delta = change.value(QLatin1String("delta")).toInteger();
        const auto same = std::find_if(levels.begin(), levels.end(),
            [&](const StockLevelToSet& l) { return l.inventoryItemId == itemId && l.locationId == locationId; });
        if (same != levels.end())
            same->quantity += delta;
        else
            levels.append({itemId, locationId, change.value(QLatin1String("changeFromQuantity")).toInteger() + delta, std::nullopt});
    }
    return levels;
}

} // namespace

// Sends the input as it stands, without reading the quantities again. The key stands for exactly
// this input: to repeat the write after an unknown outcome, the caller passes the same input and
// the same key.
QCoro::Task<> ShopifyInventoryApi::sendAdjustment(QJsonObject input, QString idempotencyKey)
{
    const QString document = moveInventoryDocument(idempotencyKey);
    const QJsonObject variables = jsonObject("input", input);
    co_await client_->mutate(document, variables, QLatin1String("inventoryAdjustQuantities"), QLatin1String("Transfer failed: "));
    // mutate raises on a refusal and on an unknown outcome, so this point is reached only once the
    // store has accepted the change, and listeners are not told of levels that may not hold.
    if (levelsChanged_)
        levelsChanged_(levelsAfter(input));
}

QCoro::Task<> ShopifyInventoryApi::adjustInventoryDeltas(
    QList<StockDelta> deltas, QString reason, QString reference, QString idempotencyKey)
{
    const QJsonObject input = co_await prepareAdjustment(std::move(deltas), std::move(reason), std::move(reference));
    // An empty key is replaced by a new one that is not handed back. A caller that may have to
    // repeat the write needs a key of its own, and should keep the prepared input too, as this
    // method reads the quantities anew on each call.
    const QString key = idempotencyKey.isEmpty() ? platform::uuidV4() : std::move(idempotencyKey);
    co_await sendAdjustment(input, key);
}

namespace {

// Each move becomes two deltas that cancel out: 5 from A to B gives -5 at A and +5 at B. Both go
// into the same adjustment, so the item needs a level at both locations.
QList<StockDelta> moveDeltas(const QList<InventoryMove>& moves)
{
    QList<StockDelta> deltas;
    for (const InventoryMove& move : moves) {
        deltas.append({-move.quantity, move.inventoryItemId, move.fromLocationId});
        deltas.append({move.quantity, move.inventoryItemId, move.toLocationId});
    }
    return deltas;
}

} // namespace

// Reads and sends in one go. For a move that may have to be sent again, prepareMove and sendMove
// let the caller hold on to the input and the key.
QCoro::Task<> ShopifyInventoryApi::moveInventory(QList<InventoryMove> moves, QString reference)
{
    const QList<StockDelta> deltas = moveDeltas(moves);
    co_await adjustInventoryDeltas(deltas, QStringLiteral("movement_created"), reference);
}

// Not a coroutine itself: it hands back the task of prepareAdjustment, which takes its arguments
// by value, so nothing of this call is referred to once it has returned.
QCoro::Task<QJsonObject> ShopifyInventoryApi::prepareMove(QList<InventoryMove> moves, QString reference)
{
    return prepareAdjustment(moveDeltas(moves), QStringLiteral("movement_created"), std::move(reference));
}

// Expects the object from prepareMove unchanged, since the levels told to levelsChanged_ are
// worked out from its changes.
QCoro::Task<> ShopifyInventoryApi::sendMove(QJsonObject prepared, QString idempotencyKey)
{
    return sendAdjustment(std::move(prepared), std::move(idempotencyKey));
}

// Batches go out in list order and are not undone: when the third of three fails, the first two
// stay set, are still told to levelsChanged_, and the failure is raised afterwards. onSet receives
// the running total and not the size of the batch: for 600 levels 250, 500 and 600.
QCoro::Task<> ShopifyInventoryApi::setInventoryLevels(QList<StockLevelToSet> levels, std::function<void(qsizetype)> onSet)
{
    if (levels.isEmpty())
        co_return;
    // One request holds at most 250 levels. Where several are needed, every expected
    // quantity is checked first, so that a stale one stops the whole set before any
    // request changes anything.
    qsizetype set = 0;
    // Held until the levels already set have been told; raised straight from the loop, it would
    // leave listeners with old quantities for the batches that went through.
    std::exception_ptr failure;
    try {
        // A single request needs no check beforehand: it carries the expected quantities itself,
        // and no earlier batch could be left half done.
        if (levels.size() > kMostPerList)
            co_await checkExpectedQuantities(levels);
        for (qsizetype from = 0; from < levels.size(); from += kMostPerList) {
            QJsonArray quantities;
            for (const StockLevelToSet& level : levels.mid(from, kMostPerList)) {
                // A level without an expected quantity sends an explicit null, so the field is
                // present in every entry.
                const QJsonValue expected
                    = level.expectedQuantity ? QJsonValue(*level.expectedQuantity) : QJsonValue(QJsonValue::Null);
                quantities.append(jsonObject("inventoryItemId", level.inventoryItemId, "locationId", level.locationId,
                    "quantity", level.quantity, "changeFromQuantity", expected));
            }
            const QJsonObject input{{QStringLiteral("reason"), QStringLiteral("correction")},
                {QStringLiteral("name"), QStringLiteral("available")}, {QStringLiteral("quantities"), quantities}};
            co_await client_->mutate(setInventoryDocument(), jsonObject("input", input),
                QLatin1String("inventorySetQuantities"), QLatin1String("Stock correction failed: "));
            // Moved on only after mutate has returned, and before onSet is called: if onSet
            // throws, the batch just set is still counted and told.
            set = std::min(from + kMostPerList, levels.size());
            if (onSet)
                onSet(set);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The levels set are told once, those of a later request that failed left out.
    if (levelsChanged_ && set > 0)
        levelsChanged_(levels.first(set));
    if (failure)
        std::rethrow_exception(failure);
}

// Raises when at least one level no longer holds its expected quantity. It must run before the
// first mutation, as its message says that nothing was set. Levels without an expected quantity
// are left out, and when none has one, no request is made.
QCoro::Task<> ShopifyInventoryApi::checkExpectedQuantities(const QList<StockLevelToSet>& levels)
{
    // A long list's levels take a noticeable while to go through: on the thread pool.
    auto ask = [levels] {
        // The deltas only carry the item and location to startingQuantities, hence the 0.
        QList<StockDelta> asked;
        for (const StockLevelToSet& level : levels) {
            if (level.expectedQuantity)
                asked.append({0, level.inventoryItemId, level.locationId});
        }
        return asked;
    };
    const QList<StockDelta> asked = co_await platform::runInBackground(std::move(ask));
    if (asked.isEmpty())
        co_return;
    // An item not stocked at its location reads as 0 here: with 0 expected it passes, with 3
    // expected it counts as changed. An item the store does not know raises from this call.
    const QMap<QString, qint64> now = co_await startingQuantities(asked, QStringLiteral("Stock correction failed: "));
    auto countStale = [levels, now] {
        qsizetype stale = 0;
        for (const StockLevelToSet& level : levels) {
            if (level.expectedQuantity
                && now.value(quantityKey(level.locationId, level.inventoryItemId)) != *level.expectedQuantity)
                ++stale;
        }
        return stale;
    };
    // All levels are compared before anything is raised, so the message gives the full number and
    // not just the first mismatch.
    const qsizetype stale = co_await platform::runInBackground(std::move(countStale));
    if (stale > 0)
        throw ShopifyException(
            QStringLiteral("Stock correction failed: the stock of %1 %2 changed since it was read; nothing was set.")
                .arg(stale)
                .arg(stale == 1 ? QStringLiteral("item") : QStringLiteral("items")));
}

// Gives the id of the new level, or nothing when the item was already active there or the reply
// holds no level id; a caller that needs the id in that case can ask getInventoryLevelId. The
// payload is read here and not through mutate, because mutate would raise the "already active"
// answer as a failure.
QCoro::Task<std::optional<QString>> ShopifyInventoryApi::activateInventoryAtLocation(QString inventoryItemId, QString locationId)
{
    const QJsonObject data = co_await client_->graphql(activateInventoryDocument(),
        jsonObject("itemId", inventoryItemId, "locId", locationId));
    const QJsonObject payload = data.value(QLatin1String("inventoryActivate")).toObject();
    const QJsonArray userErrors = payload.value(QLatin1String("userErrors")).toArray();
    if (!userErrors.isEmpty()) {
        const QString first = userErrors.first().toObject().value(QLatin1String("message")).toString();
        // The mutation asks for the messages of user errors only, so the text is all there is to
        // tell the cases apart; lower case makes the comparison independent of its spelling. Only
        // the first error decides.
        const QString lower = first.toLower();
        if (lower.contains(QLatin1String("already")) || lower.contains(QLatin1String("active")))
            co_return std::nullopt;
        throw ShopifyException(QStringLiteral("Inventory activation failed: ") + first);
    }
    const QString levelId = idOf(payload.value(QLatin1String("inventoryLevel")));
    co_return levelId.isEmpty() ? std::nullopt : std::optional<QString>(levelId);
}

// Takes the id of the level, that is of an item at one location, and not the item's id;
// getInventoryLevelId finds it from the two.
QCoro::Task<> ShopifyInventoryApi::deactivateInventoryLevel(QString inventoryLevelId)
{
    co_await client_->mutate(QString::fromLatin1(kDeactivateInventory), jsonObject("levelId", inventoryLevelId),
        QLatin1String("inventoryDeactivate"), QLatin1String("Inventory deactivation failed: "));
}

// Deactivates the item's empty levels at other locations and leaves those with stock alone. With A
// to keep, B at 0 and C at 4, only B is deactivated. It does not activate the location to keep. A
// failure to read the levels is raised, while one to deactivate a level is only logged.
QCoro::Task<> ShopifyInventoryApi::restrictInventoryToLocation(QString inventoryItemId, QString keepLocationId)
{
    const QJsonObject data =
        co_await client_->graphql(QString::fromLatin1(kItemLevels), jsonObject("id", inventoryItemId));
    for (const QJsonValue& node : levelNodes(data.value(QLatin1String("inventoryItem")).toObject())) {
        const QJsonObject level = node.toObject();
        const QString levelId = level.value(QLatin1String("id")).toString();
        const QString locationId = idOf(level.value(QLatin1String("location")));
        if (levelId.isEmpty() || locationId.isEmpty() || locationId == keepLocationId)
            continue;
        // Anything but exactly 0 keeps the level, a negative quantity too.
        if (availableOf(level.value(QLatin1String("quantities"))) != 0)
            continue;
        try {
            co_await deactivateInventoryLevel(levelId);
        } catch (const std::exception& e) {
            // An empty level that stays active does no harm; the next level is tried.
            platform::CrashLog::breadcrumb(QStringLiteral("Kept inventory level %1 active: %2").arg(levelId, errorMessage(e)));
        }
    }
}

// For a variant the store does not know, the item id is empty and the list of locations too;
// nothing is raised, so the caller has to look at the id.
QCoro::Task<VariantLocationStock> ShopifyInventoryApi::getVariantLocationStock(QString variantId)
{
    const QJsonObject data =
        co_await client_->graphql(QString::fromLatin1(kGetVariantAllLocations), jsonObject("id", variantId));
    const QJsonObject item =
        data.value(QLatin1String("node")).toObject().value(QLatin1String("inventoryItem")).toObject();
    VariantLocationStock stock;
    stock.inventoryItemId = item.value(QLatin1String("id")).toString();
    for (const QJsonValue& node : levelNodes(item)) {
        const QJsonObject level = node.toObject();
        const QJsonObject location = level.value(QLatin1String("location")).toObject();
        const QString id = location.value(QLatin1String("id")).toString();
        if (id.isEmpty())
            continue;
        // A location without a name is shown by its id, so that its stock is not dropped from the
        // list.
        const QJsonValue name = location.value(QLatin1String("name"));
        stock.locations.append(
            {id, name.isString() ? name.toString() : id, availableOf(level.value(QLatin1String("quantities")))});
    }
    co_return stock;
}

// Keyed by variant id. A variant not stocked at the location has no entry, while one stocked with
// nothing left has an entry of 0; a caller that needs the difference must ask whether the key is
// there, as a plain lookup gives 0 for both.
QCoro::Task<QMap<QString, qint64>> ShopifyInventoryApi::getVariantStockAtLocation(QStringList variantIds, QString locationId)
{
    QMap<QString, qint64> stock;
    for (qsizetype from = 0; from < variantIds.size(); from += kMostPerList) {
        const QJsonObject data = co_await client_->graphqlWithThrottleRetry(QString::fromLatin1(kGetVariantStock),
            jsonObject("ids", QJsonArray::fromStringList(variantIds.mid(from, kMostPerList)), "locationId", locationId));
        for (const QJsonValue& node : data.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject variant = node.toObject();
            // Reading through a null gives empty objects, so an unknown variant ends in an
            // undefined level and is passed over like one that is not stocked.
            const QJsonValue level =
                variant.value(QLatin1String("inventoryItem")).toObject().value(QLatin1String("inventoryLevel"));
            if (level.isObject())
                stock.insert(variant.value(QLatin1String("id")).toString(),
                    availableOf(level.toObject().value(QLatin1String("quantities"))));
        }
    }
    co_return stock;
}

// Nothing is returned both for an item the store does not know and for one without a level at the
// location. The id found is the one deactivateInventoryLevel takes.
QCoro::Task<std::optional<QString>> ShopifyInventoryApi::getInventoryLevelId(QString inventoryItemId, QString locationId)
{
    const QJsonObject data = co_await client_->graphql(QString::fromLatin1(kGetInventoryLevel),
        jsonObject("itemId", inventoryItemId, "locId", locationId));
    const QString id = idOf(data.value(QLatin1String("inventoryItem")).toObject().value(QLatin1String("inventoryLevel")));
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Maps each variant id to its inventory item id. Unknown variants and other kinds of id are left
// out, so the map can be smaller than the list asked for.
QCoro::Task<QMap<QString, QString>> ShopifyInventoryApi::getVariantInventoryItemIds(QStringList variantIds)
{
    QMap<QString, QString> ids;
    // No request is made for an empty list.
    if (variantIds.isEmpty())
        co_return ids;
    const QJsonObject data = co_await client_->graphql(QString::fromLatin1(kGetInventoryItemIds),
        jsonObject("ids", QJsonArray::fromStringList(variantIds)));
    for (const QJsonValue& node : data.value(QLatin1String("nodes")).toArray()) {
        const QJsonObject variant = node.toObject();
        const QString itemId = idOf(variant.value(QLatin1String("inventoryItem")));
        if (!itemId.isEmpty())
            ids.insert(variant.value(QLatin1String("id")).toString(), itemId);
    }
    co_return ids;
}

// The locations come in the order the store gives them, and without the inactive ones, which the
// query leaves out.
QCoro::Task<QList<ShopifyLocation>> ShopifyInventoryApi::getLocations()
{
    const QJsonObject data = co_await client_->graphql(QString::fromLatin1(kGetLocations));
    QList<ShopifyLocation> locations;
    for (const QJsonValue& node : data.value(QLatin1String("locations")).toObject().value(QLatin1String("nodes")).toArray())
        locations.append(ShopifyLocation::fromJson(node.toObject()));
    co_return locations;
}

} // namespace ravelin
