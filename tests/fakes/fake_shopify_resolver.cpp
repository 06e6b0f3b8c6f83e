#include "fakes/fake_shopify_resolver.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ravelin::fakes {

namespace {

const QSet<QString> kAdjustmentReasons{QStringLiteral("correction"), QStringLiteral("cycle_count_available"),
    QStringLiteral("damaged"), QStringLiteral("movement_created"), QStringLiteral("movement_updated"),
    QStringLiteral("movement_received"), QStringLiteral("movement_canceled"), QStringLiteral("other"),
    QStringLiteral("promotion"), QStringLiteral("quality_control"), QStringLiteral("received"),
    QStringLiteral("reservation_created"), QStringLiteral("reservation_deleted"),
    QStringLiteral("reservation_updated"), QStringLiteral("restock"), QStringLiteral("safety_stock"),
    QStringLiteral("shrinkage")};

QJsonObject userError(const QJsonArray& field, const QString& message)
{
    return QJsonObject{{QStringLiteral("field"), field}, {QStringLiteral("message"), message}};
}

QString cursorFor(qsizetype index) { return QString::fromLatin1(QByteArray::number(index).toBase64()); }
qsizetype indexFromCursor(const QJsonValue& cursor)
{
    if (!cursor.isString())
        return -1;
    bool ok = false;
    const qsizetype index = QByteArray::fromBase64(cursor.toString().toLatin1()).toLongLong(&ok);
    return ok ? index : -1;
}

const gql::SelectionSet* nodeSelection(const gql::Selection& connection)
{
    for (const gql::Selection& s : connection.selections) {
        if (s.name == QLatin1String("nodes"))
            return &s.selections;
        if (s.name == QLatin1String("edges")) {
            for (const gql::Selection& e : s.selections) {
                if (e.name == QLatin1String("node"))
                    return &e.selections;
            }
        }
    }
    return nullptr;
}

bool isConnection(const QJsonObject& args)
{
    return args.value(QLatin1String("first")).isDouble() || args.value(QLatin1String("last")).isDouble();
}

double selectionCost(const gql::SelectionSet& set, const QJsonObject& vars);

double fieldCost(const gql::Selection& f, const QJsonObject& vars)
{
    if (f.selections.isEmpty())
        return 0;
    const QJsonObject args = f.evaluatedArguments(vars);
    if (isConnection(args)) {
        const double n = args.value(QLatin1String("first")).toDouble(args.value(QLatin1String("last")).toDouble());
        const gql::SelectionSet* node = nodeSelection(f);
        return 2 + n * (1 + (node ? selectionCost(*node, vars) : 0));
    }
    if (f.name == QLatin1String("nodes") && args.value(QLatin1String("ids")).isArray())
        return args.value(QLatin1String("ids")).toArray().size() * (1 + selectionCost(f.selections, vars));
    return 1 + selectionCost(f.selections, vars);
}

double selectionCost(const gql::SelectionSet& set, const QJsonObject& vars)
{
    double sum = 0;
    double fragments = 0;
    for (const gql::Selection& s : set) {
        if (s.isFragment)
            fragments = std::max(fragments, selectionCost(s.selections, vars));
        else
            sum += fieldCost(s, vars);
    }
    return sum + fragments;
}

double actualSelection(const gql::SelectionSet& set, const QJsonObject& object, const QJsonObject& vars);

double actualField(const gql::Selection& f, const QJsonValue& value, const QJsonObject& vars)
{
    if (f.selections.isEmpty() || value.isUndefined())
        return 0;
    const QJsonObject args = f.evaluatedArguments(vars);
    if (isConnection(args)) {
        if (!value.isObject())
            return 2;
        const gql::SelectionSet* nodeSel = nodeSelection(f);
        QJsonArray nodes = value.toObject().value(QLatin1String("nodes")).toArray();
        if (nodes.isEmpty()) {
            for (const QJsonValue& edge : value.toObject().value(QLatin1String("edges")).toArray())
                nodes.append(edge.toObject().value(QLatin1String("node")));
        }
        double cost = 2;
        for (const QJsonValue& n : nodes)
            cost += 1 + (nodeSel ? actualSelection(*nodeSel, n.toObject(), vars) : 0);
        return cost;
    }
    if (value.isArray()) {
        double cost = f.name == QLatin1String("nodes") ? 0 : 1;
        for (const QJsonValue& e : value.toArray()) {
            if (e.isObject())
                cost += (f.name == QLatin1String("nodes") ? 1 : 0) + actualSelection(f.selections, e.toObject(), vars);
        }
        return cost;
    }
    if (!value.isObject())
        return 1;
    return 1 + actualSelection(f.selections, value.toObject(), vars);
}

double actualSelection(const gql::SelectionSet& set, const QJsonObject& object, const QJsonObject& vars)
{
    double sum = 0;
    for (const gql::Selection& s : set) {
        if (s.isFragment)
            sum += actualSelection(s.selections, object, vars);
        else
            sum += actualField(s, object.value(s.responseKey()), vars);
    }
    return sum;
}

QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

bool isDecimal(const QJsonValue& v)
{
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return (v.isString() && pattern.match(v.toString()).hasMatch()) || v.isDouble();
}

QString decimalOf(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : QString::number(v.toString().toDouble(), 'g', 15);
}

} // namespace

void FakeShopifyResolver::unknown(const gql::Selection& f, const char* type)
{
    throw QueryError{QStringLiteral("Field '%1' doesn't exist on type '%2'").arg(f.name, QLatin1String(type))};
}

template <typename F>
QJsonObject FakeShopifyResolver::project(const gql::SelectionSet& set, const QString& type, F field) const
{
    QJsonObject out;
    for (const gql::Selection& s : set) {
        if (s.isFragment) {
            if (s.typeCondition == type || s.typeCondition == QLatin1String("Node")) {
                const QJsonObject inner = project(s.selections, type, field);
                for (auto it = inner.begin(); it != inner.end(); ++it)
                    out.insert(it.key(), it.value());
            }
            continue;
        }
        if (s.name == QLatin1String("__typename"))
            out.insert(s.responseKey(), type);
        else
            out.insert(s.responseKey(), field(s));
    }
    return out;
}

template <typename T, typename F>
QJsonValue FakeShopifyResolver::connection(const gql::Selection& f, const QList<T>& items, F node) const
{
    const QJsonObject a = args(f);
    if (!isConnection(a))
        throw QueryError{QStringLiteral("you must provide one of first or last for the %1 connection").arg(f.name)};
    const qsizetype first = a.value(QLatin1String("first")).toInteger(a.value(QLatin1String("last")).toInteger());
    if (first > 250)
        throw QueryError{QStringLiteral("The first argument of %1 must be at most 250").arg(f.name)};
    const qsizetype start = indexFromCursor(a.value(QLatin1String("after"))) + 1;
    const qsizetype end = std::min<qsizetype>(items.size(), start + first);
    return project(f.selections, QStringLiteral("Connection"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("nodes")) {
            QJsonArray nodes;
            for (qsizetype i = start; i < end; ++i)
                nodes.append(node(items[i], s.selections));
            return nodes;
        }
        if (s.name == QLatin1String("edges")) {
            QJsonArray edges;
            for (qsizetype i = start; i < end; ++i) {
                edges.append(project(s.selections, QStringLiteral("Edge"), [&](const gql::Selection& e) -> QJsonValue {
                    if (e.name == QLatin1String("cursor"))
                        return cursorFor(i);
                    if (e.name == QLatin1String("node"))
                        return node(items[i], e.selections);
                    unknown(e, "Edge");
                }));
            }
            return edges;
        }
        if (s.name == QLatin1String("pageInfo")) {
            return project(s.selections, QStringLiteral("PageInfo"), [&](const gql::Selection& p) -> QJsonValue {
                if (p.name == QLatin1String("hasNextPage"))
                    return end < items.size();
                if (p.name == QLatin1String("hasPreviousPage"))
                    return start > 0;
                if (p.name == QLatin1String("endCursor"))
                    return end > start ? QJsonValue(cursorFor(end - 1)) : QJsonValue(QJsonValue::Null);
                if (p.name == QLatin1String("startCursor"))
                    return end > start ? QJsonValue(cursorFor(start)) : QJsonValue(QJsonValue::Null);
                unknown(p, "PageInfo");
            });
        }
        unknown(s, "Connection");
    });
}

double FakeShopifyResolver::requestedCost(const gql::Operation& op) const
{
    if (op.type != QLatin1String("mutation"))
        return selectionCost(op.selections, vars_);
    double cost = 0;
    for (const gql::Selection& f : op.selections)
        cost += 10 + selectionCost(f.selections, vars_);
    return cost;
}

double FakeShopifyResolver::actualCost(const gql::Operation& op, const QJsonObject& data) const
{
    if (op.type != QLatin1String("mutation"))
        return actualSelection(op.selections, data, vars_);
    double cost = 0;
    for (const gql::Selection& f : op.selections)
        cost += 10 + actualSelection(f.selections, data.value(f.responseKey()).toObject(), vars_);
    return cost;
}

QJsonObject FakeShopifyResolver::execute(const gql::Operation& op)
{
    const bool isMutation = op.type == QLatin1String("mutation");
    return project(op.selections, isMutation ? QStringLiteral("Mutation") : QStringLiteral("QueryRoot"),
        [&](const gql::Selection& f) { return isMutation ? mutation(f) : query(f); });
}

const FakeShopifyStore::Location* FakeShopifyResolver::findLocation(const QString& id) const
{
    for (const Store::Location& l : s_.locations_) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

QString FakeShopifyResolver::levelItemId(const QString& levelId) const
{
    for (auto it = s_.items_.cbegin(); it != s_.items_.cend(); ++it) {
        for (const Store::Level& level : it->levels) {
            if (level.id == levelId)
                return it.key();
        }
    }
    return {};
}

QJsonValue FakeShopifyResolver::query(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    if (f.name == QLatin1String("shop"))
        return shop(f.selections);
    if (f.name == QLatin1String("products")) {
        QSet<QString> statuses;
        static const QRegularExpression status(QStringLiteral("status:(\\w+)"));
        for (auto m = status.globalMatch(a.value(QLatin1String("query")).toString()); m.hasNext();)
            statuses.insert(m.next().captured(1).toUpper());
        // Only the page and the one product after it are gathered, from where the
        // cursor points, so each page of a large catalogue costs the page alone.
        const qsizetype first = a.value(QLatin1String("first")).toInteger(a.value(QLatin1String("last")).toInteger());
        const qsizetype from = indexFromCursor(a.value(QLatin1String("after"))) + 1;
        QList<const Store::Product*> page;
        qsizetype lastIndex = from - 1;
        bool more = false;
        for (qsizetype i = std::max<qsizetype>(from, 0); i < s_.productOrder_.size(); ++i) {
            const Store::Product& p = s_.products_.find(s_.productOrder_[i]).value();
            if (!statuses.isEmpty() && !statuses.contains(p.status))
                continue;
            if (page.size() == first) {
                more = true;
                break;
            }
            page.append(&p);
            lastIndex = i;
        }
        gql::Selection unpaged = f;
        unpaged.arguments.removeIf([](const auto& arg) { return arg.first == QLatin1String("after"); });
        const auto node = [&](const Store::Product* p, const gql::SelectionSet& set) { return product(*p, set); };
        QJsonObject out = connection(unpaged, page, node).toObject();
        // Cursors of this connection are positions in the whole catalogue.
        if (out.contains(QLatin1String("pageInfo"))) {
            QJsonObject info = out.value(QLatin1String("pageInfo")).toObject();
            if (info.contains(QLatin1String("hasNextPage")))
                info.insert(QStringLiteral("hasNextPage"), more);
            if (info.contains(QLatin1String("endCursor")))
                info.insert(QStringLiteral("endCursor"), page.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cursorFor(lastIndex)));
            out.insert(QStringLiteral("pageInfo"), info);
        }
        return out;
    }
    if (f.name == QLatin1String("locations")) {
        const bool inactive = a.value(QLatin1String("includeInactive")).toBool(false);
        QList<const Store::Location*> selected;
        for (const Store::Location& l : s_.locations_) {
            if (l.isActive || inactive)
                selected.append(&l);
        }
        return connection(f, selected, [&](const Store::Location* l, const gql::SelectionSet& set) { return location(l, set); });
    }
    if (f.name == QLatin1String("publications")) {
        return connection(f, s_.publications_, [&](const QPair<QString, QString>& p, const gql::SelectionSet& set) {
            return project(set, QStringLiteral("Publication"), [&](const gql::Selection& s) -> QJsonValue {
                if (s.name == QLatin1String("id"))
                    return p.first;
                if (s.name == QLatin1String("name"))
                    return p.second;
                unknown(s, "Publication");
            });
        });
    }
    if (f.name == QLatin1String("inventoryItem") || f.name == QLatin1String("node") || f.name == QLatin1String("product")
        || f.name == QLatin1String("productVariant") || f.name == QLatin1String("location")) {
        const QString id = a.value(QLatin1String("id")).toString();
        if (f.name == QLatin1String("inventoryItem") && !id.startsWith(QLatin1String("gid://shopify/InventoryItem/")))
            return QJsonValue::Null;
        return node(id, f.selections);
    }
    if (f.name == QLatin1String("nodes")) {
        QJsonArray out;
        for (const QJsonValue& id : a.value(QLatin1String("ids")).toArray())
            out.append(node(id.toString(), f.selections));
        return out;
    }
    unknown(f, "QueryRoot");
}

QJsonValue FakeShopifyResolver::node(const QString& id, const gql::SelectionSet& set) const
{
    if (s_.products_.contains(id))
        return product(s_.products_[id], set);
    if (s_.variants_.contains(id))
        return variant(s_.variants_[id], set);
    if (s_.items_.contains(id))
        return item(s_.items_[id], set);
    if (const Store::Location* l = findLocation(id))
        return location(l, set);
    return QJsonValue::Null;
}

QJsonValue FakeShopifyResolver::shop(const gql::SelectionSet& set) const
{
    return project(set, QStringLiteral("Shop"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("name"))
            return s_.shopName_;
        if (s.name == QLatin1String("myshopifyDomain"))
            return s_.domain_;
        if (s.name == QLatin1String("currencyCode"))
            return QStringLiteral("GBP");
        if (s.name == QLatin1String("shopAddress")) {
            return project(s.selections, QStringLiteral("ShopAddress"), [&](const gql::Selection& a) -> QJsonValue {
                const QJsonValue v = s_.shopAddress_.value(a.name);
                return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
            });
        }
        unknown(s, "Shop");
    });
}

QJsonValue FakeShopifyResolver::metafield(const Store::Metafield* m, const QString& fullKey, const gql::SelectionSet& set) const
{
    if (!m)
        return QJsonValue::Null;
    return project(set, QStringLiteral("Metafield"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("value"))
            return m->value;
        if (s.name == QLatin1String("type"))
            return m->type;
        if (s.name == QLatin1String("namespace"))
            return fullKey.section(u'.', 0, 0);
        if (s.name == QLatin1String("key"))
            return fullKey.section(u'.', 1);
        unknown(s, "Metafield");
    });
}

QJsonValue FakeShopifyResolver::product(const Store::Product& p, const gql::SelectionSet& set) const
{
    return project(set, QStringLiteral("Product"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("id"))
            return p.id;
        if (s.name == QLatin1String("title"))
            return p.title;
        if (s.name == QLatin1String("vendor"))
            return p.vendor;
        if (s.name == QLatin1String("productType"))
            return p.productType;
        if (s.name == QLatin1String("status"))
            return p.status;
        if (s.name == QLatin1String("descriptionHtml"))
            return p.descriptionHtml;
        if (s.name == QLatin1String("templateSuffix"))
            return textOrNull(p.templateSuffix);
        if (s.name == QLatin1String("tags"))
            return QJsonArray::fromStringList(p.tags);
        if (s.name == QLatin1String("featuredImage")) {
            if (p.imageUrl.isEmpty())
                return QJsonValue::Null;
            return project(s.selections, QStringLiteral("Image"), [&](const gql::Selection& i) -> QJsonValue {
                if (i.name == QLatin1String("url"))
                    return p.imageUrl;
                unknown(i, "Image");
            });
        }
        if (s.name == QLatin1String("metafield")) {
            const QJsonObject a = args(s);
            const QString key = a.value(QLatin1String("namespace")).toString() + u'.' + a.value(QLatin1String("key")).toString();
            const auto it = p.metafields.constFind(key);
            return metafield(it == p.metafields.constEnd() ? nullptr : &*it, key, s.selections);
        }
        if (s.name == QLatin1String("variants")) {
            QList<const Store::Variant*> variants;
            for (const QString& id : p.variantIds)
                variants.append(&s_.variants_[id]);
            return connection(s, variants, [&](const Store::Variant* v, const gql::SelectionSet& vs) { return variant(*v, vs); });
        }
        unknown(s, "Product");
    });
}

QJsonValue FakeShopifyResolver::variant(const Store::Variant& v, const gql::SelectionSet& set) const
{
    return project(set, QStringLiteral("ProductVariant"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("id"))
            return v.id;
        if (s.name == QLatin1String("title"))
            return v.title;
        if (s.name == QLatin1String("sku"))
            return textOrNull(v.sku);
        if (s.name == QLatin1String("price"))
            return v.price;
        if (s.name == QLatin1String("compareAtPrice"))
            return v.compareAtPrice ? QJsonValue(*v.compareAtPrice) : QJsonValue(QJsonValue::Null);
        if (s.name == QLatin1String("barcode"))
            return textOrNull(v.barcode);
        if (s.name == QLatin1String("inventoryItem"))
            return item(s_.items_[v.itemId], s.selections);
        unknown(s, "ProductVariant");
    });
}

QJsonValue FakeShopifyResolver::item(const Store::Item& i, const gql::SelectionSet& set) const
{
    return project(set, QStringLiteral("InventoryItem"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("id"))
            return i.id;
        if (s.name == QLatin1String("tracked"))
            return i.tracked;
        if (s.name == QLatin1String("sku"))
            return textOrNull(i.sku);
        if (s.name == QLatin1String("unitCost")) {
            if (!i.cost)
                return QJsonValue::Null;
            return project(s.selections, QStringLiteral("MoneyV2"), [&](const gql::Selection& m) -> QJsonValue {
                if (m.name == QLatin1String("amount"))
                    return *i.cost;
                if (m.name == QLatin1String("currencyCode"))
                    return QStringLiteral("GBP");
                unknown(m, "MoneyV2");
            });
        }
        if (s.name == QLatin1String("inventoryLevels")) {
            const bool inactive = args(s).value(QLatin1String("includeInactive")).toBool(false);
            QStringList locations;
            for (const QString& l : i.levelOrder) {
                if (i.levels[l].active || inactive)
                    locations.append(l);
            }
            return connection(s, locations, [&](const QString& l, const gql::SelectionSet& ls) { return level(i, l, ls); });
        }
        if (s.name == QLatin1String("inventoryLevel")) {
            const QString l = args(s).value(QLatin1String("locationId")).toString();
            if (!i.levels.contains(l) || !i.levels[l].active)
                return QJsonValue::Null;
            return level(i, l, s.selections);
        }
        unknown(s, "InventoryItem");
    });
}

QJsonValue FakeShopifyResolver::level(const Store::Item& i, const QString& locationId, const gql::SelectionSet& set) const
{
    const Store::Level& lv = i.levels[locationId];
    return project(set, QStringLiteral("InventoryLevel"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("id"))
            return lv.id;
        if (s.name == QLatin1String("isActive"))
            return lv.active;
        if (s.name == QLatin1String("location"))
            return location(findLocation(locationId), s.selections);
        if (s.name == QLatin1String("item"))
            return item(i, s.selections);
        if (s.name == QLatin1String("quantities")) {
            QJsonArray out;
            for (const QJsonValue& name : args(s).value(QLatin1String("names")).toArray()) {
                const QString n = name.toString();
                qint64 q = 0;
                if (n == QLatin1String("available"))
                    q = lv.available;
                else if (n == QLatin1String("on_hand"))
                    q = lv.onHand;
                else if (n == QLatin1String("committed"))
                    q = lv.committed;
                else if (n != QLatin1String("incoming") && n != QLatin1String("reserved") && n != QLatin1String("damaged"))
                    throw QueryError{QStringLiteral("'%1' is not a valid quantity name").arg(n)};
                out.append(project(s.selections, QStringLiteral("InventoryQuantity"), [&](const gql::Selection& qs) -> QJsonValue {
                    if (qs.name == QLatin1String("name"))
                        return n;
                    if (qs.name == QLatin1String("quantity"))
                        return q;
                    unknown(qs, "InventoryQuantity");
                }));
            }
            return out;
        }
        unknown(s, "InventoryLevel");
    });
}

QJsonValue FakeShopifyResolver::location(const Store::Location* l, const gql::SelectionSet& set) const
{
    if (!l)
        return QJsonValue::Null;
    return project(set, QStringLiteral("Location"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("id"))
            return l->id;
        if (s.name == QLatin1String("name"))
            return l->name;
        if (s.name == QLatin1String("isActive"))
            return l->isActive;
        if (s.name == QLatin1String("address")) {
            return project(s.selections, QStringLiteral("LocationAddress"), [&](const gql::Selection& a) -> QJsonValue {
                if (a.name == QLatin1String("city"))
                    return textOrNull(l->city);
                if (a.name == QLatin1String("countryCode"))
                    return l->countryCode;
                unknown(a, "LocationAddress");
            });
        }
        unknown(s, "Location");
    });
}

QJsonValue FakeShopifyResolver::userErrors(const QJsonArray& errors, const gql::SelectionSet& set) const
{
    QJsonArray out;
    for (const QJsonValue& e : errors) {
        const QJsonObject error = e.toObject();
        out.append(project(set, QStringLiteral("UserError"), [&](const gql::Selection& s) -> QJsonValue {
            if (s.name == QLatin1String("field") || s.name == QLatin1String("message") || s.name == QLatin1String("code"))
                return error.value(s.name).isUndefined() ? QJsonValue(QJsonValue::Null) : error.value(s.name);
            unknown(s, "UserError");
        }));
    }
    return out;
}

QJsonValue FakeShopifyResolver::payload(const gql::Selection& f, const QJsonArray& errors,
    const std::function<QJsonValue(const gql::Selection&)>& extra) const
{
    return project(f.selections, f.name + QStringLiteral("Payload"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("userErrors"))
            return userErrors(errors, s.selections);
        return extra(s);
    });
}

QJsonValue FakeShopifyResolver::mutation(const gql::Selection& f)
{
    if (f.name == QLatin1String("productVariantsBulkUpdate"))
        return productVariantsBulkUpdate(f);
    if (f.name == QLatin1String("inventoryItemUpdate"))
        return inventoryItemUpdate(f);
    if (f.name == QLatin1String("metafieldsSet"))
        return metafieldsSet(f);
    if (f.name == QLatin1String("productCreate"))
        return productCreate(f);
    if (f.name == QLatin1String("publishablePublish"))
        return publishablePublish(f);
    if (f.name == QLatin1String("productDelete"))
        return productDelete(f);
    if (f.name == QLatin1String("inventoryAdjustQuantities"))
        return inventoryAdjustQuantities(f);
    if (f.name == QLatin1String("inventorySetQuantities"))
        return inventorySetQuantities(f);
    if (f.name == QLatin1String("inventoryActivate"))
        return inventoryActivate(f);
    if (f.name == QLatin1String("inventoryDeactivate"))
        return inventoryDeactivate(f);
    unknown(f, "Mutation");
}

QJsonValue FakeShopifyResolver::productVariantsBulkUpdate(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    const QString productId = a.value(QLatin1String("productId")).toString();
    const QJsonArray inputs = a.value(QLatin1String("variants")).toArray();
    QJsonArray errors;
    if (!s_.products_.contains(productId)) {
        errors.append(userError(QJsonArray{QStringLiteral("productId")}, QStringLiteral("Product does not exist")));
    } else {
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QJsonObject in = inputs[i].toObject();
            const QString id = in.value(QLatin1String("id")).toString();
            const QJsonArray at{QStringLiteral("variants"), QString::number(i)};
            if (!s_.products_[productId].variantIds.contains(id))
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
            Store::Variant& variant = s_.variants_[in.value(QLatin1String("id")).toString()];
            if (in.contains(QLatin1String("price")))
                variant.price = in.value(QLatin1String("price")).toString();
            if (in.contains(QLatin1String("compareAtPrice"))) {
                const QJsonValue c = in.value(QLatin1String("compareAtPrice"));
                variant.compareAtPrice = c.isNull() ? std::nullopt : std::optional<QString>(c.toString());
            }
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("product"))
            return errors.isEmpty() ? product(s_.products_[productId], s.selections) : QJsonValue(QJsonValue::Null);
        if (s.name == QLatin1String("productVariants")) {
            QJsonArray out;
            for (const QJsonValue& v : inputs)
                out.append(variant(s_.variants_[v.toObject().value(QLatin1String("id")).toString()], s.selections));
            return errors.isEmpty() ? QJsonValue(out) : QJsonValue(QJsonValue::Null);
        }
        unknown(s, "ProductVariantsBulkUpdatePayload");
    });
}

QJsonValue FakeShopifyResolver::inventoryItemUpdate(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    const QJsonObject in = a.value(QLatin1String("input")).toObject();
    QJsonArray errors;
    if (!s_.items_.contains(id))
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Inventory item does not exist")));
    else if (in.contains(QLatin1String("cost")) && !in.value(QLatin1String("cost")).isNull() && !isDecimal(in.value(QLatin1String("cost"))))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("cost")}, QStringLiteral("Cost is not a valid amount")));
    if (errors.isEmpty()) {
        Store::Item& item = s_.items_[id];
        if (in.contains(QLatin1String("cost")))
            item.cost = in.value(QLatin1String("cost")).isNull() ? std::nullopt
                                                                  : std::optional<QString>(decimalOf(in.value(QLatin1String("cost"))));
        if (in.contains(QLatin1String("tracked")))
            item.tracked = in.value(QLatin1String("tracked")).toBool();
        if (in.contains(QLatin1String("sku")))
            item.sku = in.value(QLatin1String("sku")).toString();
        const QJsonObject weight = in.value(QLatin1String("measurement")).toObject().value(QLatin1String("weight")).toObject();
        if (!weight.isEmpty())
            item.weightKg = weight.value(QLatin1String("value")).toDouble();
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("inventoryItem"))
            return errors.isEmpty() ? item(s_.items_[id], s.selections) : QJsonValue(QJsonValue::Null);
        unknown(s, "InventoryItemUpdatePayload");
    });
}

QJsonValue FakeShopifyResolver::metafieldsSet(const gql::Selection& f)
{
    const QJsonArray inputs = args(f).value(QLatin1String("metafields")).toArray();
    QJsonArray errors;
    if (inputs.size() > 25)
        errors.append(userError(QJsonArray{QStringLiteral("metafields")},
            QStringLiteral("Exceeded the maximum metafields input limit of 25.")));
    for (qsizetype i = 0; errors.isEmpty() && i < inputs.size(); ++i) {
        const QJsonObject in = inputs[i].toObject();
        const QString type = in.value(QLatin1String("type")).toString();
        const QString value = in.value(QLatin1String("value")).toString();
        const QJsonArray at{QStringLiteral("metafields"), QString::number(i), QStringLiteral("value")};
        bool ok = true;
        if (!s_.products_.contains(in.value(QLatin1String("ownerId")).toString()))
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
            Store::Product& p = s_.products_[in.value(QLatin1String("ownerId")).toString()];
            p.metafields.insert(key, {in.value(QLatin1String("type")).toString(), in.value(QLatin1String("value")).toString()});
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("metafields")) {
            QJsonArray out;
            for (const QJsonValue& v : inputs) {
                const QJsonObject in = v.toObject();
                const QString key = in.value(QLatin1String("namespace")).toString() + u'.' + in.value(QLatin1String("key")).toString();
                const Store::Product& p = s_.products_[in.value(QLatin1String("ownerId")).toString()];
                out.append(metafield(&*p.metafields.constFind(key), key, s.selections));
            }
            return errors.isEmpty() ? QJsonValue(out) : QJsonValue(QJsonValue::Null);
        }
        unknown(s, "MetafieldsSetPayload");
    });
}

QJsonValue FakeShopifyResolver::productCreate(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    const QJsonObject in = a.value(QLatin1String("product")).isObject() ? a.value(QLatin1String("product")).toObject()
                                                                          : a.value(QLatin1String("input")).toObject();
    QJsonArray errors;
    if (in.value(QLatin1String("title")).toString().trimmed().isEmpty())
        errors.append(userError(QJsonArray{QStringLiteral("title")}, QStringLiteral("Title can't be blank")));
    QString id;
    if (errors.isEmpty()) {
        QStringList tags;
        for (const QJsonValue& t : in.value(QLatin1String("tags")).toArray())
            tags.append(t.toString());
        id = s_.addProduct(in.value(QLatin1String("title")).toString(), {QStringLiteral("0.00")},
            in.value(QLatin1String("status")).toString(QStringLiteral("ACTIVE")), tags);
        Store::Product& p = s_.products_[id];
        p.vendor = in.value(QLatin1String("vendor")).toString();
        p.productType = in.value(QLatin1String("productType")).toString();
        p.templateSuffix = in.value(QLatin1String("templateSuffix")).toString();
        p.descriptionHtml = in.value(QLatin1String("descriptionHtml")).toString();
        s_.items_[s_.variants_[p.variantIds.first()].itemId].tracked = false;
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("product"))
            return id.isEmpty() ? QJsonValue(QJsonValue::Null) : product(s_.products_[id], s.selections);
        unknown(s, "ProductCreatePayload");
    });
}

QJsonValue FakeShopifyResolver::publishablePublish(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!s_.products_.contains(id))
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Resource does not exist")));
    QStringList publicationIds;
    for (const QJsonValue& in : a.value(QLatin1String("input")).toArray()) {
        const QString pub = in.toObject().value(QLatin1String("publicationId")).toString();
        const bool known = std::any_of(s_.publications_.begin(), s_.publications_.end(), [&](const auto& p) { return p.first == pub; });
        if (!known)
            errors.append(userError(QJsonArray{QStringLiteral("input")}, QStringLiteral("Publication does not exist")));
        publicationIds.append(pub);
    }
    if (errors.isEmpty()) {
        for (const QString& pub : publicationIds) {
            if (!s_.products_[id].publicationIds.contains(pub))
                s_.products_[id].publicationIds.append(pub);
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue { unknown(s, "PublishablePublishPayload"); });
}

QJsonValue FakeShopifyResolver::productDelete(const gql::Selection& f)
{
    const QString id = args(f).value(QLatin1String("input")).toObject().value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!s_.products_.contains(id)) {
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Product does not exist")));
    } else {
        for (const QString& v : s_.products_[id].variantIds) {
            s_.items_.remove(s_.variants_[v].itemId);
            s_.variants_.remove(v);
        }
        s_.products_.remove(id);
        s_.productOrder_.removeAll(id);
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("deletedProductId"))
            return errors.isEmpty() ? QJsonValue(id) : QJsonValue(QJsonValue::Null);
        unknown(s, "ProductDeletePayload");
    });
}

QJsonValue FakeShopifyResolver::inventoryAdjustQuantities(const gql::Selection& f)
{
    const QJsonObject in = args(f).value(QLatin1String("input")).toObject();
    const QString reason = in.value(QLatin1String("reason")).toString();
    const QJsonArray changes = in.value(QLatin1String("changes")).toArray();
    QJsonArray errors;
    if (!kAdjustmentReasons.contains(reason))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("reason")},
            QStringLiteral("The specified reason is invalid.")));
    if (in.value(QLatin1String("name")).toString() != QLatin1String("available"))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("name")},
            QStringLiteral("The quantity name must be available.")));
    for (qsizetype i = 0; errors.isEmpty() && i < changes.size(); ++i) {
        const QJsonObject c = changes[i].toObject();
        const QString itemId = c.value(QLatin1String("inventoryItemId")).toString();
        const QString locationId = c.value(QLatin1String("locationId")).toString();
        const QJsonArray at{QStringLiteral("input"), QStringLiteral("changes"), QString::number(i)};
        if (!s_.items_.contains(itemId) || !findLocation(locationId) || !s_.items_[itemId].levels.contains(locationId)
            || !s_.items_[itemId].levels[locationId].active) {
            errors.append(userError(at, QStringLiteral("The specified inventory item is not stocked at the location.")));
            continue;
        }
        const QJsonValue from = c.value(QLatin1String("changeFromQuantity"));
        if (!from.isNull() && !from.isUndefined() && from.toInteger() != s_.items_[itemId].levels[locationId].available)
            errors.append(userError(at, QStringLiteral("The compare quantity no longer matches the quantity in stock.")));
    }
    if (errors.isEmpty()) {
        for (const QJsonValue& v : changes) {
            const QJsonObject c = v.toObject();
            Store::Level& level = s_.items_[c.value(QLatin1String("inventoryItemId")).toString()]
                                      .levels[c.value(QLatin1String("locationId")).toString()];
            level.available += c.value(QLatin1String("delta")).toInteger();
            level.onHand += c.value(QLatin1String("delta")).toInteger();
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("inventoryAdjustmentGroup")) {
            if (!errors.isEmpty())
                return QJsonValue::Null;
            return project(s.selections, QStringLiteral("InventoryAdjustmentGroup"), [&](const gql::Selection& g) -> QJsonValue {
                if (g.name == QLatin1String("reason"))
                    return reason;
                if (g.name == QLatin1String("referenceDocumentUri"))
                    return in.value(QLatin1String("referenceDocumentUri"));
                unknown(g, "InventoryAdjustmentGroup");
            });
        }
        unknown(s, "InventoryAdjustQuantitiesPayload");
    });
}

QJsonValue FakeShopifyResolver::inventorySetQuantities(const gql::Selection& f)
{
    const QJsonObject in = args(f).value(QLatin1String("input")).toObject();
    const QString reason = in.value(QLatin1String("reason")).toString();
    const QJsonArray quantities = in.value(QLatin1String("quantities")).toArray();
    QJsonArray errors;
    if (!kAdjustmentReasons.contains(reason))
        errors.append(userError(QJsonArray{QStringLiteral("input"), QStringLiteral("reason")},
            QStringLiteral("The specified reason is invalid.")));
    for (qsizetype i = 0; errors.isEmpty() && i < quantities.size(); ++i) {
        const QJsonObject q = quantities[i].toObject();
        const QString itemId = q.value(QLatin1String("inventoryItemId")).toString();
        const QString locationId = q.value(QLatin1String("locationId")).toString();
        const QJsonArray at{QStringLiteral("input"), QStringLiteral("quantities"), QString::number(i)};
        if (!s_.items_.contains(itemId) || !s_.items_[itemId].levels.contains(locationId)
            || !s_.items_[itemId].levels[locationId].active) {
            errors.append(userError(at, QStringLiteral("The specified inventory item is not stocked at the location.")));
            continue;
        }
        const QJsonValue from = q.value(QLatin1String("changeFromQuantity"));
        if (!from.isNull() && !from.isUndefined() && from.toInteger() != s_.items_[itemId].levels[locationId].available)
            errors.append(userError(at, QStringLiteral("The compare quantity no longer matches the quantity in stock.")));
    }
    if (errors.isEmpty()) {
        for (const QJsonValue& v : quantities) {
            const QJsonObject q = v.toObject();
            Store::Level& level = s_.items_[q.value(QLatin1String("inventoryItemId")).toString()]
                                      .levels[q.value(QLatin1String("locationId")).toString()];
            const qint64 target = q.value(QLatin1String("quantity")).toInteger();
            level.onHand += target - level.available;
            level.available = target;
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("inventoryAdjustmentGroup")) {
            if (!errors.isEmpty())
                return QJsonValue::Null;
            return project(s.selections, QStringLiteral("InventoryAdjustmentGroup"), [&](const gql::Selection& g) -> QJsonValue {
                if (g.name == QLatin1String("reason"))
                    return reason;
                unknown(g, "InventoryAdjustmentGroup");
            });
        }
        unknown(s, "InventorySetQuantitiesPayload");
    });
}

QJsonValue FakeShopifyResolver::inventoryActivate(const gql::Selection& f)
{
    const QJsonObject a = args(f);
    const QString itemId = a.value(QLatin1String("inventoryItemId")).toString();
    const QString locationId = a.value(QLatin1String("locationId")).toString();
    QJsonArray errors;
    const Store::Location* location = findLocation(locationId);
    if (!s_.items_.contains(itemId))
        errors.append(userError(QJsonArray{QStringLiteral("inventoryItemId")}, QStringLiteral("Inventory item does not exist")));
    else if (!location || !location->isActive)
        errors.append(userError(QJsonArray{QStringLiteral("locationId")}, QStringLiteral("The location couldn't be found.")));
    else if (s_.items_[itemId].levels.contains(locationId) && s_.items_[itemId].levels[locationId].active)
        errors.append(userError(QJsonArray{QStringLiteral("inventoryItemId")},
            QStringLiteral("The inventory item is already stocked at this location.")));
    if (errors.isEmpty()) {
        s_.stock(itemId, locationId, a.value(QLatin1String("available")).toInteger(0));
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("inventoryLevel"))
            return errors.isEmpty() ? level(s_.items_[itemId], locationId, s.selections) : QJsonValue(QJsonValue::Null);
        unknown(s, "InventoryActivatePayload");
    });
}

QJsonValue FakeShopifyResolver::inventoryDeactivate(const gql::Selection& f)
{
    const QString levelId = args(f).value(QLatin1String("inventoryLevelId")).toString();
    const QString itemId = levelItemId(levelId);
    QJsonArray errors;
    if (itemId.isEmpty()) {
        errors.append(userError(QJsonArray{QStringLiteral("inventoryLevelId")}, QStringLiteral("Inventory level does not exist")));
    } else {
        Store::Item& item = s_.items_[itemId];
        const qsizetype active = std::count_if(item.levels.begin(), item.levels.end(), [](const Store::Level& l) { return l.active; });
        for (auto it = item.levels.begin(); it != item.levels.end(); ++it) {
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
                it->active = false;
                it->available = 0;
                it->onHand = 0;
            }
        }
    }
    return payload(f, errors, [&](const gql::Selection& s) -> QJsonValue { unknown(s, "InventoryDeactivatePayload"); });
}

} // namespace ravelin::fakes
