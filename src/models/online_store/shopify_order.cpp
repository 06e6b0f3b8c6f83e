/*
 * Builds a ShopifyOrder from one JSON order node and answers questions about it.
 * ShopifyOrder::fromJson reads through a NodeReader, which throws on the first value of a wrong
 * kind, passes line nodes to OrderLineItem::fromJson and gathers the fulfilment orders into
 * location names, id lists and variants by location. The queries after it work from those stored
 * fields alone. OrderLineKeys::give is a separate step that has to run once the lines are in
 * place, since a later change to lineItems leaves keyedLines out of step.
 */
#include "models/online_store/shopify_order.h"

#include "platform/error.h"
#include "platform/whole_number.h"
#include "utils/exact_decimal.h"

#include <QJsonArray>

#include <cmath>

namespace ravelin {

namespace {

// Reads the order and line nodes strictly: a required key missing or any value of
// the wrong kind fails the read with the place it happened; absent and null are the
// same.
class NodeReader {
public:
    // The given text says which node was being read and opens each error message, so an order's id
    // in it leads straight to the order that failed.
    explicit NodeReader(QString what) : what_(std::move(what)) {}

    // Since this never returns, the readers can use a value right after their check, with no else
    // branch.
    [[noreturn]] void fail(const char* key, const char* problem) const
    {
        // One arg call with all three texts fills the places in a single pass, so a percent sign
        // and digit inside an id is not taken for a placeholder.
        throw Error(QStringLiteral("Cannot read %1: \"%2\" %3").arg(what_, QLatin1String(key), QLatin1String(problem)));
    }

    // An empty text counts as present here; callers that want it treated as absent pass the result
    // through nonEmpty or test it themselves.
    std::optional<QString> text(const QJsonObject& parent, const char* key) const
    {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            fail(key, "is not text");
        return v.toString();
    }
    // Null fails as missing, just as an absent key does, but an empty text is accepted.
    QString requiredText(const QJsonObject& parent, const char* key) const
    {
        std::optional<QString> t = text(parent, key);
        if (!t)
            fail(key, "is missing");
        return *t;
    }
    std::optional<QJsonObject> object(const QJsonObject& parent, const char* key) const
    {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isObject())
            fail(key, "is not an object");
        return v.toObject();
    }
    // The object at the path, or an empty one where any step is absent.
    QJsonObject path(const QJsonObject& parent, std::initializer_list<const char*> keys) const
    {
        // Each step looks inside the object the last one found. After a gap the remaining keys are
        // looked up in an empty object, so the result stays empty, while a step that is present
        // but not an object still fails.
        QJsonObject at = parent;
        for (const char* key : keys)
            at = object(at, key).value_or(QJsonObject());
        return at;
    }
    bool boolean(const QJsonObject& parent, const char* key) const
    {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            fail(key, "is not true or false");
        return v.toBool();
    }
    // For a plain array directly under the key; a connection keeps its array one level lower and
    // goes through nodes instead.
    QList<QJsonObject> list(const QJsonObject& parent, const char* key) const { return objects(parent.value(QLatin1String(key)), key); }
    // The nodes of a connection.
    QList<QJsonObject> nodes(const QJsonObject& parent, const char* key) const
    {
        // Errors about the inner array name the connection's key, because that is the key handed
        // on to objects.
        const std::optional<QJsonObject> connection = object(parent, key);
        return connection ? objects(connection->value(QLatin1String("nodes")), key) : QList<QJsonObject>();
    }
    QStringList texts(const QJsonObject& parent, const char* key) const
    {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(key, "is not a list");
        QStringList out;
        // A null element fails the read, although a null in place of the whole list gives an empty
        // one.
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString())
                fail(key, "holds something that is not text");
            out.append(e.toString());
        }
        return out;
    }
    // The amount text of a money bag ({"shopMoney": {"amount"}}).
    std::optional<QString> amount(const QJsonObject& parent, const char* key) const
    {
        return text(path(parent, {key, "shopMoney"}), "amount");
    }

private:
    // Takes the value and not its parent, so that list and nodes can share it; the key serves only
    // the error text.
    QList<QJsonObject> objects(const QJsonValue& v, const char* key) const
    {
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(key, "is not a list");
        QList<QJsonObject> out;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isObject())
                fail(key, "holds something that is not an object");
            out.append(e.toObject());
        }
        return out;
    }

    QString what_;
};

// Joins the parts that are present and not empty: "1 High Street", an empty second line and
// "Leeds" give "1 High Street, Leeds". An address object with no usable part gives nothing, the
// same as no address, which is why fromJson records hasShippingAddress separately.
std::optional<QString> addressLine(const NodeReader& read, const std::optional<QJsonObject>& address)
{
    if (!address)
        return std::nullopt;
    QStringList parts;
    for (const char* key : {"address1", "address2", "city", "province", "zip", "country"}) {
        const std::optional<QString> part = read.text(*address, key);
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Whether the text, lower-cased, starts with the lower-case ASCII prefix: compared
// unit by unit, since only ASCII letters lower-case into ASCII ones (reports ask this of
// every order).
bool startsWithLowered(QStringView text, QStringView asciiPrefix)
{
    // Keeps the loop below from indexing past the end of a shorter text.
    if (text.size() < asciiPrefix.size())
        return false;
    for (qsizetype i = 0; i < asciiPrefix.size(); ++i) {
        // Only A to Z are shifted, by 32, so "Staff:" matches "staff:". The prefix itself is not
        // lowered and must already be in lower case.
        char16_t u = text[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u += u'a' - u'A';
        if (u != asciiPrefix[i].unicode())
            return false;
    }
    return true;
}

} // namespace

double poundsOf(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const double value = text->toDouble(&ok);
    // QString also parses "inf" and "nan" as numbers; without the finite check one such text would
    // spoil every sum it is added to.
    return ok && std::isfinite(value) ? value : 0;
}

qint64 penceOf(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    // Works from the decimal digits and not through poundsOf: "19.99" gives 1999, whereas 19.99
    // times 100 as a double falls just short of it.
    const std::optional<ExactDecimal> amount = readExactDecimal(*text);
    return amount ? amount->scaledTo(2) : 0;
}

// Uses the variant's current price, not soldUnitPrice, so the result can differ from what was
// charged. Three at "4.50" give 13.5; a line whose variant is gone has no price and gives 0.
double OrderLineItem::grossLineValue() const { return poundsOf(price) * static_cast<double>(quantity); }

OrderLineItem OrderLineItem::fromJson(const QJsonObject& node)
{
    const NodeReader read(QStringLiteral("an order line"));
    OrderLineItem line;
    line.title = read.requiredText(node, "title");
    const QJsonValue quantity = node.value(QLatin1String("quantity"));
    if (quantity.isUndefined() || quantity.isNull())
        read.fail("quantity", "is missing");
    // The bounds keep the quantity where a double still holds whole numbers exactly. A quantity
    // written as text, such as "2", is not a JSON number and is refused below.
    const std::optional<qint64> whole = quantity.isDouble()
        ? platform::wholeWithin<qint64>(quantity.toDouble(), -platform::kLargestExactWhole, platform::kLargestExactWhole)
        : std::nullopt;
    // No whole number equals 2.5, so comparing back rejects fractions. The emptiness test has to
    // come first, because the comparison dereferences the result.
    if (!whole || double(*whole) != quantity.toDouble())
        read.fail("quantity", "is not a whole number");
    line.quantity = *whole;
    const std::optional<QJsonObject> variant = read.object(node, "variant");
    // A missing variant is allowed and leaves the price and variant id unset; the SKU then gets a
    // second chance from the line itself.
    if (variant) {
        line.variantId = read.text(*variant, "id");
        line.sku = read.text(*variant, "sku");
        line.price = read.text(*variant, "price");
    }
    // The SKU the line was sold under, for a line whose variant has gone since.
    if (!line.sku)
        line.sku = read.text(node, "sku");
    line.variantTitle = read.text(node, "variantTitle");
    line.productType = read.text(read.path(node, {"product"}), "productType");
    line.isGiftCard = read.boolean(node, "isGiftCard");
    line.soldUnitPrice = read.amount(node, "originalUnitPriceSet");
    // An allocation without a readable amount adds 0 and does not stop the sum.
    for (const QJsonObject& allocation : read.list(node, "discountAllocations"))
        line.discountAllocated += poundsOf(read.amount(allocation, "allocatedAmountSet"));
    return line;
}

void OrderLineKeys::give(ShopifyOrder& order)
{
    // Each text is keyed in the index passed in, so a SKU key and a variant key with the same
    // number have nothing to do with each other.
    const auto keyOf = [](TextIndex& index, const std::optional<QString>& text) {
        return text && !text->isEmpty() ? qint32(index.add(*text)) : qint32(-1);
    };
    // Clearing first means that a second call replaces the entries and does not double them.
    order.keyedLines.clear();
    order.keyedLines.reserve(order.lineItems.size());
    // Every line gets an entry, even when both its keys are -1, so position i in keyedLines always
    // describes position i in lineItems.
    for (const OrderLineItem& line : order.lineItems)
        order.keyedLines.append({keyOf(skus, line.sku), keyOf(variantIds, line.variantId), line.quantity});
}

ShopifyOrder ShopifyOrder::fromJson(const QJsonObject& node)
{
    ShopifyOrder order;
    // The id is read first with a general description, so that the reader made from it can name
    // the order in every later error.
    order.id = NodeReader(QStringLiteral("an order")).requiredText(node, "id");
    const NodeReader read(QStringLiteral("order ") + order.id);
    order.name = read.requiredText(node, "name");
    order.email = read.text(node, "email");
    const QString created = read.requiredText(node, "createdAt");
    order.createdAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!order.createdAt.isValid())
        read.fail("createdAt", "is not an ISO-8601 time");
    // Stored in UTC whatever offset the text carried: 10:00 at +01:00 becomes 09:00. Validity is
    // checked before this, while the error can still name the key.
    order.createdAt = order.createdAt.toUTC();
    order.displayFinancialStatus = read.text(node, "displayFinancialStatus").value_or(QString());
    order.displayFulfillmentStatus = read.text(node, "displayFulfillmentStatus").value_or(QString());
    // The amount and its currency come from the same shopMoney object, so they belong together;
    // each has its own default when absent.
    const QJsonObject total = read.path(node, {"totalPriceSet", "shopMoney"});
    order.totalPrice = read.text(total, "amount").value_or(QStringLiteral("0.00"));
    order.currencyCode = read.text(total, "currencyCode").value_or(QStringLiteral("GBP"));
    for (const QJsonObject& line : read.nodes(node, "lineItems"))
        order.lineItems.append(OrderLineItem::fromJson(line));
    order.totalRefunded = poundsOf(read.amount(node, "totalRefundedSet"));
    order.paymentGatewayNames = read.texts(node, "paymentGatewayNames");
    for (const QJsonObject& t : read.list(node, "transactions")) {
        const bool giftCard = read.text(t, "gateway").value_or(QString()).toLower().contains(QLatin1String("gift_card"));
        const QString status = read.text(t, "status").value_or(QString()).toUpper();
        const QString kind = read.text(t, "kind").value_or(QString()).toUpper();
        // Only money actually taken counts. An authorisation is left out because its capture would
        // count the same money again, and refunds do not reduce the sum.
        if (giftCard && status == QLatin1String("SUCCESS") && (kind == QLatin1String("SALE") || kind == QLatin1String("CAPTURE")))
            order.giftCardPaid += poundsOf(read.amount(t, "amountSet"));
    }

    const std::optional<QJsonObject> shipping = read.object(node, "shippingAddress");
    // True for any address object, even one without a usable line; isOnlineSale falls back on this
    // flag.
    order.hasShippingAddress = shipping.has_value();
    if (shipping) {
        order.shippingName = read.text(*shipping, "name");
        order.shippingPhone = read.text(*shipping, "phone");
    }
    order.shippingAddressLine = addressLine(read, shipping);
    order.billingAddressLine = addressLine(read, read.object(node, "billingAddress"));
    const QList<QJsonObject> shippingLines = read.nodes(node, "shippingLines");
    // Only the first shipping line gives the method and price; further ones are ignored.
    if (!shippingLines.isEmpty()) {
        order.shippingMethod = read.text(shippingLines.first(), "title");
        order.shippingPrice = read.amount(shippingLines.first(), "originalPriceSet");
    }

    const QList<QJsonObject> fulfillments = read.list(node, "fulfillments");
    if (!fulfillments.isEmpty())
        order.fulfillmentLocationName = read.text(read.path(fulfillments.first(), {"location"}), "name");
    const QList<QJsonObject> fulfillmentOrders = read.nodes(node, "fulfillmentOrders");
    // The assigned location stands in only when the first fulfilment gave no location name.
    if (!order.fulfillmentLocationName && !fulfillmentOrders.isEmpty())
        order.fulfillmentLocationName = read.text(read.path(fulfillmentOrders.first(), {"assignedLocation"}), "name");
    for (const QJsonObject& fo : fulfillmentOrders) {
        const QString id = read.text(fo, "id").value_or(QString());
        const QString status = read.text(fo, "status").value_or(QString()).toUpper();
        const QJsonObject assigned = read.path(fo, {"assignedLocation"});
        const std::optional<QString> locationName = nonEmpty(read.text(assigned, "name"));
        // Finished fulfilment orders add no name here. Repeats are dropped and the order of first
        // meeting is kept, which is the order fulfillmentLocationLabel joins them in.
        if (status != QLatin1String("CLOSED") && status != QLatin1String("CANCELLED") && locationName
            && !order.fulfillmentLocationNames.contains(*locationName))
            order.fulfillmentLocationNames.append(*locationName);
        if (status == QLatin1String("OPEN") || status == QLatin1String("IN_PROGRESS"))
            order.openFulfillmentOrderIds.append(id);
        if (status == QLatin1String("ON_HOLD")) {
            // The reason comes from the first held fulfilment order alone. This test relies on the
            // id being appended after it; if that first one has no reason, later ones are not
            // asked.
            if (order.onHoldFulfillmentOrderIds.isEmpty()) {
                const QList<QJsonObject> holds = read.list(fo, "fulfillmentHolds");
                if (!holds.isEmpty())
                    order.holdReason = nonEmpty(read.text(holds.first(), "reasonNotes"));
            }
            order.onHoldFulfillmentOrderIds.append(id);
        }
        // Gathered whatever the status, so closed and cancelled fulfilment orders are included,
        // unlike in the names above.
        LocationVariants at{read.text(read.path(assigned, {"location"}), "id").value_or(QString()), {}};
        for (const QJsonObject& line : read.nodes(fo, "lineItems")) {
            const std::optional<QString> variantId = read.text(read.path(line, {"lineItem", "variant"}), "id");
            if (variantId)
                at.variantIds.append(*variantId);
        }
        // An entry with a location but no variants is still kept, which makes variantsAtLocation
        // answer with a set and not with nothing.
        if (!at.locationId.isEmpty())
            order.locationVariants.append(std::move(at));
    }
    // Reached with an empty list when, for example, every fulfilment order is closed; the single
    // name then fills it, so both fields agree.
    if (order.fulfillmentLocationNames.isEmpty() && order.fulfillmentLocationName)
        order.fulfillmentLocationNames.append(*order.fulfillmentLocationName);
    if (!fulfillmentOrders.isEmpty()) {
        const QJsonObject& first = fulfillmentOrders.first();
        order.deliveryMethodType = read.text(read.path(first, {"deliveryMethod"}), "methodType");
        // An absent delivery method compares unequal to the text, so it gives false without a
        // separate check.
        order.pickupInProgress = order.deliveryMethodType == QLatin1String("PICK_UP")
            && read.text(first, "status").value_or(QString()).toUpper() == QLatin1String("IN_PROGRESS");
    }

    order.note = read.text(node, "note");
    order.closed = read.boolean(node, "closed");
    const QJsonObject channel = read.path(node, {"channelInformation"});
    order.channelHandle = read.text(read.path(channel, {"channelDefinition"}), "handle");
    order.channelAppTitle = read.text(read.path(channel, {"app"}), "title");
    order.tags = read.texts(node, "tags");
    return order;
}

bool ShopifyOrder::isCollectInShop() const { return deliveryMethodType == QLatin1String("PICK_UP"); }

// Goes from the strongest evidence to the weakest: the channel handle, then words in the app
// title, then pick-up, then the shipping address. The order matters: an "online_store" order
// collected in the shop is still online, while a pick-up order without channel details is not.
bool ShopifyOrder::isOnlineSale() const
{
    if (channelHandle == QLatin1String("online_store"))
        return true;
    if (channelHandle == QLatin1String("point_of_sale"))
        return false;
    const QString app = channelAppTitle.value_or(QString()).toLower();
    if (app.contains(QLatin1String("point of sale")))
        return false;
    if (app.contains(QLatin1String("online store")))
        return true;
    if (isCollectInShop())
        return false;
    return hasShippingAddress;
}

std::optional<QString> ShopifyOrder::salesperson() const
{
    static constexpr QStringView prefix = u"staff:";
    for (const QString& tag : tags) {
        // Skips a bare "staff:" as well as tags without the prefix. A tag with only spaces after
        // it is passed over below, and the search goes on to the next tag.
        if (tag.size() <= prefix.size() || !startsWithLowered(tag, prefix))
            continue;
        // Case is ignored only in the prefix; the name keeps its own: "Staff: Till Two" gives
        // "Till Two".
        const QStringView name = QStringView(tag).mid(prefix.size()).trimmed();
        if (!name.isEmpty())
            return name.toString();
    }
    return std::nullopt;
}

// Tags are matched whole and case-sensitively here, unlike the "staff:" prefix.
bool ShopifyOrder::isReadyToCollect() const { return pickupInProgress || tags.contains(QStringLiteral("ready-to-collect")); }

bool ShopifyOrder::isShelfPicked() const { return tags.contains(QStringLiteral("shelf-picked")); }

std::optional<QString> ShopifyOrder::fulfillmentLocationLabel() const
{
    if (!fulfillmentLocationNames.isEmpty())
        return fulfillmentLocationNames.join(QStringLiteral(" + "));
    return fulfillmentLocationName;
}

// The name must match exactly, including case. An order with two names in the list is fulfilled at
// both; the single name is compared only when the list is empty, and an absent one matches
// nothing.
bool ShopifyOrder::isFulfilledAt(const QString& locationName) const
{
    if (!fulfillmentLocationNames.isEmpty())
        return fulfillmentLocationNames.contains(locationName);
    return fulfillmentLocationName == locationName;
}

std::optional<QSet<QString>> ShopifyOrder::variantsAtLocation(const QString& locationId) const
{
    // Nothing known about locations differs from an empty set, which means that the order ships
    // from known places but no variant leaves this one.
    if (locationVariants.isEmpty())
        return std::nullopt;
    // Several fulfilment orders can share a location, so their sizes are added up first to reserve
    // once. The sum is an upper bound, as the set drops variants that repeat.
    qsizetype there = 0;
    for (const LocationVariants& at : locationVariants) {
        if (at.locationId == locationId)
            there += at.variantIds.size();
    }
    QSet<QString> variants;
    variants.reserve(there);
    for (const LocationVariants& at : locationVariants) {
        if (at.locationId == locationId) {
            for (const QString& id : at.variantIds)
                variants.insert(id);
        }
    }
    return variants;
}

} // namespace ravelin
