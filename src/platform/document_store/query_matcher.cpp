/*
 * Prepares a query once, splitting its field names into paths and completing its orderings, then
 * tests and sorts documents in memory against the result. The constructor fills `filters_` and
 * `orders_`, which the other methods only read. matches() decides whether a document belongs,
 * while compare() and both compareKeys() share compareBy(), so that whole documents and extracted
 * keys sort alike. Keys from orderKeys() are matched to `orders_` by position, so they only make
 * sense with a matcher having the same orderings. within() works on the queries themselves and
 * needs no matcher.
 */
#include "platform/document_store/query_matcher.h"

#include "platform/document_store/field_path.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/value_order.h"

#include <QVariantList>

#include <algorithm>

namespace ravelin::platform {

namespace {

// "a.b" becomes {"a", "b"}; the document id becomes the empty path, which the methods below test
// for before looking into a document's data.
QStringList pathOf(const QString& field) { return field == Query::kDocumentId ? QStringList() : field.split(u'.'); }

// The operators whose field gets an ordering of its own in the constructor. NotEqual is one of
// them, though it sets no bound.
bool isInequality(Query::Op op)
{
    switch (op) {
    case Query::Op::NotEqual:
    case Query::Op::Less:
    case Query::Op::LessOrEqual:
    case Query::Op::Greater:
    case Query::Op::GreaterOrEqual:
        return true;
    default:
        return false;
    }
}

// `c` is the stored value compared with the filter's, in that order: a stored 3 under "< 5" gives
// -1 and passes.
bool comparesAs(Query::Op op, int c)
{
    switch (op) {
    case Query::Op::Less:
        return c < 0;
    case Query::Op::LessOrEqual:
        return c <= 0;
    case Query::Op::Greater:
        return c > 0;
    case Query::Op::GreaterOrEqual:
        return c >= 0;
    default:
        return false;
    }
}

// Uses query equality, so a listed 5 also finds 5.0.
bool holds(const QVariantList& list, const QVariant& value)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QVariant& e) { return ValueOrder::equal(e, value); });
}

bool isLowerBound(Query::Op op) { return op == Query::Op::Greater || op == Query::Op::GreaterOrEqual; }

// Whether a document passing `narrow` passes `wide` as well.
bool implies(const Query::Filter& narrow, const Query::Filter& wide)
{
    if (narrow.field != wide.field)
        return false;
    // sameValue() is strict: "== 5" is not recognised as "== 5.0". That only misses a true answer
    // and never gives a wrong one.
    if (narrow.op == wide.op && sameValue(narrow.value, wide.value))
        return true;
    if (!isLowerBound(narrow.op) || !isLowerBound(wide.op))
        return false;
    // A range filter matches only values of its own value's kind, so bounds of two kinds say
    // nothing about each other. Values of kind Other compare as 0 whatever they hold, which would
    // pass for equal bounds.
    const ValueOrder::Kind kind = ValueOrder::kindOf(wide.value);
    if (kind == ValueOrder::Kind::Other || ValueOrder::kindOf(narrow.value) != kind)
        return false;
    const int c = ValueOrder::compare(narrow.value, wide.value);
    // "> 7" implies "> 5". At the same bound, "> 5" implies ">= 5", but ">= 5" does not imply ">
    // 5", since 5 itself passes only the first.
    return c > 0 || (c == 0 && (wide.op == Query::Op::GreaterOrEqual || narrow.op == Query::Op::Greater));
}

} // namespace

// False means only that the filters do not show it. Limits play no part in the answer.
bool QueryMatcher::within(const Query& query, const Query& wider)
{
    if (query.collection() != wider.collection())
        return false;
    // An ordering leaves out the documents lacking its field, as does a filter on it.
    const auto looksAt = [&query](const QString& field) {
        return std::any_of(query.orders().cbegin(), query.orders().cend(),
                           [&](const Query::Order& o) { return o.field == field; })
               || std::any_of(query.filters().cbegin(), query.filters().cend(),
                              [&](const Query::Filter& f) { return f.field == field; });
    };
    // Only the explicit orderings of `wider` need this test; those added for its inequality fields
    // come with a filter, which is tested next.
    const bool ordersKept = std::all_of(wider.orders().cbegin(), wider.orders().cend(),
                                        [&](const Query::Order& o) { return looksAt(o.field); });
    // One filter of `query` must imply the wide one by itself; several are not combined. With no
    // filters and no orderings, `wider` takes in any query on its collection.
    return ordersKept && std::all_of(wider.filters().cbegin(), wider.filters().cend(), [&](const Query::Filter& wide) {
        return std::any_of(query.filters().cbegin(), query.filters().cend(),
                           [&](const Query::Filter& narrow) { return implies(narrow, wide); });
    });
}

// Filters b > 1 and a != 2 with an ordering by c descending give the orderings c, a, b, id, all
// descending.
QueryMatcher::QueryMatcher(const Query& query) : query_(query)
{
    for (const Query::Filter& f : query.filters())
        filters_.append({pathOf(f.field), f.op, f.value});

    std::optional<bool> lastDescending;
    QStringList ordered;
    for (const Query::Order& o : query.orders()) {
        const bool descending = o.direction == Query::Direction::Descending;
        orders_.append({pathOf(o.field), descending});
        ordered.append(o.field);
        lastDescending = descending;
    }
    QStringList inequalities;
    for (const Query::Filter& f : query.filters()) {
        // Two bounds on one field, such as a > 1 and a < 9, add a single ordering.
        if (isInequality(f.op) && !ordered.contains(f.field) && !inequalities.contains(f.field))
            inequalities.append(f.field);
    }
    std::sort(inequalities.begin(), inequalities.end(),
              [](const QString& a, const QString& b) { return ValueOrder::compareText(a, b) < 0; });
    // Without an explicit ordering the added ones ascend.
    const bool implicitDescending = lastDescending.value_or(false);
    for (const QString& field : inequalities) {
        orders_.append({pathOf(field), implicitDescending});
        // Recorded so that an inequality on the document id does not lead to a second id ordering
        // below.
        ordered.append(field);
    }
    if (!ordered.contains(Query::kDocumentId))
        orders_.append({QStringList(), implicitDescending});
}

// Ordered fields count too, because matches() rejects a document lacking one. Both "a.b" and "a.c"
// give just "a", and the id is left out, as it is not part of the data.
QStringList QueryMatcher::fieldsMatched() const
{
    QStringList names;
    const auto add = [&names](const QStringList& path) {
        if (!path.isEmpty() && !names.contains(path.front()))
            names.append(path.front());
    };
    for (const Filter& f : filters_)
        add(f.path);
    for (const Order& o : orders_)
        add(o.path);
    return names;
}

bool QueryMatcher::matches(const QString& id, const QVariantMap& data) const
{
    const QVariant idValue(id);
    for (const Filter& f : filters_) {
        const QVariant* v = f.path.isEmpty() ? &idValue : FieldPath::find(data, f.path);
        // A missing field fails its filter whatever the operator, NotEqual included.
        if (!v)
            return false;
        bool ok = false;
        switch (f.op) {
        case Query::Op::Equal:
            ok = ValueOrder::equal(*v, f.value);
            break;
        case Query::Op::NotEqual:
            // "!= 5" accepts 6 and "a", but neither 5.0 nor null.
            ok = !isNullValue(*v) && !ValueOrder::equal(*v, f.value);
            break;
        case Query::Op::Less:
        case Query::Op::LessOrEqual:
        case Query::Op::Greater:
        case Query::Op::GreaterOrEqual:
            // The kinds are checked first because compare() also ranks values of different kinds:
            // text comes after numbers, yet "abc" must not pass "> 5".
            ok = ValueOrder::kindOf(*v) == ValueOrder::kindOf(f.value) && comparesAs(f.op, ValueOrder::compare(*v, f.value));
            break;
        case Query::Op::In:
            ok = holds(f.value.toList(), *v);
            break;
        case Query::Op::ArrayContains:
            ok = v->typeId() == QMetaType::QVariantList && holds(v->toList(), f.value);
            break;
        }
        if (!ok)
            return false;
    }
    for (const Order& o : orders_) {
        if (!o.path.isEmpty() && !FieldPath::find(data, o.path))
            return false;
    }
    return true;
}

// The constructor makes sure there is an id ordering, so 0 comes back only for equal ids. The keys
// are not asked for at that ordering. The comparisons give -1, 0 or 1, which makes negating them
// for a descending order sound.
template <typename KeyA, typename KeyB>
int QueryMatcher::compareBy(const QString& idA, KeyA keyA, const QString& idB, KeyB keyB) const
{
    for (qsizetype i = 0; i < orders_.size(); ++i) {
        const Order& o = orders_[i];
        const int c = o.path.isEmpty() ? ValueOrder::compareText(idA, idB) : ValueOrder::compare(keyA(i), keyB(i));
        if (c != 0)
            return o.descending ? -c : c;
    }
    return 0;
}

int QueryMatcher::compare(const QString& idA, const QVariantMap& a, const QString& idB, const QVariantMap& b) const
{
    // Looks a field up only when its ordering is reached. A missing field gives an invalid
    // variant, which sorts as null.
    const auto keyOf = [this](const QVariantMap& data) {
        return [this, &data](qsizetype i) {
            const QVariant* v = FieldPath::find(data, orders_[i].path);
            return v ? *v : QVariant();
        };
    };
    return compareBy(idA, keyOf(a), idB, keyOf(b));
}

QVariantList QueryMatcher::orderKeys(const QVariantMap& data) const
{
    QVariantList keys;
    keys.reserve(orders_.size());
    for (const Order& o : orders_) {
        // The id ordering still takes a null slot, so that key i belongs to ordering i.
        const QVariant* v = o.path.isEmpty() ? nullptr : FieldPath::find(data, o.path);
        keys.append(v ? *v : QVariant());
    }
    return keys;
}

int QueryMatcher::compareKeys(const QString& idA, const QVariantList& a, const QString& idB, const QVariantList& b) const
{
    // The explicit reference return type avoids copying a variant at every comparison of a sort.
    const auto keyOf = [](const QVariantList& keys) { return [&keys](qsizetype i) -> const QVariant& { return keys[i]; }; };
    return compareBy(idA, keyOf(a), idB, keyOf(b));
}

int QueryMatcher::compareKeys(const QString& idA, const QVariant* a, const QString& idB, const QVariant* b) const
{
    return compareBy(idA, [a](qsizetype i) -> const QVariant& { return a[i]; }, idB,
        [b](qsizetype i) -> const QVariant& { return b[i]; });
}

// Takes the first id filter that is an equality or "in" and does not intersect it with others, so
// documents read by these ids must still go through matches().
std::optional<QStringList> QueryMatcher::onlyIds() const
{
    for (const Filter& f : filters_) {
        if (!f.path.isEmpty())
            continue;
        if (f.op == Query::Op::Equal)
            return QStringList{f.value.toString()};
        if (f.op == Query::Op::In) {
            QStringList ids;
            for (const QVariant& v : f.value.toList())
                ids.append(v.toString());
            // An id listed twice would otherwise be read twice.
            ids.removeDuplicates();
            return ids;
        }
    }
    return std::nullopt;
}

} // namespace ravelin::platform
