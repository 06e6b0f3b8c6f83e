// The mutation root: each mutation checks its input as the store does, changes the
// data only when nothing failed, and answers its payload with the user errors.
#include "fakes/fake_shopify_schema.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ravelin::fakes::shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;

// Answers the GraphQL mutations on products, variants, metafields, publications and stock, and
// joins them with the other groups of mutations in one root type. A resolver reads its arguments,
// fills an errors array, writes to the shared data only while that array is empty, and then
// answers a payload whose fields are read after the write. The two quantity mutations share this
// set of reasons, checkStockedRows and adjustmentPayload. Looking up an unknown id with [] on a Qt
// map or hash adds an empty entry, so the contains checks have to come before such lookups.
const QSet<QString> kAdjustmentReasons{QStringLiteral("correction"), QStringLiteral("cycle_count_available"),
    QStringLiteral("damaged"), QStringLiteral("movement_created"), QStringLiteral("movement_updated"),
    QStringLiteral("movement_received"), QStringLiteral("movement_canceled"), QStringLiteral("other"),
    QStringLiteral("promotion"), QStringLiteral("quality_control"), QStringLiteral("received"),
    QStringLiteral("reservation_created"), QStringLiteral("reservation_deleted"),
    QStringLiteral("reservation_updated"), QStringLiteral("restock"), QStringLiteral("safety_stock"),
    QStringLiteral("shrinkage")};

// Takes a JSON number, or text with digits on both sides of any point: "12", "-0.5" and "3.125"
// pass, while ".5", "5.", "1e3" and empty text fail. Null and booleans fail too, so callers that
// let null clear a value test for it first.
bool isDecimal(const QJsonValue& v)
{
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return (v.isString() && pattern.match(v.toString()).hasMatch()) || v.isDouble();
}

// Brings text and numbers to one plain form by going through a double: "4.50" becomes 4.5 and
// "7.00" becomes 7. Fifteen digits hide the binary noise of the double. Text that is not a number
// would turn into 0, so isDecimal has to pass first.
QString decimalOf(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : QString::number(v.toString().toDouble(), 'g', 15);
}

// The group an inventory change records, from the input that asked for it.
const ObjectType<QJsonObject>& adjustmentGroupType()
{
    // The object behind this type is the mutation's own input, so the group repeats what the
    // caller sent and nothing about it is stored in the data.
    static const ObjectType<QJsonObject> type{QStringLiteral("InventoryAdjustmentGroup"),
        {
            {QStringLiteral("reason"),
                [](Resolver&, const QJsonObject& in, const Selection&) { return in.value(QLatin1String("reason")); }},
            {QStringLiteral("referenceDocumentUri"),
                [](Resolver&, const QJsonObject& in, const Selection&) {
                    return in.value(QLatin1String("referenceDocumentUri"));
                }},
        }};
    return type;
}

// The rows of an inventory change (its "changes" or "quantities"): each names an item
// that must be stocked at the location and may give the quantity it expects there now.
// Nothing is checked after an earlier error; the first failing row is reported.
void checkStockedRows(
    const Data& d, const QJsonArray& rows, const QString& field, bool locationMustExist, QJsonArray& errors)
{
    // The test on errors does two jobs: it skips the loop when the caller has already found a
    // fault, and it ends the loop after the first bad row. Since the rows are all checked before
    // one is applied, two rows for the same level are both compared with the quantity from before
    // the call.
    for (qsizetype i = 0; errors.isEmpty() && i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        const QString itemId = row.value(QLatin1String("inventoryItemId")).toString();
        const QString locationId = row.value(QLatin1String("locationId")).toString();
        // The path names the row by its position as text, so a fault in the second change is
        // reported at input, changes, 1.
        const QJsonArray at{QStringLiteral("input"), field, QString::number(i)};
        // The order of the tests below matters: the end iterator must be ruled out before item is
        // dereferenced, and the level must be known to exist before its active flag is read. A
        // level that was deactivated counts as not stocked.
        const auto item = d.items.constFind(itemId);
        if (item == d.items.constEnd() || (locationMustExist && !d.findLocation(locationId))
            || !item->levels.contains(locationId) || !item->levels[locationId].active) {
            errors.append(userError(at, QStringLiteral("The specified inventory item is not stocked at the location.")));
            continue;
        }
        // Leaving the expected quantity out, or sending null, skips the comparison. Otherwise it
        // must equal the available stock exactly: a row that expects 5 is refused when 4 are
        // available, so a caller with an outdated count changes nothing.
        const QJsonValue from = row.value(QLatin1String("changeFromQuantity"));
        if (!from.isNull() && !from.isUndefined() && from.toInteger() != item->levels[locationId].available)
            errors.append(userError(at, QStringLiteral("The compare quantity no longer matches the quantity in stock.")));
    }
}

// Ends both quantity mutations in the same way: the group is built from the input when no error
// was found, and is null otherwise.
QJsonValue adjustmentPayload(Resolver& r, const Selection& f, const QJsonArray& errors, const QJsonObject& in)
{
    return r.payload(f, errors,
        {{QStringLiteral("inventoryAdjustmentGroup"), [&](const Selection& s) {
              return errors.isEmpty() ? r.object(adjustmentGroupType(), in, s.selections) : QJsonValue(QJsonValue::Null);
          }}});
}

// Checks all the rows before it writes one, so a bad row at the end leaves the earlier variants as
// they were. A bad row adds one error and the loop goes on, so unlike checkStockedRows it reports
// each failing row.
QJsonValue productVariantsBulkUpdate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString productId = a.value(QLatin1String("productId")).toString();
    const QJsonArray inputs = a.value(QLatin1String("variants")).toArray();
    QJsonArray errors;
    if (!d.products.contains(productId)) {
        errors.append(userError(QJsonArray{QStringLiteral("productId")}, QStringLiteral("Product does not exist")));
    } else {
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QJsonObject in = inputs[i].toObject();
            const QString id = in.value(QLatin1String("id")).toString();
            const QJsonArray at{QStringLiteral("variants"), QString::number(i)};
            // The variant must belong to this product, not merely exist. This also ensures that
            // the write loop finds a real entry in d.variants and does not create one.
            if (!d.products[productId].variantIds.contains(id))
                errors.append(userError(at, QStringLiteral("Product variant does not exist")));
            else if (in.contains(QLatin1String("price")) && !isDecimal(in.value(QLatin1String("price"))))
                errors.append(userError(at, QStringLiteral("Price is not a valid amount")));
            else if (in.contains(QLatin1String("compareAtPrice")) && !in.value(QLatin1String("compareAtPrice")).isNull()
                && !isDecimal(in.value(QLatin1String("compareAtPrice"))))
                errors.append(userError(at, QStringLiteral("Compare at price is not a valid amount")));
        }
    }
    if (errors.isEmpty()) {
        for (const QJsonValue& v : inputs) {
            const QJsonObject in = v.toObject();
            Data::Variant& variant = d.variants[in.value(QLatin1String("id")).toString()];
            // A field that is absent from the input keeps its stored value, which is why contains
            // is asked before each write.
            if (in.contains(QLatin1String("price")))
                variant.price = in.value(QLatin1String("price")).toString();
            if (in.contains(QLatin1String("compareAtPrice"))) {
                const QJsonValue c = in.value(QLatin1String("compareAtPrice"));
                // An explicit null removes the compare price. The price has no such case, since a
                // null price has already failed isDecimal.
                variant.compareAtPrice = c.isNull() ? std::nullopt : std::optional<QString>(c.toString());
            }
            // Each variant in the input is stamped, even one that came with no price to change.
            variant.updatedAt = d.changeStamp();
        }
    }
    return r.payload(f, errors,
        {
            {QStringLiteral("product"),
                [&](const Selection& s) {
                    // The product is looked up only on success; on failure the id may be unknown,
                    // and [] would then add an empty product.
                    return errors.isEmpty() ? r.object(productType(), d.products[productId], s.selections)
                                            : QJsonValue(QJsonValue::Null);
                }},
            {QStringLiteral("productVariants"),
                [&](const Selection& s) {
                    QJsonArray out;
                    for (const QJsonValue& v : inputs)
                        out.append(r.object(variantType(), d.variants[v.toObject().value(QLatin1String("id")).toString()], s.selections));
                    return errors.isEmpty() ? QJsonValue(out) : QJsonValue(QJsonValue::Null);
                }},
        });
}

// Changes only the fields that the input holds, and reports one error at most, as the cost is not
// looked at when the item is unknown.
QJsonValue inventoryItemUpdate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    const QJsonObject in = a.value(QLatin1String("input")).toObject();
    QJsonArray errors;
    if (!d.items.contains(id))
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Inventory item does not exist")));
    else if (in.contains(QLatin1String("cost")) && !in.value(QLatin1String("cost")).isNull() && !isDecimal(in.value(QLatin1String("cost"))))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("cost")}, QStringLiteral("Cost is not a valid amount")));
    if (errors.isEmpty()) {
        Data::Item& item = d.items[id];
        // Cost has three cases: absent leaves it alone, null clears it, and an amount is stored in
        // the form decimalOf gives, so "4.50" is kept as 4.5.
        if (in.contains(QLatin1String("cost")))
            item.cost = in.value(QLatin1String("cost")).isNull() ? std::nullopt
                                                                  : std::optional<QString>(decimalOf(in.value(QLatin1String("cost"))));
        if (in.contains(QLatin1String("tracked")))
            item.tracked = in.value(QLatin1String("tracked")).toBool();
        if (in.contains(QLatin1String("sku")))
            item.sku = in.value(QLatin1String("sku")).toString();
        // A missing level in this chain reads as an empty object, so a single isEmpty test covers
        // an absent measurement as well as an absent weight.
        const QJsonObject weight = in.value(QLatin1String("measurement")).toObject().value(QLatin1String("weight")).toObject();
        if (!weight.isEmpty())
            item.weightKg = weight.value(QLatin1String("value")).toDouble();
    }
    return r.payload(f, errors,
        {{QStringLiteral("inventoryItem"), [&](const Selection& s) {
              return errors.isEmpty() ? r.object(inventoryItemType(), d.items[id], s.selections) : QJsonValue(QJsonValue::Null);
          }}});
}

// Works in two passes, first checking and then writing, so that a call with a bad metafield writes
// none of the others either.
QJsonValue metafieldsSet(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonArray inputs = r.args(f).value(QLatin1String("metafields")).toArray();
    QJsonArray errors;
    // Exactly 25 inputs still pass. Above that the loop below does not start, so the limit is the
    // only error reported.
    if (inputs.size() > 25)
        errors.append(userError(QJsonArray{QStringLiteral("metafields")},
            QStringLiteral("Exceeded the maximum metafields input limit of 25.")));
    for (qsizetype i = 0; errors.isEmpty() && i < inputs.size(); ++i) {
        const QJsonObject in = inputs[i].toObject();
        const QString type = in.value(QLatin1String("type")).toString();
        const QString value = in.value(QLatin1String("value")).toString();
        const QJsonArray at{QStringLiteral("metafields"), QString::number(i), QStringLiteral("value")};
        // Only the integer test writes to this flag; it is declared inside the loop so that each
        // row starts from true.
        bool ok = true;
        if (!d.products.contains(in.value(QLatin1String("ownerId")).toString()))
            errors.append(userError(QJsonArray{QStringLiteral("metafields"), QString::number(i), QStringLiteral("ownerId")},
                QStringLiteral("Owner does not exist")));
        else if (type == QLatin1String("number_integer") && (value.toLongLong(&ok), !ok))
            errors.append(userError(at, QStringLiteral("Value must be an integer.")));
        else if (type == QLatin1String("boolean") && value != QLatin1String("true") && value != QLatin1String("false"))
            errors.append(userError(at, QStringLiteral("Value must be true or false.")));
        else if (type == QLatin1String("json") && QJsonDocument::fromJson(value.toUtf8()).isNull())
            errors.append(userError(at, QStringLiteral("Value must be valid JSON.")));
    }
    QJsonArray written;
    if (errors.isEmpty()) {
        for (const QJsonValue& v : inputs) {
            const QJsonObject in = v.toObject();
            const QString key = in.value(QLatin1String("namespace")).toString(QStringLiteral("$app")) + u'.'
                + in.value(QLatin1String("key")).toString();
            Data::Product& p = d.products[in.value(QLatin1String("ownerId")).toString()];
            // insert replaces an entry that has the same key, so when two inputs name the same
            // product and key, the later one stands.
            p.metafields.insert(key, {in.value(QLatin1String("type")).toString(), in.value(QLatin1String("value")).toString()});
        }
    }
    return r.payload(f, errors,
        {{QStringLiteral("metafields"), [&](const Selection& s) {
              if (!errors.isEmpty())
                  return QJsonValue(QJsonValue::Null);
              QJsonArray out;
              for (const QJsonValue& v : inputs) {
                  const QJsonObject in = v.toObject();
                  const QString key =
                      in.value(QLatin1String("namespace")).toString() + u'.' + in.value(QLatin1String("key")).toString();
                  const Data::Product& p = d.products[in.value(QLatin1String("ownerId")).toString()];
                  out.append(r.object(metafieldType(), MetafieldAt{*p.metafields.constFind(key), key}, s.selections));
              }
              return QJsonValue(out);
          }}});
}

// Makes the product through addProduct and then fills in the texts that call does not take. The id
// stays empty unless the product was made, and the payload uses that as its sign of failure.
QJsonValue productCreate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    // The input is accepted under either argument name; "product" wins when it holds an object.
    const QJsonObject in = a.value(QLatin1String("product")).isObject() ? a.value(QLatin1String("product")).toObject()
                                                                          : a.value(QLatin1String("input")).toObject();
    QJsonArray errors;
    // Trimming serves the test only, so a title of spaces is refused, while one with spaces around
    // it is stored as sent.
    if (in.value(QLatin1String("title")).toString().trimmed().isEmpty())
        errors.append(userError(QJsonArray{QStringLiteral("title")}, QStringLiteral("Title can't be blank")));
    QString id;
    if (errors.isEmpty()) {
        QStringList tags;
        for (const QJsonValue& t : in.value(QLatin1String("tags")).toArray())
            tags.append(t.toString());
        // One price is passed, and it is zero, so a real price has to be set afterwards with
        // productVariantsBulkUpdate. Without a status in the input the product starts as ACTIVE.
        id = d.addProduct(in.value(QLatin1String("title")).toString(), {QStringLiteral("0.00")},
            in.value(QLatin1String("status")).toString(QStringLiteral("ACTIVE")), tags);
        Data::Product& p = d.products[id];
        p.vendor = in.value(QLatin1String("vendor")).toString();
        p.productType = in.value(QLatin1String("productType")).toString();
        p.templateSuffix = in.value(QLatin1String("templateSuffix")).toString();
        p.descriptionHtml = in.value(QLatin1String("descriptionHtml")).toString();
        // Follows product to variant to stock item and turns tracking off. first() needs a list
        // that is not empty, so this step depends on addProduct having given the product a
        // variant.
        d.items[d.variants[p.variantIds.first()].itemId].tracked = false;
    }
    return r.payload(f, errors,
        {{QStringLiteral("product"), [&](const Selection& s) {
              return id.isEmpty() ? QJsonValue(QJsonValue::Null) : r.object(productType(), d.products[id], s.selections);
          }}});
}

// Adds publications to those the product already has and removes none. One unknown publication
// stops the whole call, even when the others are known.
QJsonValue publishablePublish(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!d.products.contains(id))
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Resource does not exist")));
    QStringList publicationIds;
    for (const QJsonValue& in : a.value(QLatin1String("input")).toArray()) {
        const QString pub = in.toObject().value(QLatin1String("publicationId")).toString();
        const bool known = std::any_of(d.publications.begin(), d.publications.end(), [&](const Data::Publication& p) { return p.id == pub; });
        // The error path names the input as a whole, so two unknown publications give two equal
        // errors.
        if (!known)
            errors.append(userError(QJsonArray{QStringLiteral("input")}, QStringLiteral("Publication does not exist")));
        publicationIds.append(pub);
    }
    if (errors.isEmpty()) {
        for (const QString& pub : publicationIds) {
            // Publishing again to the same publication, or naming it twice in one call, leaves a
            // single entry.
            if (!d.products[id].publicationIds.contains(pub))
                d.products[id].publicationIds.append(pub);
        }
    }
    // The payload has no field of its own here, so success shows only as an empty list of errors.
    return r.payload(f, errors, {});
}

// Removes the product with its variants and their stock items, so that no entry is left behind
// that points to a missing parent.
QJsonValue productDelete(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QString id = r.args(f).value(QLatin1String("input")).toObject().value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!d.products.contains(id)) {
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Product does not exist")));
    } else {
        for (const QString& v : d.products[id].variantIds) {
            // The item has to go first, because its id is read from the variant. With the two
            // lines swapped, [] would create an empty variant again and the real item would stay.
            d.items.remove(d.variants[v].itemId);
            d.variants.remove(v);
        }
        d.products.remove(id);
        // The order is a list kept apart from the products themselves, so the id must be taken out
        // of both.
        d.productOrder.removeAll(id);
    }
    return r.payload(f, errors,
        {{QStringLiteral("deletedProductId"),
            [&](const Selection&) { return errors.isEmpty() ? QJsonValue(id) : QJsonValue(QJsonValue::Null); }}});
}

// Shifts stock by a difference. A wrong reason and a wrong name are both reported in one answer,
// but the rows are checked only when those two are right.
QJsonValue inventoryAdjustQuantities(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject in = r.args(f).value(QLatin1String("input")).toObject();
    const QString reason = in.value(QLatin1String("reason")).toString();
    const QJsonArray changes = in.value(QLatin1String("changes")).toArray();
    QJsonArray errors;
    if (!kAdjustmentReasons.contains(reason))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("reason")},
            QStringLiteral("The specified reason is invalid.")));
    if (in.value(QLatin1String("name")).toString() != QLatin1String("available"))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("name")},
            QStringLiteral("The quantity name must be available.")));
    checkStockedRows(d, changes, QStringLiteral("changes"), true, errors);
    if (errors.isEmpty()) {
        for (const QJsonValue& v : changes) {
            const QJsonObject c = v.toObject();
            Data::Level& level = d.items[c.value(QLatin1String("inventoryItemId")).toString()]
                                      .levels[c.value(QLatin1String("locationId")).toString()];
            // Available and on hand move by the same delta, so the gap between them is kept: 5
            // available of 8 on hand with a delta of -2 becomes 3 of 6. Rows for the same level
            // add up, and a row without a delta changes nothing.
            level.available += c.value(QLatin1String("delta")).toInteger();
            level.onHand += c.value(QLatin1String("delta")).toInteger();
        }
    }
    return adjustmentPayload(r, f, errors, in);
}

// Sets stock to a given number where inventoryAdjustQuantities shifts it. Both rely on
// checkStockedRows having found each level, as the [] lookups in the write loop would otherwise
// create one.
QJsonValue inventorySetQuantities(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject in = r.args(f).value(QLatin1String("input")).toObject();
    const QString reason = in.value(QLatin1String("reason")).toString();
    const QJsonArray quantities = in.value(QLatin1String("quantities")).toArray();
    QJsonArray errors;
    if (!kAdjustmentReasons.contains(reason))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("reason")},
            QStringLiteral("The specified reason is invalid.")));
    // With false the location itself is not looked up; the item only needs an active level under
    // that id.
    checkStockedRows(d, quantities, QStringLiteral("quantities"), false, errors);
    if (errors.isEmpty()) {
        for (const QJsonValue& v : quantities) {
            const QJsonObject q = v.toObject();
            Data::Level& level = d.items[q.value(QLatin1String("inventoryItemId")).toString()]
                                      .levels[q.value(QLatin1String("locationId")).toString()];
            const qint64 target = q.value(QLatin1String("quantity")).toInteger();
            // On hand moves by the change in available, so this must run before available is
            // overwritten, or the difference would be 0. With 5 available of 8 on hand and a
            // target of 2, on hand becomes 8 + (2 - 5) = 5 and available 2.
            level.onHand += target - level.available;
            level.available = target;
        }
    }
    return adjustmentPayload(r, f, errors, in);
}

// Starts stocking an item at a location. The checks go from item to location to level and stop at
// the first fault, so the level is read only for an item known to exist.
QJsonValue inventoryActivate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString itemId = a.value(QLatin1String("inventoryItemId")).toString();
    const QString locationId = a.value(QLatin1String("locationId")).toString();
    QJsonArray errors;
    // The pointer is null for an unknown location; such a location and an inactive one get the
    // same error.
    const Data::Location* location = d.findLocation(locationId);
    if (!d.items.contains(itemId))
        errors.append(userError(QJsonArray{QStringLiteral("inventoryItemId")}, QStringLiteral("Inventory item does not exist")));
    else if (!location || !location->isActive)
        errors.append(userError(QJsonArray{QStringLiteral("locationId")}, QStringLiteral("The location couldn't be found.")));
    else if (d.items[itemId].levels.contains(locationId) && d.items[itemId].levels[locationId].active)
        errors.append(userError(QJsonArray{QStringLiteral("inventoryItemId")},
            QStringLiteral("The inventory item is already stocked at this location.")));
    if (errors.isEmpty()) {
        // Without an available argument the item is stocked with 0.
        d.stock(itemId, locationId, a.value(QLatin1String("available")).toInteger(0));
    }
    return r.payload(f, errors,
        {{QStringLiteral("inventoryLevel"), [&](const Selection& s) {
              // Read after stock() has run, so the answer shows the new level. LevelAt pairs the
              // item with the location id that picks the level out of it.
              return errors.isEmpty() ? r.object(inventoryLevelType(), LevelAt{d.items[itemId], locationId}, s.selections)
                                      : QJsonValue(QJsonValue::Null);
          }}});
}

// Stops stocking an item at one location. The call names only the level, so the item is found
// first through levelItemId, and an empty answer means that no such level exists.
QJsonValue inventoryDeactivate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QString levelId = r.args(f).value(QLatin1String("inventoryLevelId")).toString();
    const QString itemId = d.levelItemId(levelId);
    QJsonArray errors;
    if (itemId.isEmpty()) {
        errors.append(userError(QJsonArray{QStringLiteral("inventoryLevelId")}, QStringLiteral("Inventory level does not exist")));
    } else {
        Data::Item& item = d.items[itemId];
        // Counted over all the item's levels before one is changed. With two active levels the
        // first can be deactivated, and a call for the other is then refused because the count is
        // 1.
        const qsizetype active = std::count_if(item.levels.begin(), item.levels.end(), [](const Data::Level& l) { return l.active; });
        for (auto it = item.levels.begin(); it != item.levels.end(); ++it) {
            // The levels are keyed by location, not by their own id, so the right one has to be
            // found by walking through them.
            if (it->id != levelId)
                continue;
            if (active <= 1)
                errors.append(userError(QJsonArray{QStringLiteral("inventoryLevelId")},
                    QStringLiteral("The product couldn't be unstocked because products need to be stocked at a minimum "
                                   "of 1 location.")));
            else if (it->committed > 0)
                errors.append(userError(QJsonArray{QStringLiteral("inventoryLevelId")},
                    QStringLiteral("The inventory level has committed quantities and can't be deactivated.")));
            else {
                // The level stays in the map and is only marked inactive with its stock cleared.
                // checkStockedRows then treats it as not stocked, and inventoryActivate may take
                // it up again.
                it->active = false;
                it->available = 0;
                it->onHand = 0;
            }
        }
    }
    return r.payload(f, errors, {});
}

} // namespace

// The entry point for mutations: it ties each field name to its resolver and is built once, on the
// first call.
const ObjectType<Root>& mutationRoot()
{
    // The table is filled inside a lambda because the type is const once it is made, and the other
    // groups have to be merged in before that.
    static const ObjectType<Root> type = [] {
        ObjectType<Root> root{QStringLiteral("Mutation"),
        {
            {QStringLiteral("productVariantsBulkUpdate"), rootField(productVariantsBulkUpdate)},
            {QStringLiteral("inventoryItemUpdate"), rootField(inventoryItemUpdate)},
            {QStringLiteral("metafieldsSet"), rootField(metafieldsSet)},
            {QStringLiteral("productCreate"), rootField(productCreate)},
            {QStringLiteral("publishablePublish"), rootField(publishablePublish)},
            {QStringLiteral("productDelete"), rootField(productDelete)},
            {QStringLiteral("inventoryAdjustQuantities"), rootField(inventoryAdjustQuantities)},
            {QStringLiteral("inventorySetQuantities"), rootField(inventorySetQuantities)},
            {QStringLiteral("inventoryActivate"), rootField(inventoryActivate)},
            {QStringLiteral("inventoryDeactivate"), rootField(inventoryDeactivate)},
            {QStringLiteral("customerCreate"), rootField(customerCreate)},
            {QStringLiteral("customerDelete"), rootField(customerDelete)},
        }};
        // insert with a whole table replaces fields of the same name, so a mutation name used in
        // two groups would silently keep only the one merged last.
        root.fields.insert(draftOrderMutations());
        root.fields.insert(fulfilmentMutations());
        root.fields.insert(orderMutations());
        root.fields.insert(giftCardMutations());
        return root;
    }();
    return type;
}

} // namespace ravelin::fakes::shopify_schema
