/*
 * Runs a parsed query or mutation against the fake shop and works out what it costs. Execution
 * starts at the root type for the operation and descends through the selections, with connection
 * shaping paged lists and payload shaping mutation results. The cost is found twice by similar
 * recursive walks: once from the query alone, using the page sizes asked for, and once from the
 * response, using what came back. The second therefore has to follow execution. Both walks read
 * the same variables, which must be those the operation ran with.
 */
#include "fakes/fake_shopify_resolver.h"

#include "fakes/fake_shopify_schema.h"

#include <algorithm>

namespace ravelin::fakes {

namespace {

// Finds what is selected for one item of a page, under nodes or under node within edges, whichever
// comes first. Null means no item is selected, as when only pageInfo is wanted, and the cost
// functions then count the bare item.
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

// Arguments are tested after variables are filled in, so a page size that is null or missing does
// not make a connection.
bool isConnection(const QJsonObject& args)
{
    return args.value(QLatin1String("first")).isDouble() || args.value(QLatin1String("last")).isDouble();
}

double selectionCost(const gql::SelectionSet& set, const QJsonObject& vars);

// A plain field is free, an object costs 1 plus its contents, and a page costs 2 plus, for each
// item asked for, 1 and its contents. With variants(first: 5) inside products(first: 10), the
// inner page costs 2 + 5 = 7 and the whole 2 + 10 * (1 + 7) = 82.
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

// Fragments are priced as alternatives, so only the dearest is added: fields worth 2 with
// fragments worth 3 and 5 give 7.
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

// Charges a page for the items returned, so first: 50 that finds 3 items of plain fields costs 5,
// where the request was priced at 52.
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
        // Edges are read only when nodes gave nothing, so a query that selects both is not charged
        // twice.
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
        // A lookup by ids costs 1 for each object found and nothing for a null. Any other list
        // costs 1 however long it is, plus the contents of its entries.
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

// Fragments add up here, unlike in selectionCost, because the fields of one that did not apply are
// absent from the object and cost 0.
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

const ObjectType<QJsonObject>& userErrorType()
{
    // One lambda serves all three fields by reading the name asked for, so an error without a code
    // gives null.
    static const auto fromError = [](FakeShopifyResolver&, const QJsonObject& error, const gql::Selection& s) -> QJsonValue {
        return error.value(s.name).isUndefined() ? QJsonValue(QJsonValue::Null) : error.value(s.name);
    };
    static const ObjectType<QJsonObject> type{QStringLiteral("UserError"),
        {{QStringLiteral("field"), fromError}, {QStringLiteral("message"), fromError}, {QStringLiteral("code"), fromError}}};
    return type;
}

} // namespace

// Encodes the decimal text of the index, so 12 becomes "MTI=". The reverse is indexFromCursor, and
// the two must change together.
QString FakeShopifyResolver::cursorFor(qsizetype index) { return QString::fromLatin1(QByteArray::number(index).toBase64()); }

// Gives -1 for a cursor that is missing or does not decode to a number, so callers can add 1 and
// start at 0.
qsizetype FakeShopifyResolver::indexFromCursor(const QJsonValue& cursor)
{
    if (!cursor.isString())
        return -1;
    bool ok = false;
    const qsizetype index = QByteArray::fromBase64(cursor.toString().toLatin1()).toLongLong(&ok);
    return ok ? index : -1;
}

// Always throws, which lets the lambdas below end with it and return no value.
void FakeShopifyResolver::unknown(const gql::Selection& f, const QString& type)
{
    throw QueryError{QStringLiteral("Field '%1' doesn't exist on type '%2'").arg(f.name, type)};
}

// Calls node by position, only for items on the page. With 5 items, first 2 and a cursor for 1,
// start is 2 and end is 4, so there is a next page and the end cursor encodes 3. A cursor past the
// end gives empty lists and null cursors.
QJsonValue FakeShopifyResolver::connection(const gql::Selection& f, qsizetype count,
    const std::function<QJsonValue(qsizetype, const gql::SelectionSet&)>& node)
{
    const QJsonObject a = args(f);
    if (!isConnection(a))
        throw QueryError{QStringLiteral("you must provide one of first or last for the %1 connection").arg(f.name)};
    const qsizetype first = a.value(QLatin1String("first")).toInteger(a.value(QLatin1String("last")).toInteger());
    if (first > 250)
        throw QueryError{QStringLiteral("The first argument of %1 must be at most 250").arg(f.name)};
    const qsizetype start = indexFromCursor(a.value(QLatin1String("after"))) + 1;
    const qsizetype end = std::min<qsizetype>(count, start + first);
    return project(f.selections, QStringLiteral("Connection"), [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("nodes")) {
            QJsonArray nodes;
            for (qsizetype i = start; i < end; ++i)
                nodes.append(node(i, s.selections));
            return nodes;
        }
        if (s.name == QLatin1String("edges")) {
            QJsonArray edges;
            for (qsizetype i = start; i < end; ++i) {
                edges.append(project(s.selections, QStringLiteral("Edge"), [&](const gql::Selection& e) -> QJsonValue {
                    if (e.name == QLatin1String("cursor"))
                        return cursorFor(i);
                    if (e.name == QLatin1String("node"))
                        return node(i, e.selections);
                    unknown(e, QStringLiteral("Edge"));
                }));
            }
            return edges;
        }
        if (s.name == QLatin1String("pageInfo")) {
            return project(s.selections, QStringLiteral("PageInfo"), [&](const gql::Selection& p) -> QJsonValue {
                if (p.name == QLatin1String("hasNextPage"))
                    return end < count;
                if (p.name == QLatin1String("hasPreviousPage"))
                    return start > 0;
                if (p.name == QLatin1String("endCursor"))
                    return end > start ? QJsonValue(cursorFor(end - 1)) : QJsonValue(QJsonValue::Null);
                if (p.name == QLatin1String("startCursor"))
                    return end > start ? QJsonValue(cursorFor(start)) : QJsonValue(QJsonValue::Null);
                unknown(p, QStringLiteral("PageInfo"));
            });
        }
        unknown(s, QStringLiteral("Connection"));
    });
}

// Answers userErrors itself, with an empty list when there are none. The other fields come from
// the callbacks, each run only if selected. The type name is made from the field, as productCreate
// gives ProductCreatePayload.
QJsonValue FakeShopifyResolver::payload(const gql::Selection& f, const QJsonArray& errors, const PayloadFields& fields)
{
    const QString type = f.name.left(1).toUpper() + f.name.mid(1) + QStringLiteral("Payload");
    return project(f.selections, type, [&](const gql::Selection& s) -> QJsonValue {
        if (s.name == QLatin1String("userErrors")) {
            QJsonArray out;
            for (const QJsonValue& e : errors)
                out.append(object(userErrorType(), e.toObject(), s.selections));
            return out;
        }
        const auto field = fields.constFind(s.name);
        if (field == fields.constEnd())
            unknown(s, type);
        return (*field)(s);
    });
}

// The root field of a mutation costs a flat 10 in place of the usual 1. One that selects an id
// within product and a message within userErrors costs 10 + 1 + 1 = 12.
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
    // A mutation that came back null reads as an empty object and costs just its 10.
    for (const gql::Selection& f : op.selections)
        cost += 10 + actualSelection(f.selections, data.value(f.responseKey()).toObject(), vars_);
    return cost;
}

QJsonObject FakeShopifyResolver::execute(const gql::Operation& op)
{
    using namespace shopify_schema;
    // Any type other than mutation runs as a query. A QueryError thrown by a field is not caught
    // here and reaches the caller.
    return object(op.type == QLatin1String("mutation") ? mutationRoot() : queryRoot(), Root{}, op.selections).toObject();
}

} // namespace ravelin::fakes
