/*
 * Packs the transforms of a write into QVariant as a custom type, so that they can sit among plain
 * values, and recognises them again by that type.
 */
#include "platform/document_store/field_value.h"

namespace ravelin::platform {

namespace {
QVariant wrap(FieldTransform t) { return QVariant::fromValue(std::move(t)); }
} // namespace

namespace FieldValue {
QVariant serverTimestamp() { return wrap({FieldTransform::Kind::ServerTimestamp, {}, {}}); }
// The overloads keep an integer step as qint64 and a fractional one as double, so the operand's
// own type tells which it is.
QVariant increment(qint64 by) { return wrap({FieldTransform::Kind::Increment, QVariant::fromValue(by), {}}); }
QVariant increment(double by) { return wrap({FieldTransform::Kind::Increment, QVariant::fromValue(by), {}}); }
QVariant arrayUnion(QVariantList elements) { return wrap({FieldTransform::Kind::ArrayUnion, {}, std::move(elements)}); }
QVariant arrayRemove(QVariantList elements) { return wrap({FieldTransform::Kind::ArrayRemove, {}, std::move(elements)}); }
QVariant deleteField() { return wrap({FieldTransform::Kind::DeleteField, {}, {}}); }
QVariant null() { return QVariant::fromValue(nullptr); }
} // namespace FieldValue

bool isFieldTransform(const QVariant& value)
{
    // Built-in types come first and cannot be a transform; the check is on every value.
    return value.typeId() >= QMetaType::User && value.metaType() == QMetaType::fromType<FieldTransform>();
}

// The result points into value and holds only while that variant lives unchanged.
const FieldTransform* asFieldTransform(const QVariant& value)
{
    return isFieldTransform(value) ? static_cast<const FieldTransform*>(value.constData()) : nullptr;
}

bool isNullValue(const QVariant& value)
{
    // The type decides here, not QVariant::isNull(), so a null QString still counts as a string.
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

} // namespace ravelin::platform
