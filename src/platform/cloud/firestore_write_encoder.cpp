#include "platform/cloud/firestore_write_encoder.h"

#include "platform/cloud/firestore_value.h"
#include "platform/document_store/field_path.h"
#include "platform/document_store/field_value.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace ravelin::platform {

namespace {

struct Transform {
    QStringList path;
    const FieldTransform* transform;
};

// What one write sends: the fields of the document, the update mask (when the write
// has one) and the transforms.
struct Parts {
    QVariantMap fields;
    QList<QStringList> mask;
    QList<Transform> transforms;
};

// The value with every transform taken out into `transforms`; a map whose keys were
// all transforms stays as an empty map, as the transforms then fill it.
QVariant withoutTransforms(const QVariant& value, QStringList& path, QList<Transform>& transforms)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return value;
    QVariantMap out;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        path.append(it.key());
        if (const FieldTransform* t = asFieldTransform(it.value())) {
            if (t->kind != FieldTransform::Kind::DeleteField)
                transforms.append({path, t});
        } else {
            out.insert(it.key(), withoutTransforms(it.value(), path, transforms));
        }
        path.removeLast();
    }
    return out;
}

// One named field of a mask: deleted, transformed, or set to its value.
void maskField(Parts& parts, const QStringList& path, const QVariant& value)
{
    if (const FieldTransform* t = asFieldTransform(value)) {
        if (t->kind == FieldTransform::Kind::DeleteField)
            parts.mask.append(path);
        else
            parts.transforms.append({path, t});
        return;
    }
    QStringList at = path;
    parts.mask.append(path);
    FieldPath::assign(parts.fields, path, withoutTransforms(value, at, parts.transforms));
}

// A merge names each leaf of its data: every value that is not a map, and every empty
// map; the maps on the way are merged key by key.
void mergeLeaves(Parts& parts, const QVariantMap& data, QStringList& path)
{
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        path.append(it.key());
        if (it->typeId() == QMetaType::QVariantMap && !it->toMap().isEmpty())
            mergeLeaves(parts, it->toMap(), path);
        else
            maskField(parts, path, it.value());
        path.removeLast();
    }
}

QJsonObject encodeTransform(const Transform& t)
{
    QJsonObject out{{QStringLiteral("fieldPath"), encodeFieldPath(t.path)}};
    const auto elements = [&] {
        QJsonArray values;
        for (const QVariant& e : t.transform->elements)
            values.append(FirestoreValue::encode(e));
        QJsonObject array;
        if (!values.isEmpty())
            array.insert(QStringLiteral("values"), values);
        return array;
    };
    switch (t.transform->kind) {
    case FieldTransform::Kind::ServerTimestamp:
        out.insert(QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME"));
        break;
    case FieldTransform::Kind::Increment:
        out.insert(QStringLiteral("increment"), FirestoreValue::encode(t.transform->operand));
        break;
    case FieldTransform::Kind::ArrayUnion:
        out.insert(QStringLiteral("appendMissingElements"), elements());
        break;
    case FieldTransform::Kind::ArrayRemove:
        out.insert(QStringLiteral("removeAllFromArray"), elements());
        break;
    case FieldTransform::Kind::DeleteField:
        break;
    }
    return out;
}

} // namespace

QString encodeFieldPath(const QStringList& segments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    QStringList out;
    out.reserve(segments.size());
    for (const QString& s : segments) {
        if (plain.match(s).hasMatch()) {
            out.append(s);
        } else {
            QString quoted = s;
            quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'`', QStringLiteral("\\`"));
            out.append(u'`' + quoted + u'`');
        }
    }
    return out.join(u'.');
}

// A write that requires an update time sends it as its condition, which implies that
// the document exists. Sent again after a lost answer, the write would fail its own
// condition, so it goes with the receipt.
bool requireUpdateTime(const Write& write, EncodedWrite& out)
{
    if (write.updateTime.isEmpty())
        return false;
    out.json.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("updateTime"), write.updateTime}});
    out.repeatable = false;
    return true;
}

EncodedWrite encodeWrite(const Write& write, const FirestoreNames& names)
{
    EncodedWrite out;
    const QString name = names.document(write.path);
    if (write.kind == Write::Kind::Delete) {
        out.json.insert(QStringLiteral("delete"), name);
        requireUpdateTime(write, out);
        return out;
    }

    Parts parts;
    bool masked = true;
    QStringList path;
    switch (write.kind) {
    case Write::Kind::Set:
    case Write::Kind::Create:
        masked = false;
        parts.fields = withoutTransforms(write.data, path, parts.transforms).toMap();
        break;
    case Write::Kind::Merge:
        mergeLeaves(parts, write.data, path);
        break;
    case Write::Kind::MergeFields:
        for (const QString& field : write.fields) {
            const QStringList segments = field.split(u'.');
            maskField(parts, segments, *FieldPath::find(write.data, segments));
        }
        break;
    case Write::Kind::Update:
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it)
            maskField(parts, it.key().split(u'.'), it.value());
        break;
    case Write::Kind::Delete:
        break;
    }

    QJsonObject document{{QStringLiteral("name"), name}};
    if (!parts.fields.isEmpty())
        document.insert(QStringLiteral("fields"), FirestoreValue::encodeFields(parts.fields));
    out.json.insert(QStringLiteral("update"), document);
    if (masked) {
        QJsonArray fieldPaths;
        for (const QStringList& p : parts.mask)
            fieldPaths.append(encodeFieldPath(p));
        QJsonObject mask;
        if (!fieldPaths.isEmpty())
            mask.insert(QStringLiteral("fieldPaths"), fieldPaths);
        out.json.insert(QStringLiteral("updateMask"), mask);
    }
    if (!parts.transforms.isEmpty()) {
        QJsonArray transforms;
        for (const Transform& t : parts.transforms) {
            transforms.append(encodeTransform(t));
            out.transformPaths.append(t.path);
            if (t.transform->kind != FieldTransform::Kind::ServerTimestamp)
                out.repeatable = false;
        }
        out.json.insert(QStringLiteral("updateTransforms"), transforms);
    }
    if (!requireUpdateTime(write, out) && write.kind == Write::Kind::Update)
        out.json.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), true}});
    if (write.kind == Write::Kind::Create) {
        out.json.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), false}});
        out.repeatable = false;
    }
    return out;
}

} // namespace ravelin::platform
