// Draft orders: their object types, the draftOrders and draftOrder queries, and the
// mutations that create, change, delete and complete them.
#include "fakes/fake_shopify_schema.h"

#include <QRegularExpression>

#include <algorithm>

namespace ravelin::fakes::shopify_schema {

namespace {

using Resolver = FakeShopifyResolver;
using Selection = gql::Selection;
using DraftOrder = Data::DraftOrder;
using DraftOrderLine = Data::DraftOrderLine;
using Attribute = QPair<QString, QString>;

const ObjectType<Attribute>& attributeType()
{
    // The table is a function-local static, built on the first call and shared by reference
    // afterwards. A resolver must therefore work only from its arguments and keep no state of one
    // request. The same pattern holds for the other object types here.
    static const ObjectType<Attribute> type{QStringLiteral("Attribute"),
        {
            {QStringLiteral("key"), [](Resolver&, const Attribute& a, const Selection&) -> QJsonValue { return a.first; }},
            {QStringLiteral("value"), [](Resolver&, const Attribute& a, const Selection&) -> QJsonValue { return a.second; }},
        }};
    return type;
}

const ObjectType<DraftOrderLine>& draftOrderLineType()
{
    static const ObjectType<DraftOrderLine> type{QStringLiteral("DraftOrderLineItem"),
        {
            {QStringLiteral("id"), member(&DraftOrderLine::id)},
            {QStringLiteral("title"), member(&DraftOrderLine::title)},
            {QStringLiteral("quantity"), member(&DraftOrderLine::quantity)},
            {QStringLiteral("requiresShipping"), member(&DraftOrderLine::requiresShipping)},
            {QStringLiteral("originalUnitPriceSet"),
                [](Resolver& r, const DraftOrderLine& l, const Selection& s) { return r.object(moneyBagType(), l.price, s.selections); }},
            {QStringLiteral("variant"),
                [](Resolver& r, const DraftOrderLine& l, const Selection& s) {
                    // A custom line is created without a variant id and a variant may be absent
                    // from the data. Both end as a lookup that finds nothing, and objectOrNull
                    // gets a null pointer instead of an end iterator being dereferenced.
                    const auto v = r.data().variants.constFind(l.variantId);
                    return r.objectOrNull(variantType(), v == r.data().variants.constEnd() ? nullptr : &*v, s.selections);
                }},
        }};
    return type;
}

// Nested types are reached through functions called inside the lambdas, at resolve time and not
// while this table is built. That lets types in different files refer to each other without
// depending on the order of static initialisation.
const ObjectType<DraftOrder>& draftOrderType()
{
    static const ObjectType<DraftOrder> type{QStringLiteral("DraftOrder"),
        {
            {QStringLiteral("id"), member(&DraftOrder::id)},
            {QStringLiteral("name"), member(&DraftOrder::name)},
            {QStringLiteral("status"), member(&DraftOrder::status)},
            {QStringLiteral("email"), textOrNull(&DraftOrder::email)},
            {QStringLiteral("tags"),
                [](Resolver&, const DraftOrder& d, const Selection&) -> QJsonValue { return QJsonArray::fromStringList(d.tags); }},
            {QStringLiteral("customAttributes"),
                [](Resolver& r, const DraftOrder& d, const Selection& s) -> QJsonValue {
                    QJsonArray out;
                    // Each attribute is projected separately with the same selections, so the
                    // answer is a plain array in stored order. Line items below go through
                    // connection instead.
                    for (const Attribute& a : d.customAttributes)
                        out.append(r.object(attributeType(), a, s.selections));
                    return out;
                }},
            {QStringLiteral("lineItems"),
                [](Resolver& r, const DraftOrder& d, const Selection& s) {
                    // The connection gets the full count and a callback that builds one node by
                    // index. The callback refers to d and r, so it may be used only while this
                    // resolver call is running.
                    return r.connection(s, d.lines.size(),
                        [&](qsizetype i, const gql::SelectionSet& set) { return r.object(draftOrderLineType(), d.lines[i], set); });
                }},
            {QStringLiteral("totalPriceSet"),
                [](Resolver& r, const DraftOrder& d, const Selection& s) {
                    // The total is worked out from the draft on each read and not stored with it,
                    // so changing the lines needs no second step to keep the total current.
                    return r.object(moneyBagType(), r.data().draftTotal(d), s.selections);
                }},
            {QStringLiteral("order"),
                [](Resolver& r, const DraftOrder& d, const Selection& s) {
                    // A draft that has no stored order under its orderId resolves this field
                    // through a null pointer, which is the normal case before completion.
                    const auto o = r.data().orders.constFind(d.orderId);
                    return r.objectOrNull(orderType(), o == r.data().orders.constEnd() ? nullptr : &*o, s.selections);
                }},
        }};
    return type;
}

// Accepts only a JSON string of digits with at most two decimals: "12", "12.5" and "12.50" pass,
// while "12.345", "-1", ".5" and the JSON number 12.5 do not. An undefined value is no string
// either, so a missing price fails here too.
bool isMoney(const QJsonValue& v)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d{1,2})?$"));
    return v.isString() && pattern.match(v.toString()).hasMatch();
}

// The lines of a DraftOrderInput, or the first error among them.
QList<DraftOrderLine> linesOf(Resolver& r, const QJsonArray& inputs, QJsonArray& errors)
{
    // Stops at the first bad line and returns an empty list with one error added. An empty input
    // also gives an empty list, so the caller must look at errors, not at the result, to tell the
    // two apart.
    QList<DraftOrderLine> lines;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QJsonObject in = inputs[i].toObject();
        // The error path names the line by its zero-based index as text, so the third line is
        // reported at lineItems, "2".
        const QJsonArray at{QStringLiteral("lineItems"), QString::number(i)};
        DraftOrderLine line;
        line.id = r.data().nextId(QStringLiteral("DraftOrderLineItem"));
        // toInteger gives 0 for a missing value, a string or a fraction such as 1.5, so all of
        // these fail the check for at least 1 below. A missing requiresShipping, in contrast,
        // counts as true.
        line.quantity = in.value(QLatin1String("quantity")).toInteger();
        line.requiresShipping = in.value(QLatin1String("requiresShipping")).toBool(true);
        if (line.quantity < 1) {
            errors.append(userError(at, QStringLiteral("Quantity must be greater than or equal to 1")));
            return {};
        }
        // The presence of the key decides between a variant line and a custom line. With a
        // variant, the title and originalUnitPrice of the input are not read: both come from the
        // stored data.
        if (in.contains(QLatin1String("variantId"))) {
            line.variantId = in.value(QLatin1String("variantId")).toString();
            const auto variant = r.data().variants.constFind(line.variantId);
            if (variant == r.data().variants.constEnd()) {
                errors.append(userError(at, QStringLiteral("Product variant %1 does not exist").arg(line.variantId)));
                return {};
            }
            // The variant carries no title that is used here, so the products are searched for the
            // one listing its id. If no product lists it, the title stays as the line was created.
            for (const Data::Product& p : std::as_const(r.data().products)) {
                if (p.variantIds.contains(line.variantId))
                    line.title = p.title;
            }
            line.price = variant->price;
            // A missing or null priceOverride becomes an empty object, so its amount is undefined
            // and the variant's price stands. An amount that is present but null is not undefined
            // and is refused by isMoney.
            const QJsonValue override = in.value(QLatin1String("priceOverride")).toObject().value(QLatin1String("amount"));
            if (!override.isUndefined()) {
                if (!isMoney(override)) {
                    errors.append(userError(at, QStringLiteral("Price override is not a valid amount")));
                    return {};
                }
                // Prices are kept as text with two decimals, so an override of "7.5" is stored as
                // "7.50". The custom price below gets the same form.
                line.price = QString::number(override.toString().toDouble(), 'f', 2);
            }
        } else {
            line.title = in.value(QLatin1String("title")).toString();
            const QJsonValue price = in.value(QLatin1String("originalUnitPrice"));
            // A title of spaces only counts as blank, but an accepted title is stored as given,
            // with its outer spaces.
            if (line.title.trimmed().isEmpty()) {
                errors.append(userError(at, QStringLiteral("Title can't be blank")));
                return {};
            }
            if (!isMoney(price)) {
                errors.append(userError(at, QStringLiteral("Original unit price is not a valid amount")));
                return {};
            }
            line.price = QString::number(price.toString().toDouble(), 'f', 2);
        }
        lines.append(line);
    }
    return lines;
}

// Applies a DraftOrderInput: the fields it holds replace the draft order's.
void apply(Resolver& r, const QJsonObject& in, DraftOrder& draft, QJsonArray& errors)
{
    // New lines replace the whole old list, never merge with it, and only when errors is empty.
    // Callers pass in an empty errors array, so here that means every line was accepted.
    if (in.contains(QLatin1String("lineItems"))) {
        const QList<DraftOrderLine> lines = linesOf(r, in.value(QLatin1String("lineItems")).toArray(), errors);
        if (errors.isEmpty())
            draft.lines = lines;
    }
    // Each block tests for the key, not for a value. An absent key leaves the field alone, while a
    // null or an empty array clears the list, because toArray gives an empty array for null.
    if (in.contains(QLatin1String("customAttributes"))) {
        draft.customAttributes.clear();
        for (const QJsonValue& a : in.value(QLatin1String("customAttributes")).toArray())
            draft.customAttributes.append({a.toObject().value(QLatin1String("key")).toString(), a.toObject().value(QLatin1String("value")).toString()});
    }
    if (in.contains(QLatin1String("tags"))) {
        draft.tags.clear();
        for (const QJsonValue& t : in.value(QLatin1String("tags")).toArray())
            draft.tags.append(t.toString());
    }
    if (in.contains(QLatin1String("customerId")))
        draft.customerId = in.value(QLatin1String("customerId")).toString();
    if (in.contains(QLatin1String("email")))
        draft.email = in.value(QLatin1String("email")).toString();
    if (in.contains(QLatin1String("appliedDiscount"))) {
        const QJsonObject d = in.value(QLatin1String("appliedDiscount")).toObject();
        const QString valueType = d.value(QLatin1String("valueType")).toString();
        const double value = d.value(QLatin1String("value")).toDouble();
        // The upper limit holds for percentages only: 120 is refused with PERCENTAGE and accepted
        // with another value type. The discount is assigned below even after an error, so callers
        // must pass a draft they can throw away, as create and update do.
        if (value < 0 || (valueType == QLatin1String("PERCENTAGE") && value > 100))
            errors.append(userError(QJsonArray{QStringLiteral("appliedDiscount")}, QStringLiteral("Discount value is out of range")));
        draft.appliedDiscount = Data::AppliedDiscount{value, valueType, d.value(QLatin1String("title")).toString()};
    }
}

QJsonValue draftPayload(Resolver& r, const Selection& f, const QJsonArray& errors, const QString& id)
{
    return r.payload(f, errors,
        {{QStringLiteral("draftOrder"), [&](const Selection& s) {
              // The draft is looked up again by id when the field is resolved, so the answer shows
              // what was stored by the mutation, not a local copy. With any error the field gets a
              // null pointer, even though an update's draft still exists.
              const auto d = r.data().draftOrders.constFind(id);
              return r.objectOrNull(draftOrderType(), errors.isEmpty() && d != r.data().draftOrders.constEnd() ? &*d : nullptr, s.selections);
          }}});
}

// The open draft order of the id, or an error.
DraftOrder* openDraft(Resolver& r, const QString& id, QJsonArray& errors)
{
    // Returns a pointer into the stored container, so that callers can change the draft in place.
    // It must not be used after drafts have been added or removed. Null comes with exactly one
    // error added.
    const auto d = r.data().draftOrders.find(id);
    if (d == r.data().draftOrders.end()) {
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Draft order does not exist")));
        return nullptr;
    }
    if (d->status != QLatin1String("OPEN")) {
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("This draft order has already been completed")));
        return nullptr;
    }
    return &*d;
}

QJsonValue draftOrderCreate(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    DraftOrder draft;
    QJsonArray errors;
    // The input is applied to a local draft first. Nothing is stored unless it passes as a whole,
    // so a refused create leaves no partial draft behind.
    apply(r, r.args(f).value(QLatin1String("input")).toObject(), draft, errors);
    if (errors.isEmpty()) {
        draft.id = d.nextId(QStringLiteral("DraftOrder"));
        // The size is read before the insert, hence the plus one: with two drafts stored, the new
        // one is named #D3.
        draft.name = QStringLiteral("#D%1").arg(d.draftOrders.size() + 1);
        d.draftOrders.insert(draft.id, draft);
        // draftOrderOrder keeps the order of creation beside the lookup by id. The list query
        // dereferences each of its ids unchecked, so both containers must be changed together here
        // and in the delete.
        d.draftOrderOrder.append(draft.id);
    }
    return draftPayload(r, f, errors, draft.id);
}

QJsonValue draftOrderUpdate(Resolver& r, const Selection& f)
{
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (DraftOrder* draft = openDraft(r, id, errors)) {
        // Changes go to a copy that replaces the stored draft only when there are no errors.
        // Without it, an update with valid tags and a bad discount would leave the tags changed
        // after a refusal.
        DraftOrder changed = *draft;
        apply(r, a.value(QLatin1String("input")).toObject(), changed, errors);
        if (errors.isEmpty())
            *draft = changed;
    }
    return draftPayload(r, f, errors, id);
}

QJsonValue draftOrderDelete(Resolver& r, const Selection& f)
{
    Data& d = r.data();
    // The id sits inside input here, whereas update and complete take it as an argument of its
    // own. The draft is also not fetched through openDraft, so its status plays no part in
    // deleting.
    const QString id = r.args(f).value(QLatin1String("input")).toObject().value(QLatin1String("id")).toString();
    QJsonArray errors;
    if (!d.draftOrders.contains(id)) {
        errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Draft order does not exist")));
    } else {
        d.draftOrders.remove(id);
        d.draftOrderOrder.removeAll(id);
    }
    return r.payload(f, errors,
        {{QStringLiteral("deletedId"), [&](const Selection&) { return errors.isEmpty() ? QJsonValue(id) : QJsonValue(QJsonValue::Null); }}});
}

QJsonValue draftOrderComplete(Resolver& r, const Selection& f)
{
    const QJsonObject a = r.args(f);
    const QString id = a.value(QLatin1String("id")).toString();
    QJsonArray errors;
    // Completing needs an open draft with at least one line. The pointer is not touched after
    // completeDraftOrder, and the payload finds the draft again by id, so it shows the state after
    // completion. A missing paymentPending counts as false.
    if (DraftOrder* draft = openDraft(r, id, errors)) {
        if (draft->lines.isEmpty())
            errors.append(userError(QJsonArray{QStringLiteral("id")}, QStringLiteral("Line items can't be blank")));
        else
            r.data().completeDraftOrder(id, a.value(QLatin1String("paymentPending")).toBool(false));
    }
    return draftPayload(r, f, errors, id);
}

// The search terms "tag:x" and "status:x" of a draft-order query, both required when given.
bool matches(const DraftOrder& draft, const QString& query)
{
    static const QRegularExpression term(QStringLiteral("(tag|status):(\\S+)"));
    // Each term found must hold, so "tag:vip status:open" needs both, and two tag terms need both
    // tags. Case is ignored. Text that is no such term has no effect, and a query without terms
    // matches each draft.
    for (auto m = term.globalMatch(query); m.hasNext();) {
        const auto match = m.next();
        if (match.captured(1) == QLatin1String("tag") && !draft.tags.contains(match.captured(2), Qt::CaseInsensitive))
            return false;
        if (match.captured(1) == QLatin1String("status") && draft.status.compare(match.captured(2), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QJsonValue draftOrders(Resolver& r, const Selection& f)
{
    const QString query = r.args(f).value(QLatin1String("query")).toString();
    // The list holds pointers into the stored drafts and not copies. That is sound only because
    // nothing adds or removes drafts before the connection below has read them.
    QList<const DraftOrder*> found;
    for (const QString& id : r.data().draftOrderOrder) {
        const DraftOrder& draft = *r.data().draftOrders.constFind(id);
        // A draft has to match the query and also pass Data::listed. The single draftOrder query
        // asks neither, so it can answer a draft that this list leaves out.
        if (matches(draft, query) && r.data().listed(draft.id))
            found.append(&draft);
    }
    // Listed as created (which is also by id); newest first when reversed.
    if (r.args(f).value(QLatin1String("reverse")).toBool())
        std::reverse(found.begin(), found.end());
    return r.connection(f, found.size(), [&](qsizetype i, const gql::SelectionSet& set) { return r.object(draftOrderType(), *found[i], set); });
}

QJsonValue draftOrder(Resolver& r, const Selection& f)
{
    // Looks the id up directly, without search terms or the listed check. An unknown id goes to
    // objectOrNull as a null pointer and adds no error.
    const auto d = r.data().draftOrders.constFind(r.args(f).value(QLatin1String("id")).toString());
    return r.objectOrNull(draftOrderType(), d == r.data().draftOrders.constEnd() ? nullptr : &*d, f.selections);
}

} // namespace

// These two tables are the only way into the resolvers above, which have internal linkage. A new
// query or mutation cannot be reached until it is entered under its field name here or in
// draftOrderMutations.
RootFields draftOrderQueries()
{
    return {
        {QStringLiteral("draftOrders"), rootField(draftOrders)},
        {QStringLiteral("draftOrder"), rootField(draftOrder)},
    };
}

RootFields draftOrderMutations()
{
    return {
        {QStringLiteral("draftOrderCreate"), rootField(draftOrderCreate)},
        {QStringLiteral("draftOrderUpdate"), rootField(draftOrderUpdate)},
        {QStringLiteral("draftOrderDelete"), rootField(draftOrderDelete)},
        {QStringLiteral("draftOrderComplete"), rootField(draftOrderComplete)},
    };
}

} // namespace ravelin::fakes::shopify_schema
