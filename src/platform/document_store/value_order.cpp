/*
 * Sorts variants into kinds and compares them in two ways. ValueOrder::compare() gives the
 * ordering used by queries: first by kind, then through a helper for that kind, with lists and
 * maps calling back into it for their contents. sameValue() and sameData() recurse likewise but
 * ask whether the stored values are identical, telling 5 from 5.0 and 0.0 from -0.0. The ordering
 * helpers return exactly -1, 0 or 1, so callers may negate the result.
 */
#include "platform/document_store/value_order.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <cstring>

namespace ravelin::platform {

namespace {

// Must cover the integer types that kindOf() counts as numbers: one left out would be compared as
// a double and lose precision above 2^53.
bool isInteger(const QVariant& v)
{
    const int type = v.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt;
}

// The value a variant of that type holds, without a copy: comparing in a sort would
// otherwise copy both values at every step.
template <typename T>
const T& held(const QVariant& v)
{
    // The cast is unchecked: T must be exactly the type the variant holds, which compare() knows
    // from kindOf(). The reference is good only while `v` lives unchanged.
    return *static_cast<const T*>(v.constData());
}

// Needs only "<". Doubles go through compareDoubles() first, as a NaN would come out here as equal
// to everything.
template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareDoubles(double a, double b)
{
    if (std::isnan(a))
        return std::isnan(b) ? 0 : -1;
    if (std::isnan(b))
        return 1;
    return order(a, b);
}

// Exact comparison of an integer with a double, without rounding the integer.
int compareIntegerWithDouble(qint64 i, double d)
{
    if (std::isnan(d))
        return 1;
    // -2^63 is exact as a double; 2^63 is the first double above every qint64.
    if (d < -9223372036854775808.0)
        return 1;
    // Both range tests must come before the cast to qint64 below, which is undefined for a double
    // out of range. They also settle the infinities.
    if (d >= 9223372036854775808.0)
        return -1;
    // Comparing whole parts as integers keeps 9007199254740993 above 9007199254740992.0, which
    // rounding the integer to a double would make equal.
    const double whole = std::trunc(d);
    const auto wholeInteger = static_cast<qint64>(whole);
    if (i != wholeInteger)
        return order(i, wholeInteger);
    // With equal whole parts the fraction decides: 5 against 5.5 leaves 0.5, so the integer comes
    // first; -5 against -5.5 leaves -0.5, so it comes after.
    const double fraction = d - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareNumbers(const QVariant& a, const QVariant& b)
{
    const bool ai = isInteger(a);
    const bool bi = isInteger(b);
    if (ai && bi)
        return order(a.toLongLong(), b.toLongLong());
    if (ai)
        return compareIntegerWithDouble(a.toLongLong(), b.toDouble());
    // The arguments are swapped to put the integer first, hence the negation.
    if (bi)
        return -compareIntegerWithDouble(b.toLongLong(), a.toDouble());
    return compareDoubles(a.toDouble(), b.toDouble());
}

// memcmp() compares bytes as unsigned, so 0x80 comes after 0x7F. Its result may be any int and is
// reduced to -1 or 1. When one array begins with the other, the shorter comes first.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.constData(), b.constData(), size_t(common));
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return order(a.size(), b.size());
}

// [1, 9] comes before [2], and [1] before [1, 0].
int compareLists(const QVariantList& a, const QVariantList& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = ValueOrder::compare(a.at(i), b.at(i)))
            return c;
    }
    return order(a.size(), b.size());
}

// Each key is followed by its value before the next key is looked at, so {a: 2} comes after {a: 1,
// b: 0} although it is smaller.
int compareMaps(const QVariantMap& a, const QVariantMap& b)
{
    auto ia = a.cbegin();
    auto ib = b.cbegin();
    for (; ia != a.cend() && ib != b.cend(); ++ia, ++ib) {
        if (const int c = ValueOrder::compareText(ia.key(), ib.key()))
            return c;
        if (const int c = ValueOrder::compare(ia.value(), ib.value()))
            return c;
    }
    return order(a.size(), b.size());
}

// Unlike ==, takes NaN as the same as NaN, so an untouched NaN does not look changed, and keeps
// 0.0 apart from -0.0.
bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

namespace ValueOrder {

// An invalid variant counts as null, like an explicit nullptr. Apart from Null, Number and Other,
// a kind stands for a single type; the unchecked casts in compare() rely on that.
Kind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDateTime:
        return Kind::Timestamp;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    case QMetaType::QVariantList:
        return Kind::List;
    case QMetaType::QVariantMap:
        return Kind::Map;
    default:
        return Kind::Other;
    }
}

int compareText(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = pa[i].unicode();
        const char16_t cb = pb[i].unicode();
        if (ca == cb)
            continue;
        // UTF-16 order differs from code point order only where surrogates meet
        // U+E000..U+FFFF: move the surrogates above them.
        const auto fix = [](char16_t c) -> int {
            // U+FF01 becomes 0xF701, while 0xD83D, the first unit of U+1F600, becomes 0xF83D and
            // so sorts after it, as the code points do.
            if (c >= 0xE000)
                return c - 0x800;
            if (c >= 0xD800)
                return c + 0x2000;
            return c;
        };
        return fix(ca) < fix(cb) ? -1 : 1;
    }
    return order(a.size(), b.size());
}

int compare(const QVariant& a, const QVariant& b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // The rank is the position in the Kind enum, so reordering its members changes how values
    // sort.
    if (ka != kb)
        return order(int(ka), int(kb));
    switch (ka) {
    case Kind::Null:
    case Kind::Other:
        // Two values of kind Other tie even when they differ; sameValue() does tell them apart.
        return 0;
    case Kind::Bool:
        return order(a.toBool(), b.toBool());
    case Kind::Number:
        return compareNumbers(a, b);
    // Each kind is of one type (kindOf).
    case Kind::Timestamp:
        // Compares instants to the millisecond, whatever time zone each value is expressed in.
        return order(held<QDateTime>(a).toMSecsSinceEpoch(), held<QDateTime>(b).toMSecsSinceEpoch());
    case Kind::Text:
        return compareText(held<QString>(a), held<QString>(b));
    case Kind::Bytes:
        return compareBytes(held<QByteArray>(a), held<QByteArray>(b));
    case Kind::List:
        return compareLists(held<QVariantList>(a), held<QVariantList>(b));
    case Kind::Map:
        return compareMaps(held<QVariantMap>(a), held<QVariantMap>(b));
    }
    return 0;
}

} // namespace ValueOrder

// Stricter than ValueOrder::equal(), which takes 5 and 5.0 as equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    using ValueOrder::Kind;
    const Kind kind = ValueOrder::kindOf(a);
    if (kind != ValueOrder::kindOf(b))
        return false;
    switch (kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return a.toBool() == b.toBool();
    case Kind::Number: {
        const bool ai = isInteger(a);
        // An integer is never the same as a double, but the width does not matter: an Int 5 and a
        // LongLong 5 are the same.
        if (ai != isInteger(b))
            return false;
        return ai ? a.toLongLong() == b.toLongLong() : sameDouble(a.toDouble(), b.toDouble());
    }
    case Kind::Timestamp:
        return a.toDateTime() == b.toDateTime();
    case Kind::Text:
        return a.toString() == b.toString();
    case Kind::Bytes:
        return a.toByteArray() == b.toByteArray();
    case Kind::List: {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            // Recurses instead of using the list's own ==, which would fall back on QVariant's
            // looser one for the elements.
            if (!sameValue(la.at(i), lb.at(i)))
                return false;
        }
        return true;
    }
    case Kind::Map:
        return sameData(a.toMap(), b.toMap());
    case Kind::Other:
        return a == b;
    }
    return false;
}

bool sameData(const QVariantMap& a, const QVariantMap& b)
{
    // One map handed on (a commit's data as pending, then as committed) is itself.
    if (a.isSharedWith(b))
        return true;
    // Equal sizes let the loop below test only `ia` for the end. This also tells {a: null} from an
    // empty map.
    if (a.size() != b.size())
        return false;
    for (auto ia = a.cbegin(), ib = b.cbegin(); ia != a.cend(); ++ia, ++ib) {
        // Both maps iterate in key order, so equal maps line up pair by pair.
        if (ia.key() != ib.key() || !sameValue(ia.value(), ib.value()))
            return false;
    }
    return true;
}

} // namespace ravelin::platform
