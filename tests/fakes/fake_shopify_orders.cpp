// The order list with the search text it takes, and the tag, hold and pickup
// mutations; the order and fulfilment-order types are fake_shopify_fulfilment.cpp's.
#include "fakes/fake_shopify_schema.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace ravelin::fakes::shopify_schema {

// Cuts a ready JSON value down to the fields a request selects. It calls itself for each array
// element and each selected field, so nested objects are cut down by their own selections.
QJsonValue projectJson(const QJsonValue& value, const gql::SelectionSet& set)
{
    // A value with no selections under it is returned whole. A key the object lacks reads as
    // undefined and is answered as null.
    if (set.isEmpty() || value.isNull() || value.isUndefined())
        return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : value.toArray())
            out.append(projectJson(e, set));
        return out;
    }
    const QJsonObject object = value.toObject();
    return FakeShopifyResolver::project(set, QString(), [&](const gql::Selection& s) { return projectJson(object.value(s.name), s.selections); });
}

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using Order = Data::Order;
using OrderLine = Data::OrderLine;
using FulfillmentOrder = Data::FulfillmentOrder;

// Looks at the fulfilment orders themselves, so a hold is found even when the order has a
// displayFulfillmentStatus that says something else. False for an order with no fulfilment orders.
bool anyFulfillmentOrder(const Data& d, const Order& o, const QString& status)
{
    return std::any_of(o.fulfillmentOrderIds.begin(), o.fulfillmentOrderIds.end(),
        [&](const QString& id) { return d.fulfillmentOrders[id].status == status; });
}

using OrderTest = std::function<bool(const Data&, const Order&)>;

// A created_at term's comparison (empty for a moment the creation time starts with) and
// its moment, a day standing for its first or last second as the comparison needs.
struct CreatedTerm {
    QString op;
    // Compared as text with an order's createdAt, so a full moment has to be written the same way,
    // as in 2024-05-01T00:00:00Z.
    QString moment;
};

std::optional<CreatedTerm> createdTerm(const QString& term)
{
    // The two-character signs stand first in the alternatives; otherwise ">=2024-05-01" would be
    // read as ">" with the moment "=2024-05-01". The pattern is anchored at the start, so a
    // negated "-created_at:" term does not match and is left to termTest.
    static const QRegularExpression created(QStringLiteral("^created_at:(>=|<=|>|<)?(.+)$"));
    const auto m = created.match(term);
    if (!m.hasMatch())
        return std::nullopt;
    CreatedTerm t{m.captured(1), m.captured(2)};
    // Ten characters are a bare day. ">2024-05-01" takes its last second, so the whole day is left
    // out, and "<=" takes it so the whole day is kept; ">=" and "<" take the first second. Without
    // a comparison the day stays as it is, to be matched as a prefix.
    if (!t.op.isEmpty() && t.moment.size() == 10)
        t.moment += t.op == QLatin1String(">") || t.op == QLatin1String("<=") ? QStringLiteral("T23:59:59Z")
                                                                               : QStringLiteral("T00:00:00Z");
    return t;
}

// One term of the order search: created_at with a comparison, fulfillment_status,
// financial_status, status (open, closed, cancelled), tag and id, each negated by a leading "-"; any other text is looked
// for in the name and e-mail. Read once for a request, then tried on every order.
OrderTest termTest(const QString& term)
{
    // The colon is required, so "-abc" is looked for as plain text. The rest of the term is read
    // by this same function and its answer turned round.
    if (term.startsWith(u'-') && term.contains(u':')) {
        OrderTest test = termTest(term.mid(1));
        return [test](const Data& d, const Order& o) { return !test(d, o); };
    }
    // matchingOrders answers plain created_at terms through createdSpan, so this branch serves the
    // negated ones, which arrive here with their "-" removed.
    if (const std::optional<CreatedTerm> t = createdTerm(term)) {
        // Copied so that the returned tests own their text; the parsed term is gone by the time
        // they run.
        const QString moment = t->moment;
        if (t->op == QLatin1String(">"))
            return [moment](const Data&, const Order& o) { return o.createdAt > moment; };
        if (t->op == QLatin1String(">="))
            return [moment](const Data&, const Order& o) { return o.createdAt >= moment; };
        if (t->op == QLatin1String("<"))
            return [moment](const Data&, const Order& o) { return o.createdAt < moment; };
        if (t->op == QLatin1String("<="))
            return [moment](const Data&, const Order& o) { return o.createdAt <= moment; };
        // A prefix match, so "created_at:2024-05" finds the whole month.
        return [moment](const Data&, const Order& o) { return o.createdAt.startsWith(moment); };
    }
    // Only the first colon divides the term: "Tag:a:b" gives the key "tag" and the value "a:b".
    // The key may be in any case.
    const QString key = term.section(u':', 0, 0).toLower();
    const QString value = term.section(u':', 1);
    if (key == QLatin1String("fulfillment_status")) {
        // Asks the fulfilment orders and not fulfillmentStatus, where a displayFulfillmentStatus
        // would hide the hold.
        if (value == QLatin1String("on_hold"))
            return [](const Data& d, const Order& o) { return anyFulfillmentOrder(d, o, QStringLiteral("ON_HOLD")); };
        if (value == QLatin1String("shipped") || value == QLatin1String("fulfilled"))
            return [](const Data& d, const Order& o) { return d.fulfillmentStatus(o) == QLatin1String("FULFILLED"); };
        if (value == QLatin1String("unshipped") || value == QLatin1String("unfulfilled")) {
            // Nothing of the order fulfilled, whichever way the store words it.
            return [](const Data& d, const Order& o) {
                // The empty string covers an order whose displayFulfillmentStatus is set but
                // blank. Held and partly fulfilled orders are not in the list, so they are not
                // found.
                static const QStringList none{QString(), QStringLiteral("UNFULFILLED"), QStringLiteral("OPEN"),
                    QStringLiteral("PENDING_FULFILLMENT")};
                return none.contains(d.fulfillmentStatus(o).toUpper());
            };
        }
        // Any other value must equal the whole status, in any case: "partially_fulfilled" finds
        // PARTIALLY_FULFILLED.
        return [value](const Data& d, const Order& o) { return d.fulfillmentStatus(o).compare(value, Qt::CaseInsensitive) == 0; };
    }
    if (key == QLatin1String("financial_status"))
        return [value](const Data&, const Order& o) { return o.financialStatus.compare(value, Qt::CaseInsensitive) == 0; };
    if (key == QLatin1String("status")) {
        if (value == QLatin1String("cancelled"))
            return [](const Data&, const Order& o) { return o.cancelled; };
        if (value == QLatin1String("closed"))
            return [](const Data&, const Order& o) { return o.closed; };
        // Every value other than cancelled and closed is read as open, meaning neither closed nor
        // cancelled.
        return [](const Data&, const Order& o) { return !o.closed && !o.cancelled; };
    }
    // The whole tag must match, though in any case: "tag:vip" finds VIP but not vip-gold.
    if (key == QLatin1String("tag"))
        return [value](const Data&, const Order& o) { return o.tags.contains(value, Qt::CaseInsensitive); };
    // Compares the part of the id after its last slash, and in full: an id ending in /1001 is
    // found by "id:1001" but not by "id:100".
    if (key == QLatin1String("id"))
        return [value](const Data&, const Order& o) { return o.id.section(u'/', -1) == value; };
    // A term with an unknown key also ends here and is looked for whole, colon included. As any
    // part of the name may match, "#100" finds #1001 too.
    return [term](const Data&, const Order& o) {
        return o.name.contains(term, Qt::CaseInsensitive) || o.email.contains(term, Qt::CaseInsensitive);
    };
}

using CreatedOrders = QList<Data::CreatedOrder>::const_iterator;

// The run of the orders by creation that the search's created_at terms leave, found by
// halving, so that a long read of a large store reads only the orders of its span.
std::pair<CreatedOrders, CreatedOrders> createdSpan(const QList<Data::CreatedOrder>& byCreation, const QStringList& terms)
{
    using Created = Data::CreatedOrder;
    // The list must be sorted by createdAt, oldest first, or the halving gives wrong bounds. Each
    // term narrows what the earlier ones left, so several terms must all hold and their order does
    // not matter.
    CreatedOrders first = byCreation.cbegin();
    CreatedOrders last = byCreation.cend();
    for (const QString& term : terms) {
        const std::optional<CreatedTerm> t = createdTerm(term);
        if (!t)
            continue;
        const QString& moment = t->moment;
        // Both tests are true for a first stretch of the sorted list and false after it, as
        // partition_point needs.
        const auto before = [&](const Created& o) { return o.createdAt < moment; };
        const auto notAfter = [&](const Created& o) { return o.createdAt <= moment; };
        // With orders made at 10:00, 11:00, 11:00 and 12:00 and a moment of 11:00, ">" starts at
        // the 12:00 order and ">=" at the first 11:00 one; "<" ends before the first 11:00 order
        // and "<=" before the 12:00 one.
        if (t->op == QLatin1String(">")) {
            first = std::partition_point(first, last, notAfter);
        } else if (t->op == QLatin1String(">=")) {
            first = std::partition_point(first, last, before);
        } else if (t->op == QLatin1String("<")) {
            last = std::partition_point(first, last, before);
        } else if (t->op == QLatin1String("<=")) {
            last = std::partition_point(first, last, notAfter);
        } else {
            // A prefix sorts before every longer text that starts with it, so the matches form one
            // run beginning at the first order not before the moment. first has to move there
            // before the second search, whose test is true only from that point on.
            first = std::partition_point(first, last, before);
            last = std::partition_point(first, last, [&](const Created& o) { return o.createdAt.startsWith(moment); });
        }
    }
    return {first, last};
}

// The orders the search finds: in creation order (oldest first, the smaller id first among
// orders made at one time) when asked, else in the order they were placed. Its created_at
// terms are answered by the span alone; only its other terms are tried on each order.
QList<const Data::CreatedOrder*> matchingOrders(const Data& d, const QString& query, bool inCreationOrder)
{
    // Every term must hold. An empty query gives no terms, so the span is the whole list and no
    // order is tested. A value with a space in it comes apart into two terms.
    const QStringList terms = query.split(u' ', Qt::SkipEmptyParts);
    QList<OrderTest> tests;
    for (const QString& term : terms) {
        // A negated created_at term is not caught here and becomes a test: the orders outside a
        // span need not form one run.
        if (!createdTerm(term))
            tests.append(termTest(term));
    }
    const auto [first, last] = createdSpan(d.ordersByCreation(), terms);
    // Points at entries of the creation list and copies none, so the result is for use before the
    // orders next change.
    QList<const Data::CreatedOrder*> found;
    for (auto it = first; it != last; ++it) {
        // The order itself is looked up only when there is something to test; a search by date
        // alone needs just the creation entries.
        if (!tests.isEmpty()) {
            const auto o = d.orders.constFind(it->id);
            if (o == d.orders.cend() || !std::all_of(tests.begin(), tests.end(), [&](const OrderTest& t) { return t(d, *o); }))
                continue;
        }
        found.append(&*it);
    }
    // The span comes in creation order, so only the order of placing needs a sort.
    if (!inCreationOrder)
        std::sort(found.begin(), found.end(), [](const auto* x, const auto* y) { return x->place < y->place; });
    return found;
}

// The count of the orders matching the search, at most the limit (10,000 unless given).
QJsonValue ordersCount(Resolver& r, const Selection& f)
{
    const Data& d = r.data();
    const QJsonObject a = r.args(f);
    const qsizetype limit = a.value(QLatin1String("limit")).toInteger(10000);
    // Asks for creation order because a count does not depend on order and this spares the sort.
    const qsizetype found = matchingOrders(d, a.value(QLatin1String("query")).toString(), true).size();
    // The search always counts all matches, so the precision is known: 12 found with a limit of 10
    // answers 10 and AT_LEAST, while exactly 10 answers 10 and EXACT.
    const QJsonObject count{{QStringLiteral("count"), qint64(std::min(found, limit))},
        {QStringLiteral("precision"), found > limit ? QStringLiteral("AT_LEAST") : QStringLiteral("EXACT")}};
    return projectJson(count, f.selections);
}

QJsonValue orders(Resolver& r, const Selection& f)
{
    const Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString sortKey = a.value(QLatin1String("sortKey")).toString();
    // Another sort key is refused with an error, so a caller is not handed a list in an order it
    // did not ask for.
    if (!sortKey.isEmpty() && sortKey != QLatin1String("CREATED_AT"))
        throw Resolver::QueryError{QStringLiteral("This store sorts orders by CREATED_AT only")};
    // Without a sort key the store lists orders as they were placed; CREATED_AT lists
    // them oldest first unless reversed.
    QList<const Data::CreatedOrder*> matching =
        matchingOrders(d, a.value(QLatin1String("query")).toString(), !sortKey.isEmpty());
    // reverse counts only together with a sort key. The whole list is turned, so among orders made
    // at one time the larger id then comes first.
    if (!sortKey.isEmpty() && a.value(QLatin1String("reverse")).toBool())
        std::reverse(matching.begin(), matching.end());
    // connection gets the full number of matches and a function that builds the node at an index,
    // so orders are turned into objects only for the indexes it asks for.
    return r.connection(f, matching.size(), [&](qsizetype i, const gql::SelectionSet& set) {
        // Needs an order in d.orders for each creation entry: the id is not checked here, nor in
        // matchingOrders when there are no tests.
        return r.object(orderType(), *d.orders.constFind(matching[i]->id), set);
    });
}

QJsonObject errorAt(const QString& field, const QString& message) { return userError(QJsonArray{field}, message); }

// Serves both tag mutations, on orders and on draft orders. The id is checked before the lookup by
// [], which would otherwise add an empty order under an unknown id.
QJsonValue tagsChange(Resolver& r, const Selection& f, bool add)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    QJsonArray errors;
    const bool draft = d.draftOrders.contains(id);
    if (!d.orders.contains(id) && !draft) {
        errors.append(errorAt(QStringLiteral("id"), QStringLiteral("Order does not exist")));
    } else {
        // A reference into the store, so the edits below take effect at once and the node answered
        // afterwards shows the new tags.
        QStringList& tags = draft ? d.draftOrders[id].tags : d.orders[id].tags;
        for (const QJsonValue& tag : a.value(QLatin1String("tags")).toArray()) {
            // Adding b twice to a gives a, b, as a tag already there is skipped. The comparison is
            // case-sensitive, so VIP and vip can stand side by side, although the tag search
            // treats them alike. Removing a tag that is not there changes nothing and is no error.
            if (add && !tags.contains(tag.toString()))
                tags.append(tag.toString());
            else if (!add)
                tags.removeAll(tag.toString());
        }
    }
    return r.payload(f, errors, {{QStringLiteral("node"), [&](const Selection& s) -> QJsonValue {
                                      // A draft order's node is not answered here.
                                      if (!errors.isEmpty() || draft)
                                          return QJsonValue::Null;
                                      return r.object(orderType(), d.orders[id], s.selections);
                                  }}});
}

QJsonValue tagsAdd(Resolver& r, const Selection& f) { return tagsChange(r, f, true); }
QJsonValue tagsRemove(Resolver& r, const Selection& f) { return tagsChange(r, f, false); }

// The payload fields that answer with the fulfilment order (none after an error).
Resolver::PayloadFields fulfillmentOrderPayload(Resolver& r, const QJsonArray& errors, const QString& id,
    std::initializer_list<QString> withOrder, std::initializer_list<QString> alwaysNull = {})
{
    Resolver::PayloadFields fields;
    for (const QString& name : withOrder) {
        // errors is captured by reference, so the caller's array must outlive the returned fields;
        // the callers here use them up before they return. The order is read when the field is
        // answered, and so shows the mutation's changes.
        fields.insert(name, [&r, &errors, id](const Selection& s) -> QJsonValue {
            if (!errors.isEmpty())
                return QJsonValue::Null;
            return r.object(fulfillmentOrderType(), r.data().fulfillmentOrders[id], s.selections);
        });
    }
    for (const QString& name : alwaysNull)
        fields.insert(name, [](const Selection&) -> QJsonValue { return QJsonValue::Null; });
    return fields;
}

// The two end states, from which an order can be neither held nor prepared for pickup.
bool isClosed(const FulfillmentOrder& fo)
{
    return fo.status == QLatin1String("CLOSED") || fo.status == QLatin1String("CANCELLED");
}

QJsonValue fulfillmentOrderHold(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    const QJsonObject hold = a.value(QLatin1String("fulfillmentHold")).toObject();
    QJsonArray errors;
    // Existence is tested first, so the [] in the next test cannot add an empty fulfilment order.
    if (!d.fulfillmentOrders.contains(id))
        errors.append(errorAt(QStringLiteral("id"), QStringLiteral("Fulfillment order does not exist.")));
    else if (isClosed(d.fulfillmentOrders[id]))
        errors.append(errorAt(QStringLiteral("id"), QStringLiteral("The fulfillment order cannot be put on hold.")));
    // Declared outside the block because the fulfillmentHold field below answers with it; it stays
    // empty after an error.
    QString holdId;
    if (errors.isEmpty()) {
        FulfillmentOrder& fo = d.fulfillmentOrders[id];
        holdId = d.nextId(QStringLiteral("FulfillmentHold"));
        // A hold is added to those already there, so an order on hold can be held again for
        // another reason.
        fo.holds.append({holdId, hold.value(QLatin1String("reason")).toString(), hold.value(QLatin1String("reasonNotes")).toString()});
        // The status is what fulfillmentStatus and the on_hold search read; the list of holds
        // alone would not show there.
        fo.status = QStringLiteral("ON_HOLD");
    }
    // The hold covers the whole fulfilment order and splits nothing off, so
    // remainingFulfillmentOrder is null.
    Resolver::PayloadFields fields =
        fulfillmentOrderPayload(r, errors, id, {QStringLiteral("fulfillmentOrder")}, {QStringLiteral("remainingFulfillmentOrder")});
    fields.insert(QStringLiteral("fulfillmentHold"), [&](const Selection& s) -> QJsonValue {
        if (!errors.isEmpty())
            return QJsonValue::Null;
        // Built from the request's own values, so a reason that was not given is answered as null,
        // while the stored hold has an empty string.
        return projectJson(QJsonObject{{QStringLiteral("id"), holdId}, {QStringLiteral("reason"), hold.value(QLatin1String("reason"))},
                               {QStringLiteral("reasonNotes"), hold.value(QLatin1String("reasonNotes"))}},
            s.selections);
    });
    return r.payload(f, errors, fields);
}

QJsonValue fulfillmentOrderReleaseHold(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    const QString id = r.args(f).value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!d.fulfillmentOrders.contains(id))
        errors.append(errorAt(QStringLiteral("id"), QStringLiteral("Fulfillment order does not exist.")));
    else if (d.fulfillmentOrders[id].status != QLatin1String("ON_HOLD"))
        errors.append(errorAt(QStringLiteral("id"), QStringLiteral("The fulfillment order is not on hold.")));
    if (errors.isEmpty()) {
        FulfillmentOrder& fo = d.fulfillmentOrders[id];
        // All holds go at once, however many were placed.
        fo.holds.clear();
        // The status before the hold is not kept, so an order that was IN_PROGRESS when held comes
        // back as OPEN.
        fo.status = QStringLiteral("OPEN");
    }
    return r.payload(f, errors, fulfillmentOrderPayload(r, errors, id, {QStringLiteral("fulfillmentOrder")}));
}

QJsonValue fulfillmentOrderLineItemsPreparedForPickup(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    // A missing step on this path yields an empty array, and the mutation then changes nothing and
    // reports no error.
    const QJsonArray byOrder =
        r.args(f).value(QLatin1String("input")).toObject().value(QLatin1String("lineItemsByFulfillmentOrder")).toArray();
    QJsonArray errors;
    QStringList ids;
    // All entries are checked before any is changed, so one bad entry leaves every order as it
    // was. Each bad entry adds its own error.
    for (const QJsonValue& entry : byOrder) {
        const QString id = entry.toObject().value(QLatin1String("fulfillmentOrderId")).toString();
        if (!d.fulfillmentOrders.contains(id))
            errors.append(errorAt(QStringLiteral("input"), QStringLiteral("Fulfillment order does not exist.")));
        else if (d.fulfillmentOrders[id].methodType != QLatin1String("PICK_UP"))
            errors.append(errorAt(QStringLiteral("input"), QStringLiteral("The fulfillment order is not for local pickup.")));
        else if (isClosed(d.fulfillmentOrders[id]) || d.fulfillmentOrders[id].status == QLatin1String("ON_HOLD"))
            errors.append(errorAt(QStringLiteral("input"), QStringLiteral("The fulfillment order cannot be prepared.")));
        // Ids of refused entries are collected too, which does no harm as the list is used only
        // when there are no errors.
        ids.append(id);
    }
    if (errors.isEmpty()) {
        for (const QString& id : ids)
            d.fulfillmentOrders[id].status = QStringLiteral("IN_PROGRESS");
    }
    return r.payload(f, errors, {});
}

} // namespace

RootFields orderQueries()
{
    // The handlers are local to this file, so these two tables are the only way to reach them; a
    // new query or mutation needs its entry under the name requests use.
    return {{QStringLiteral("orders"), rootField(orders)}, {QStringLiteral("ordersCount"), rootField(ordersCount)}};
}

RootFields orderMutations()
{
    return {
        {QStringLiteral("tagsAdd"), rootField(tagsAdd)},
        {QStringLiteral("tagsRemove"), rootField(tagsRemove)},
        {QStringLiteral("fulfillmentOrderHold"), rootField(fulfillmentOrderHold)},
        {QStringLiteral("fulfillmentOrderReleaseHold"), rootField(fulfillmentOrderReleaseHold)},
        {QStringLiteral("fulfillmentOrderLineItemsPreparedForPickup"), rootField(fulfillmentOrderLineItemsPreparedForPickup)},
    };
}

} // namespace ravelin::fakes::shopify_schema
