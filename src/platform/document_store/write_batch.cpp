#include "platform/document_store/write_batch.h"

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_path.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/value_check_p.h"
#include "platform/error.h"

#include <QDateTime>

#include <optional>

namespace ravelin::platform {

namespace {

// Where a value stands, which decides the field transforms it may be.
enum class Place {
    Field, // the value of a field, or of a key of a map inside one
    UpdateField, // the value of a field path of an update
    Element, // an element of a list or of an array transform
};

bool isReservedName(const QString& key)
{
    return key.size() >= 4 && key.startsWith(QLatin1String("__")) && key.endsWith(QLatin1String("__"));
}

class ValueChecker {
public:
    // `kind` is empty for a plain value, which may hold no field transforms at all.
    ValueChecker(QString where, std::optional<Write::Kind> kind) : where_(std::move(where)), kind_(kind) {}

    void check(const QVariant& value, const QString& field, Place place, int depth) const
    {
        if (depth > kMaxValueDepth)
            fail(QStringLiteral("nests maps and lists deeper than %1 levels at \"%2\"").arg(kMaxValueDepth).arg(field));
        if (const FieldTransform* t = asFieldTransform(value)) {
            checkTransform(*t, field, place, depth);
            return;
        }
        const QMetaType type = value.metaType();
        if (isNullValue(value) || type == QMetaType::fromType<bool>() || type == QMetaType::fromType<qint64>()
            || type == QMetaType::fromType<int>() || type == QMetaType::fromType<double>()
            || type == QMetaType::fromType<QString>() || type == QMetaType::fromType<QByteArray>())
            return;
        if (type == QMetaType::fromType<QDateTime>()) {
            const QDateTime time = value.toDateTime();
            const int year = time.isValid() ? time.toUTC().date().year() : 0;
            if (year < 1 || year > 9999)
                fail(QStringLiteral("holds a date and time that is invalid or outside the years 1 to 9999 at \"%1\"")
                         .arg(field));
            return;
        }
        if (type == QMetaType::fromType<QVariantList>()) {
            for (const QVariant& e : value.toList()) {
                if (e.metaType() == QMetaType::fromType<QVariantList>())
                    fail(QStringLiteral("holds a list inside a list at \"%1\"").arg(field));
                check(e, field, Place::Element, depth + 1);
            }
            return;
        }
        if (type == QMetaType::fromType<QVariantMap>()) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                checkFieldName(it.key(), where_);
                check(it.value(), field + u'.' + it.key(), place == Place::Element ? Place::Element : Place::Field,
                      depth + 1);
            }
            return;
        }
        fail(QStringLiteral("holds a value of type %1 at \"%2\", which the store cannot keep")
                 .arg(QString::fromLatin1(type.name()), field));
    }

private:
    void checkTransform(const FieldTransform& t, const QString& field, Place place, int depth) const
    {
        if (!kind_)
            fail(QStringLiteral("holds a field transform at \"%1\", where only a plain value can stand").arg(field));
        if (place == Place::Element)
            fail(QStringLiteral("uses a field transform inside a list at \"%1\"").arg(field));
        switch (t.kind) {
        case FieldTransform::Kind::DeleteField: {
            const bool allowed = *kind_ == Write::Kind::Merge || *kind_ == Write::Kind::MergeFields
                                 || (*kind_ == Write::Kind::Update && place == Place::UpdateField);
            if (!allowed)
                fail(QStringLiteral("deletes the field \"%1\", which only a merge or a top-level field of an "
                                    "update can do")
                         .arg(field));
            return;
        }
        case FieldTransform::Kind::Increment: {
            const QMetaType type = t.operand.metaType();
            if (type != QMetaType::fromType<qint64>() && type != QMetaType::fromType<double>())
                fail(QStringLiteral("increments \"%1\" by something that is not a number").arg(field));
            return;
        }
        case FieldTransform::Kind::ArrayUnion:
        case FieldTransform::Kind::ArrayRemove:
            for (const QVariant& e : t.elements) {
                if (e.metaType() == QMetaType::fromType<QVariantList>())
                    fail(QStringLiteral("holds a list inside a list at \"%1\"").arg(field));
                check(e, field, Place::Element, depth + 1);
            }
            return;
        case FieldTransform::Kind::ServerTimestamp:
            return;
        }
    }

    [[noreturn]] void fail(const QString& what) const { throw Error(where_ + u' ' + what); }

    QString where_;
    std::optional<Write::Kind> kind_;
};

QString writeContext(const Write& w) { return QStringLiteral("The write to %1").arg(w.path); }

void checkUpdate(const Write& w)
{
    const ValueChecker checker(writeContext(w), w.kind);
    QList<QStringList> paths;
    for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
        const QStringList path = FieldPath::split(it.key(), writeContext(w));
        for (const QString& key : path)
            checkFieldName(key, writeContext(w));
        for (const QStringList& other : paths) {
            if (FieldPath::covers(other, path) || FieldPath::covers(path, other))
                throw Error(QStringLiteral("The update of %1 names both \"%2\" and \"%3\"")
                                .arg(w.path, other.join(u'.'), it.key()));
        }
        paths.append(path);
        checker.check(it.value(), it.key(), Place::UpdateField, int(path.size()));
    }
}

void checkData(const Write& w)
{
    const ValueChecker checker(writeContext(w), w.kind);
    for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
        checkFieldName(it.key(), writeContext(w));
        checker.check(it.value(), it.key(), Place::Field, 1);
    }
    if (w.kind == Write::Kind::MergeFields) {
        for (const QString& field : w.fields) {
            const QStringList path = FieldPath::split(field, QStringLiteral("The field mask of the write to %1").arg(w.path));
            if (!FieldPath::find(w.data, path))
                throw Error(QStringLiteral("The field mask of the write to %1 names \"%2\", which its data lacks")
                                .arg(w.path, field));
        }
    }
}

} // namespace

void checkFieldName(const QString& key, const QString& where)
{
    if (key.isEmpty())
        throw Error(QStringLiteral("%1 holds an empty field name").arg(where));
    if (key.toUtf8().size() > FieldPath::kMaxBytes)
        throw Error(QStringLiteral("%1 holds a field name longer than %2 bytes").arg(where).arg(FieldPath::kMaxBytes));
    if (isReservedName(key))
        throw Error(QStringLiteral("%1 uses the reserved field name \"%2\"").arg(where, key));
}

void checkPlainValue(const QVariant& value, const QString& where)
{
    ValueChecker(where, std::nullopt).check(value, QStringLiteral("value"), Place::Field, 1);
}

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
        if (w.kind == Write::Kind::Update)
            checkUpdate(w);
        else
            checkData(w);
    }
}

} // namespace ravelin::platform
