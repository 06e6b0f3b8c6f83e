#include "platform/document_store/write_batch.h"

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"

#include <QDateTime>

namespace ravelin::platform {

namespace {

void checkValue(const QVariant& value, const QString& path, const QString& field, bool topLevel)
{
    if (const FieldTransform* t = asFieldTransform(value)) {
        if (!topLevel && t->kind != FieldTransform::Kind::ServerTimestamp)
            throw Error(QStringLiteral("The write to %1 uses a field transform inside a list at \"%2\"").arg(path, field));
        if (t->kind == FieldTransform::Kind::Increment) {
            const QMetaType type = t->operand.metaType();
            if (type != QMetaType::fromType<qint64>() && type != QMetaType::fromType<double>())
                throw Error(QStringLiteral("The increment of \"%1\" in %2 is not a number").arg(field, path));
        }
        for (const QVariant& e : t->elements)
            checkValue(e, path, field, false);
        return;
    }
    const QMetaType type = value.metaType();
    if (isNullValue(value) || type == QMetaType::fromType<bool>() || type == QMetaType::fromType<qint64>()
        || type == QMetaType::fromType<int>() || type == QMetaType::fromType<double>()
        || type == QMetaType::fromType<QString>() || type == QMetaType::fromType<QByteArray>())
        return;
    if (type == QMetaType::fromType<QDateTime>()) {
        if (!value.toDateTime().isValid())
            throw Error(QStringLiteral("The write to %1 holds an invalid date and time at \"%2\"").arg(path, field));
        return;
    }
    if (type == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& e : value.toList()) {
            if (e.metaType() == QMetaType::fromType<QVariantList>())
                throw Error(QStringLiteral("The write to %1 holds a list inside a list at \"%2\"").arg(path, field));
            checkValue(e, path, field, false);
        }
        return;
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key().isEmpty())
                throw Error(QStringLiteral("The write to %1 holds an empty field name in \"%2\"").arg(path, field));
            checkValue(it.value(), path, field + u'.' + it.key(), topLevel);
        }
        return;
    }
    throw Error(QStringLiteral("The write to %1 holds a value of type %2 at \"%3\", which the store cannot keep")
                    .arg(path, QString::fromLatin1(type.name()), field));
}

} // namespace

WriteBatch& WriteBatch::set(const QString& path, QVariantMap data)
{
    writes_.append({Write::Kind::Set, path, std::move(data), {}});
    return *this;
}

WriteBatch& WriteBatch::merge(const QString& path, QVariantMap data)
{
    writes_.append({Write::Kind::Merge, path, std::move(data), {}});
    return *this;
}

WriteBatch& WriteBatch::mergeFields(const QString& path, QVariantMap data, QStringList fields)
{
    writes_.append({Write::Kind::MergeFields, path, std::move(data), std::move(fields)});
    return *this;
}

WriteBatch& WriteBatch::update(const QString& path, QVariantMap fieldPaths)
{
    writes_.append({Write::Kind::Update, path, std::move(fieldPaths), {}});
    return *this;
}

WriteBatch& WriteBatch::create(const QString& path, QVariantMap data)
{
    writes_.append({Write::Kind::Create, path, std::move(data), {}});
    return *this;
}

WriteBatch& WriteBatch::remove(const QString& path)
{
    writes_.append({Write::Kind::Delete, path, {}, {}});
    return *this;
}

void WriteBatch::validate() const
{
    if (writes_.size() > kMaxWrites)
        throw Error(QStringLiteral("A batch holds %1 writes; at most %2 can be committed together")
                        .arg(writes_.size())
                        .arg(kMaxWrites));
    for (const Write& w : writes_) {
        DocumentPath::requireDocument(w.path);
        for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
            if (it.key().isEmpty())
                throw Error(QStringLiteral("The write to %1 holds an empty field name").arg(w.path));
            checkValue(it.value(), w.path, it.key(), true);
        }
        if (w.kind == Write::Kind::MergeFields) {
            for (const QString& field : w.fields) {
                if (field.isEmpty())
                    throw Error(QStringLiteral("The field mask of the write to %1 names an empty field").arg(w.path));
            }
        }
    }
}

} // namespace ravelin::platform
