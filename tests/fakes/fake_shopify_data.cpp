/*
 * Seeds the fake store's records and keeps them linked by global id. Ids come from one counter in
 * nextId, which also notes when each was made, so that listed can hide a record from searches
 * until the lag has passed. Products, variants, items and orders sit in hashes, with separate
 * lists keeping the order of products and orders. The sorted view of orders is cached, and
 * addOrder marks it stale through ordersChanged.
 */
#include "fakes/fake_shopify_data.h"

#include <algorithm>

namespace ravelin::fakes {

FakeShopifyData::FakeShopifyData()
{
    shop.address = QJsonObject{{QStringLiteral("address1"), QStringLiteral("12 Harbour Street")},
        {QStringLiteral("address2"), QJsonValue::Null}, {QStringLiteral("city"), QStringLiteral("Whitby")},
        {QStringLiteral("province"), QStringLiteral("North Yorkshire")}, {QStringLiteral("zip"), QStringLiteral("YO21 3AA")}};
}

QString FakeShopifyData::nextId(const QString& type)
{
    // The counter is shared by all types and starts at 1000, so a first product with one price
    // takes Product/1001, ProductVariant/1002 and InventoryItem/1003.
    const QString id = QStringLiteral("gid://shopify/%1/%2").arg(type).arg(++lastId_);
    madeAt_.insert(id, std::chrono::steady_clock::now());
    return id;
}

bool FakeShopifyData::listed(const QString& id) const
{
    if (listingLagMs <= 0)
        return true;
    const auto made = madeAt_.constFind(id);
    // An id that nextId did not make has no time noted and counts as listed. With a lag of 500, a
    // record 200 ms old is still hidden.
    return made == madeAt_.constEnd() || std::chrono::steady_clock::now() - *made >= std::chrono::milliseconds(listingLagMs);
}

QString FakeShopifyData::changeStamp()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Whole seconds are compared because the text drops the rest. Calls at 10:00:00.2 and
    // 10:00:00.7 give 10:00:00 and 10:00:01, so quick changes can run ahead of the clock.
    lastChange_ = lastChange_.isValid() && now.toSecsSinceEpoch() <= lastChange_.toSecsSinceEpoch() ? lastChange_.addSecs(1)
                                                                                                    : now;
    return lastChange_.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString FakeShopifyData::addLocation(const QString& name, bool active, const QString& city)
{
    Location location;
    location.id = nextId(QStringLiteral("Location"));
    location.name = name;
    location.isActive = active;
    location.city = city;
    locations.append(location);
    return location.id;
}

QString FakeShopifyData::addProduct(
    const QString& title, const QStringList& variantPrices, const QString& status, const QStringList& tags)
{
    Product p;
    p.id = nextId(QStringLiteral("Product"));
    p.title = title;
    p.status = status;
    p.tags = tags;
    for (qsizetype i = 0; i < variantPrices.size(); ++i) {
        Variant v;
        v.id = nextId(QStringLiteral("ProductVariant"));
        // A lone variant keeps the "Default Title" it starts with; two prices give "Option 1" and
        // "Option 2".
        if (variantPrices.size() > 1)
            v.title = QStringLiteral("Option %1").arg(i + 1);
        v.price = variantPrices[i];
        v.updatedAt = changeStamp();
        Item item;
        item.id = nextId(QStringLiteral("InventoryItem"));
        v.itemId = item.id;
        items.insert(item.id, item);
        variants.insert(v.id, v);
        p.variantIds.append(v.id);
    }
    products.insert(p.id, p);
    productOrder.append(p.id);
    return p.id;
}

void FakeShopifyData::stock(const QString& itemId, const QString& locationId, qint64 available)
{
    Item& it = items[itemId];
    if (!it.levels.contains(locationId)) {
        Level level;
        // The id ends in the item's own number, as in InventoryLevel/1004?inventory_item_id=1003.
        // Restocking skips this block, so a level keeps its id and its place in levelOrder.
        level.id = QStringLiteral("gid://shopify/InventoryLevel/%1?inventory_item_id=%2")
                       .arg(++lastId_)
                       .arg(itemId.section(u'/', -1));
        it.levels.insert(locationId, level);
        it.levelOrder.append(locationId);
    }
    Level& level = it.levels[locationId];
    level.active = true;
    level.available = available;
    // Committed stock is still on the shelf: 10 available with 3 committed makes 13 on hand.
    level.onHand = available + level.committed;
}

QString FakeShopifyData::addPublication(const QString& name)
{
    const QString id = nextId(QStringLiteral("Publication"));
    publications.append({id, name});
    return id;
}

const FakeShopifyData::Location* FakeShopifyData::findLocation(const QString& id) const
{
    // The pointer given back reaches into the list and holds only until locations changes.
    for (const Location& l : locations) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

QString FakeShopifyData::levelItemId(const QString& levelId) const
{
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        for (const Level& level : it->levels) {
            if (level.id == levelId)
                return it.key();
        }
    }
    return {};
}

QString FakeShopifyData::addOrder(Order order, const QString& locationId)
{
    if (order.id.isEmpty())
        order.id = nextId(QStringLiteral("Order"));
    // The order is not in the hash yet, so the first one is named "#1001".
    if (order.name.isEmpty())
        order.name = QStringLiteral("#%1").arg(orders.size() + 1001);
    FulfillmentOrder fo{nextId(QStringLiteral("FulfillmentOrder")), order.id, locationId};
    // Lines are taken by reference so that new ids reach the stored order as well as the
    // fulfilment order's lines.
    for (OrderLine& line : order.lines) {
        if (line.id.isEmpty())
            line.id = nextId(QStringLiteral("LineItem"));
        fo.lines.append({nextId(QStringLiteral("FulfillmentOrderLineItem")), line.id, line.quantity, line.quantity});
    }
    if (!locationId.isEmpty()) {
        order.fulfillmentOrderIds.append(fo.id);
        fulfillmentOrders.insert(fo.id, fo);
    }
    orders.insert(order.id, order);
    orderOrder.append(order.id);
    ordersChanged();
    return order.id;
}

const QList<FakeShopifyData::CreatedOrder>& FakeShopifyData::ordersByCreation() const
{
    // The size check also catches orders added or removed without ordersChanged, but a changed
    // creation time needs that call.
    if (byCreationValid_ && byCreation_.size() == orderOrder.size())
        return byCreation_;
    byCreation_.clear();
    byCreation_.reserve(orderOrder.size());
    // The place is noted before sorting, while it is still the index in orderOrder.
    for (qsizetype place = 0; place < orderOrder.size(); ++place)
        byCreation_.append({orders.value(orderOrder[place]).createdAt, orderOrder[place], place});
    std::sort(byCreation_.begin(), byCreation_.end(), [](const CreatedOrder& x, const CreatedOrder& y) {
        return x.createdAt != y.createdAt ? x.createdAt < y.createdAt : x.id < y.id;
    });
    byCreationValid_ = true;
    return byCreation_;
}

} // namespace ravelin::fakes
