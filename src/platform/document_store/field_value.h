#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

namespace ravelin::platform {

// A value in a write that the store resolves when it applies the write: the server's
// time, an increment, an array union or removal, or the removal of the field itself.
// It is placed in a write's data wherever a plain value could stand.
struct FieldTransform {
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, DeleteField };

    Kind kind = Kind::ServerTimestamp;
    QVariant operand; // the increment (qint64 or double)
    QVariantList elements; // for the array transforms

    bool operator==(const FieldTransform&) const = default;
};

namespace FieldValue {
QVariant serverTimestamp();
QVariant increment(qint64 by);
QVariant increment(double by);
QVariant arrayUnion(QVariantList elements);
QVariant arrayRemove(QVariantList elements);
QVariant deleteField();
// An explicit null field value; an absent key in a map means "no field".
QVariant null();
} // namespace FieldValue

bool isFieldTransform(const QVariant& value);
const FieldTransform* asFieldTransform(const QVariant& value);
// Null is a variant holding nullptr (what reads give); an invalid variant counts too.
bool isNullValue(const QVariant& value);

} // namespace ravelin::platform

Q_DECLARE_METATYPE(ravelin::platform::FieldTransform)
