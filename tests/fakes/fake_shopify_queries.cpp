// The query root and the object types that queries reach.
#include "fakes/fake_shopify_schema.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ravelin::fakes::shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using Product = Data::Product;
using Variant = Data::Variant;
using Item = Data::Item;
using Location = Data::Location;
using Publication = Data::Publication;

// Nothing in the data has this shape, so the quantities field of InventoryLevel builds one for
// each name asked for. The zero default is the answer for names that are accepted but have no
// counter.
struct Quantity {
    QString name;
    qint64 quantity = 0;
};

// Makes a resolver that ignores the object and the selection. The lambda keeps its own copy of the
// text, because the static field tables that hold it outlive the string passed in.
template <typename T>
typename ObjectType<T>::Field constant(const QString& value)
{
    return [value](Resolver&, const T&, const Selection&) -> QJsonValue { return value; };
}

// Like the other type functions here, this builds its table on the first call and hands out the
// same reference after that. Types that refer to each other, such as variant and inventory item,
// do so inside field lambdas, which run only while a query is answered. Calling another type
// function straight from an initialiser could re-enter a static that is still being built.
const ObjectType<Data::Shop>& shopType()
{
    static const ObjectType<Data::Shop> type{QStringLiteral("Shop"),
        {
            {QStringLiteral("name"), member(&Data::Shop::name)},
            {QStringLiteral("myshopifyDomain"), member(&Data::Shop::domain)},
            {QStringLiteral("currencyCode"), constant<Data::Shop>(QStringLiteral("GBP"))},
            {QStringLiteral("shopAddress"),
                [](Resolver&, const Data::Shop& shop, const Selection& s) -> QJsonValue {
                    // The address is read by field name with no list of known names, so a name it
                    // lacks gives null and not an unknown field error.
                    return Resolver::project(s.selections, QStringLiteral("ShopAddress"), [&](const Selection& a) {
                        const QJsonValue v = shop.address.value(a.name);
                        // A missing key reads as undefined, and Qt removes a key that is set to
                        // undefined, so null is what keeps the field in the response.
                        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
                    });
                }},
        }};
    return type;
}

// The product serves as its own image object, since the URL it holds is all that an image can be
// asked for here.
const ObjectType<Product>& imageType()
{
    static const ObjectType<Product> type{QStringLiteral("Image"), {{QStringLiteral("url"), member(&Product::imageUrl)}}};
    return type;
}

// The object behind this type is the bare amount text. It goes out as a JSON string, so "12.50"
// keeps its last zero. The currency is fixed and has to match the currencyCode of the shop.
const ObjectType<QString>& moneyType()
{
    static const ObjectType<QString> type{QStringLiteral("MoneyV2"),
        {
            {QStringLiteral("amount"), [](Resolver&, const QString& amount, const Selection&) -> QJsonValue { return amount; }},
            {QStringLiteral("currencyCode"), constant<QString>(QStringLiteral("GBP"))},
        }};
    return type;
}

const ObjectType<Quantity>& quantityType()
{
    static const ObjectType<Quantity> type{QStringLiteral("InventoryQuantity"),
        {{QStringLiteral("name"), member(&Quantity::name)}, {QStringLiteral("quantity"), member(&Quantity::quantity)}}};
    return type;
}

const ObjectType<Location>& locationAddressType()
{
    static const ObjectType<Location> type{QStringLiteral("LocationAddress"),
        {{QStringLiteral("city"), textOrNull(&Location::city)}, {QStringLiteral("countryCode"), member(&Location::countryCode)}}};
    return type;
}

const ObjectType<Publication>& publicationType()
{
    static const ObjectType<Publication> type{QStringLiteral("Publication"),
        {{QStringLiteral("id"), member(&Publication::id)}, {QStringLiteral("name"), member(&Publication::name)}}};
    return type;
}

// Any object by its global id.
QJsonValue node(Resolver& r, const QString& id, const gql::SelectionSet& set)
{
    // Each contains check comes before operator[], which on a non-const Qt container adds an empty
    // entry for an id it lacks. An id found in none of the three is tried as a location last.
    Data& d = r.data();
    if (d.products.contains(id))
        return r.object(productType(), d.products[id], set);
    if (d.variants.contains(id))
        return r.object(variantType(), d.variants[id], set);
    if (d.items.contains(id))
        return r.object(inventoryItemType(), d.items[id], set);
    return r.objectOrNull(locationType(), d.findLocation(id), set);
}

// Shared by the node, product, productVariant and location fields, so the id alone decides which
// type answers, not the name of the field.
QJsonValue byId(Resolver& r, const Selection& f) { return node(r, r.args(f).value(QLatin1String("id")).toString(), f.selections); }

QJsonValue inventoryItem(Resolver& r, const Selection& f)
{
    // The prefix is checked before the shared lookup, so the id of a product or variant gives null
    // here. A missing id reads as an empty string and gives null too.
    if (!r.args(f).value(QLatin1String("id")).toString().startsWith(QLatin1String("gid://shopify/InventoryItem/")))
        return QJsonValue::Null;
    return byId(r, f);
}

// Appends one result for each id in the order given, so an unknown or repeated id still takes its
// own place and callers can match results by position.
QJsonValue nodes(Resolver& r, const Selection& f)
{
    QJsonArray out;
    for (const QJsonValue& id : r.args(f).value(QLatin1String("ids")).toArray())
        out.append(node(r, id.toString(), f.selections));
    return out;
}

// Walks productOrder from the cursor, gathers the matches for one page, lets connection shape that
// short list, then corrects the page info. Say positions 0, 2 and 5 match and first is 2: it takes
// 0 and 2, and meeting 5 sets more. The end cursor encodes 2, so the next page starts looking at
// 3.
QJsonValue products(Resolver& r, const Selection& f)
{
    const Data& d = r.data();
    const QJsonObject a = r.args(f);
    QSet<QString> statuses;
    // Several status terms widen the filter: "status:active status:draft" accepts both ACTIVE and
    // DRAFT. The terms are put in upper case because they are compared exactly with the stored
    // status. With no such term the filter is off.
    static const QRegularExpression status(QStringLiteral("status:(\\w+)"));
    for (auto m = status.globalMatch(a.value(QLatin1String("query")).toString()); m.hasNext();)
        statuses.insert(m.next().captured(1).toUpper());
    // A quoted title term finds the products whose titles hold it, without case.
    static const QRegularExpression titled(QStringLiteral("title:\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch title = titled.match(a.value(QLatin1String("query")).toString());
    QString titleTerm = title.hasMatch() ? title.captured(1) : QString();
    // Undoes the escaping inside the quotes, so title:"6\" pipe" searches for 6" pipe.
    titleTerm.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // Only the page and the one product after it are gathered, from where the
    // cursor points, so each page of a large catalogue costs the page alone.
    const qsizetype first = a.value(QLatin1String("first")).toInteger(a.value(QLatin1String("last")).toInteger());
    // Without a usable cursor indexFromCursor gives -1 and the walk starts at 0. A cursor for 12
    // starts it at 13.
    const qsizetype from = Resolver::indexFromCursor(a.value(QLatin1String("after"))) + 1;
    QList<const Product*> page;
    qsizetype lastIndex = from - 1;
    bool more = false;
    // The max covers a cursor that decodes to a negative number, which would otherwise index
    // before the start of the list.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < d.productOrder.size(); ++i) {
        // The result of find is used unchecked, so each id in productOrder must also be in
        // products. The page keeps the address of the product, so products must not change until
        // the response is built.
        const Product& p = d.products.find(d.productOrder[i]).value();
        if (!statuses.isEmpty() && !statuses.contains(p.status))
            continue;
        if ((!titleTerm.isEmpty() && !p.title.contains(titleTerm, Qt::CaseInsensitive)) || !d.listed(p.id))
            continue;
        // Tested after the filters, so more is set only when another matching product exists, not
        // merely because the catalogue goes on.
        if (page.size() == first) {
            more = true;
            break;
        }
        page.append(&p);
        lastIndex = i;
    }
    // The gathered page already begins after the cursor, so the argument is dropped from a copy of
    // the selection. Left in, a cursor for 12 would make connection start at 13 in a list of
    // perhaps two products and return nothing.
    Selection unpaged = f;
    unpaged.arguments.removeIf([](const auto& arg) { return arg.first == QLatin1String("after"); });
    QJsonObject out = r.connection(unpaged, page.size(), [&](qsizetype i, const gql::SelectionSet& set) {
                          return r.object(productType(), *page[i], set);
                      }).toObject();
    // Cursors of this connection are positions in the whole catalogue.
    if (out.contains(QLatin1String("pageInfo"))) {
        // Since connection saw only the gathered page, it would report no next page even with more
        // to come, and an end cursor counted within the page. Both are replaced, but only where
        // the query selected them, so that no extra field appears.
        QJsonObject info = out.value(QLatin1String("pageInfo")).toObject();
        if (info.contains(QLatin1String("hasNextPage")))
            info.insert(QStringLiteral("hasNextPage"), more);
        if (info.contains(QLatin1String("endCursor")))
            info.insert(QStringLiteral("endCursor"),
                page.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Resolver::cursorFor(lastIndex)));
        out.insert(QStringLiteral("pageInfo"), info);
    }
    return out;
}

QJsonValue locations(Resolver& r, const Selection& f)
{
    // Inactive locations stay hidden unless asked for. Cursors count positions in the filtered
    // list, so the pages of one walk need the same includeInactive value throughout.
    const bool inactive = r.args(f).value(QLatin1String("includeInactive")).toBool(false);
    QList<const Location*> selected;
    for (const Location& l : r.data().locations) {
        if (l.isActive || inactive)
            selected.append(&l);
    }
    return r.connection(f, selected.size(),
        [&](qsizetype i, const gql::SelectionSet& set) { return r.object(locationType(), *selected[i], set); });
}

QJsonValue publications(Resolver& r, const Selection& f)
{
    const QList<Publication>& all = r.data().publications;
    return r.connection(
        f, all.size(), [&](qsizetype i, const gql::SelectionSet& set) { return r.object(publicationType(), all[i], set); });
}

QJsonValue shop(Resolver& r, const Selection& f) { return r.object(shopType(), r.data().shop, f.selections); }

} // namespace

const ObjectType<Root>& queryRoot()
{
    // The lambda lets the fields of the other areas be merged in before the table becomes const.
    // Inserting a whole Qt map replaces entries of the same name, so a field defined both here and
    // in a later group takes the later resolver.
    static const ObjectType<Root> type = [] {
        ObjectType<Root> root{QStringLiteral("QueryRoot"),
        {
            {QStringLiteral("shop"), rootField(shop)},
            {QStringLiteral("products"), rootField(products)},
            {QStringLiteral("locations"), rootField(locations)},
            {QStringLiteral("publications"), rootField(publications)},
            {QStringLiteral("node"), rootField(byId)},
            {QStringLiteral("nodes"), rootField(nodes)},
            {QStringLiteral("product"), rootField(byId)},
            {QStringLiteral("productVariant"), rootField(byId)},
            {QStringLiteral("location"), rootField(byId)},
            {QStringLiteral("inventoryItem"), rootField(inventoryItem)},
            {QStringLiteral("customers"), rootField(customersQuery)},
        }};
        root.fields.insert(draftOrderQueries());
        root.fields.insert(fulfilmentQueries());
        root.fields.insert(orderQueries());
        root.fields.insert(giftCardQueries());
        return root;
    }();
    return type;
}

// The bag has no data of its own: shopMoney hands the same amount string on to moneyType.
const ObjectType<QString>& moneyBagType()
{
    static const ObjectType<QString> type{QStringLiteral("MoneyBag"),
        {{QStringLiteral("shopMoney"), [](Resolver& r, const QString& amount, const Selection& s) {
              return r.object(moneyType(), amount, s.selections);
          }}}};
    return type;
}

const ObjectType<Product>& productType()
{
    static const ObjectType<Product> type{QStringLiteral("Product"),
        {
            {QStringLiteral("id"), member(&Product::id)},
            {QStringLiteral("title"), member(&Product::title)},
            {QStringLiteral("vendor"), member(&Product::vendor)},
            {QStringLiteral("productType"), member(&Product::productType)},
            {QStringLiteral("status"), member(&Product::status)},
            {QStringLiteral("descriptionHtml"), member(&Product::descriptionHtml)},
            {QStringLiteral("templateSuffix"), textOrNull(&Product::templateSuffix)},
            {QStringLiteral("tags"),
                [](Resolver&, const Product& p, const Selection&) -> QJsonValue { return QJsonArray::fromStringList(p.tags); }},
            {QStringLiteral("featuredImage"),
                [](Resolver& r, const Product& p, const Selection& s) {
                    // A product without a URL is passed as a null pointer, so featuredImage
                    // becomes null instead of an image with an empty url.
                    return r.objectOrNull(imageType(), p.imageUrl.isEmpty() ? nullptr : &p, s.selections);
                }},
            {QStringLiteral("metafield"),
                [](Resolver& r, const Product& p, const Selection& s) -> QJsonValue {
                    // Metafields are stored under namespace and key joined by a dot, so namespace
                    // "custom" and key "care" look up "custom.care".
                    const QJsonObject a = r.args(s);
                    const QString key =
                        a.value(QLatin1String("namespace")).toString() + u'.' + a.value(QLatin1String("key")).toString();
                    const auto it = p.metafields.constFind(key);
                    if (it == p.metafields.constEnd())
                        return QJsonValue::Null;
                    // The joined key travels with the metafield because metafieldType splits it
                    // again to answer namespace and key.
                    return r.object(metafieldType(), MetafieldAt{*it, key}, s.selections);
                }},
            {QStringLiteral("variants"),
                [](Resolver& r, const Product& p, const Selection& s) {
                    // The product's variantIds set the count and the order, and a variant is
                    // looked up only when connection asks for its position. Each id must exist in
                    // variants, as there is no null answer here.
                    return r.connection(s, p.variantIds.size(), [&](qsizetype i, const gql::SelectionSet& set) {
                        return r.object(variantType(), r.data().variants[p.variantIds[i]], set);
                    });
                }},
        }};
    return type;
}

const ObjectType<Variant>& variantType()
{
    static const ObjectType<Variant> type{QStringLiteral("ProductVariant"),
        {
            {QStringLiteral("id"), member(&Variant::id)},
            {QStringLiteral("title"), member(&Variant::title)},
            {QStringLiteral("sku"), textOrNull(&Variant::sku)},
            {QStringLiteral("price"), member(&Variant::price)},
            {QStringLiteral("compareAtPrice"), textOrNull(&Variant::compareAtPrice)},
            {QStringLiteral("barcode"), textOrNull(&Variant::barcode)},
            {QStringLiteral("updatedAt"), member(&Variant::updatedAt)},
            {QStringLiteral("inventoryItem"),
                [](Resolver& r, const Variant& v, const Selection& s) {
                    // The lookup has no contains check, so test data must give each variant an
                    // itemId that is present in items.
                    return r.object(inventoryItemType(), r.data().items[v.itemId], s.selections);
                }},
        }};
    return type;
}

const ObjectType<Item>& inventoryItemType()
{
    static const ObjectType<Item> type{QStringLiteral("InventoryItem"),
        {
            {QStringLiteral("id"), member(&Item::id)},
            {QStringLiteral("tracked"), member(&Item::tracked)},
            {QStringLiteral("sku"), textOrNull(&Item::sku)},
            {QStringLiteral("unitCost"),
                [](Resolver& r, const Item& i, const Selection& s) {
                    // Only an unset cost gives null. A cost of "0.00" is still set and gives a
                    // money object.
                    return r.objectOrNull(moneyType(), i.cost ? &*i.cost : nullptr, s.selections);
                }},
            {QStringLiteral("inventoryLevels"),
                [](Resolver& r, const Item& i, const Selection& s) {
                    const bool inactive = r.args(s).value(QLatin1String("includeInactive")).toBool(false);
                    // The filter runs before paging, so the page size and the cursors count only
                    // the levels the query may see. The order comes from levelOrder.
                    QStringList locations;
                    for (const QString& l : i.levelOrder) {
                        if (i.levels[l].active || inactive)
                            locations.append(l);
                    }
                    return r.connection(s, locations.size(), [&](qsizetype n, const gql::SelectionSet& set) {
                        return r.object(inventoryLevelType(), LevelAt{i, locations[n]}, set);
                    });
                }},
            {QStringLiteral("inventoryLevel"),
                [](Resolver& r, const Item& i, const Selection& s) -> QJsonValue {
                    const QString l = r.args(s).value(QLatin1String("locationId")).toString();
                    // An inactive level is treated like a missing one, and unlike inventoryLevels
                    // this field has no argument to include it.
                    if (!i.levels.contains(l) || !i.levels[l].active)
                        return QJsonValue::Null;
                    return r.object(inventoryLevelType(), LevelAt{i, l}, s.selections);
                }},
        }};
    return type;
}

// A level is addressed by its item and location together, and LevelAt carries both so that the
// fields can lead back to either. The loop from item to level to item ends because a field's
// lambda goes only as deep as the query selects.
const ObjectType<LevelAt>& inventoryLevelType()
{
    static const ObjectType<LevelAt> type{QStringLiteral("InventoryLevel"),
        {
            {QStringLiteral("id"),
                [](Resolver&, const LevelAt& at, const Selection&) -> QJsonValue { return at.item.levels[at.locationId].id; }},
            {QStringLiteral("isActive"),
                [](Resolver&, const LevelAt& at, const Selection&) -> QJsonValue {
                    return at.item.levels[at.locationId].active;
                }},
            {QStringLiteral("location"),
                [](Resolver& r, const LevelAt& at, const Selection& s) {
                    return r.objectOrNull(locationType(), r.data().findLocation(at.locationId), s.selections);
                }},
            {QStringLiteral("item"),
                [](Resolver& r, const LevelAt& at, const Selection& s) {
                    return r.object(inventoryItemType(), at.item, s.selections);
                }},
            {QStringLiteral("quantities"),
                [](Resolver& r, const LevelAt& at, const Selection& s) -> QJsonValue {
                    const Data::Level level = at.item.levels[at.locationId];
                    QJsonArray out;
                    for (const QJsonValue& name : r.args(s).value(QLatin1String("names")).toArray()) {
                        // Entries come back in the order the names were asked for. With onHand at
                        // 7, the names on_hand and incoming give 7 and 0, because incoming,
                        // reserved and damaged are accepted but not tracked. Any other name
                        // throws, so a misspelt one fails the query instead of reading as zero.
                        Quantity q{name.toString()};
                        if (q.name == QLatin1String("available"))
                            q.quantity = level.available;
                        else if (q.name == QLatin1String("on_hand"))
                            q.quantity = level.onHand;
                        else if (q.name == QLatin1String("committed"))
                            q.quantity = level.committed;
                        else if (q.name != QLatin1String("incoming") && q.name != QLatin1String("reserved")
                            && q.name != QLatin1String("damaged"))
                            throw FakeShopifyResolver::QueryError{
                                QStringLiteral("'%1' is not a valid quantity name").arg(q.name)};
                        out.append(r.object(quantityType(), q, s.selections));
                    }
                    return out;
                }},
        }};
    return type;
}

const ObjectType<Location>& locationType()
{
    static const ObjectType<Location> type{QStringLiteral("Location"),
        {
            {QStringLiteral("id"), member(&Location::id)},
            {QStringLiteral("name"), member(&Location::name)},
            {QStringLiteral("isActive"), member(&Location::isActive)},
            {QStringLiteral("address"),
                [](Resolver& r, const Location& l, const Selection& s) {
                    // The address fields live on the location itself, so the same object is passed
                    // down under another type.
                    return r.object(locationAddressType(), l, s.selections);
                }},
        }};
    return type;
}

// The stored key is split at its first dot: "custom.care.wash" gives namespace "custom" and key
// "care.wash". A namespace must therefore contain no dot itself.
const ObjectType<MetafieldAt>& metafieldType()
{
    static const ObjectType<MetafieldAt> type{QStringLiteral("Metafield"),
        {
            {QStringLiteral("value"),
                [](Resolver&, const MetafieldAt& at, const Selection&) -> QJsonValue { return at.metafield.value; }},
            {QStringLiteral("type"),
                [](Resolver&, const MetafieldAt& at, const Selection&) -> QJsonValue { return at.metafield.type; }},
            {QStringLiteral("namespace"),
                [](Resolver&, const MetafieldAt& at, const Selection&) -> QJsonValue { return at.key.section(u'.', 0, 0); }},
            {QStringLiteral("key"),
                [](Resolver&, const MetafieldAt& at, const Selection&) -> QJsonValue { return at.key.section(u'.', 1); }},
        }};
    return type;
}

} // namespace ravelin::fakes::shopify_schema
