#pragma once

#include <QString>
#include <QVariant>

namespace ravelin::platform {

// How the cloud database orders and compares stored values. Values of different
// kinds order by kind: null < bool < number < timestamp < text < bytes < list < map.
// Integers and doubles are one kind and compare by value (5 equals 5.0); NaN equals
// NaN and sorts before every other number. Text compares by code point, which is the
// byte order of its UTF-8 form. Lists compare element by element, then by length;
// maps key by key in key order, then by size.
namespace ValueOrder {

enum class Kind { Null, Bool, Number, Timestamp, Text, Bytes, List, Map, Other };

Kind kindOf(const QVariant& value);
// Negative, zero or positive, as a is before, equal to or after b.
int compare(const QVariant& a, const QVariant& b);
int compareText(const QString& a, const QString& b);
// Equal in the query sense: the same kind and comparing equal.
inline bool equal(const QVariant& a, const QVariant& b) { return kindOf(a) == kindOf(b) && compare(a, b) == 0; }

} // namespace ValueOrder

// Whether two values are the same stored value: the same kind of value all the way
// down, so that 5 and 5.0, or null and an absent field, are different. QVariant's own
// == treats numbers of different types as equal and cannot tell that.
bool sameValue(const QVariant& a, const QVariant& b);
bool sameData(const QVariantMap& a, const QVariantMap& b);

} // namespace ravelin::platform
