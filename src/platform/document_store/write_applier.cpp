/*
 * Applies one write to a document held in memory, in two phases. First the write's values are
 * brought into stored form and put in place, while its field transforms are set aside with their
 * paths; then applyTransforms() works them out against the resulting document. Create and Set
 * build the whole document with prepareMap(), whereas the merges and Update go field by field
 * through setField(). One `path` list is shared down the recursion, so whoever appends a key must
 * remove it again.
 */
#include "platform/document_store/write_applier.h"

#include "platform/document_store/field_path.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/value_order.h"

#include <QDateTime>
#include <QVariantList>

#include <algorithm>
#include <limits>
#include <vector>

namespace ravelin::platform {

namespace {

// Does not own the transform, which belongs to the write's data, so a list of these must not
// outlive the write.
struct PendingTransform {
    QStringList path;
    const FieldTransform* transform;
};
using Transforms = std::vector<PendingTransform>;

// Whether the value is already in stored form and holds no transform, so that it can
// be kept as it is, shared and uncopied.
bool isStoredForm(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QDateTime:
        // Only UTC times are in stored form; prepare() converts others.
        return static_cast<const QDateTime*>(value.constData())->timeSpec() == Qt::UTC;
    case QMetaType::QVariantList: {
        const auto& list = *static_cast<const QVariantList*>(value.constData());
        // Applies at any depth: a single element not in stored form sends the list through
        // prepare(). An empty list passes.
        return std::all_of(list.cbegin(), list.cend(), isStoredForm);
    }
    case QMetaType::QVariantMap: {
        const auto& map = *static_cast<const QVariantMap*>(value.constData());
        return std::all_of(map.cbegin(), map.cend(), isStoredForm);
    }
    default:
        return false;
    }
}

// Declared ahead because prepare() and prepareMap() call each other.
QVariantMap prepareMap(const QVariantMap& data, QStringList& path, Transforms& transforms);

// The value in stored form; a transform is taken out into `transforms` under its path
// and gives nullopt.
std::optional<QVariant> prepare(const QVariant& value, QStringList& path, Transforms& transforms)
{
    if (isStoredForm(value))
        return value;
    if (const FieldTransform* t = asFieldTransform(value)) {
        // A field deleted inside a value that replaces its field whole is simply absent.
        if (t->kind != FieldTransform::Kind::DeleteField)
            transforms.push_back({path, t});
        return std::nullopt;
    }
    switch (value.typeId()) {
    // An invalid variant is stored as an explicit null.
    case QMetaType::UnknownType:
        return FieldValue::null();
    // Integers are stored as 64-bit; incremented() recognises a stored integer only in that type.
    case QMetaType::Int:
        return QVariant::fromValue(qint64(value.toInt()));
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime().toUTC());
    case QMetaType::QVariantList: {
        QVariantList out;
        // Const, so that the loop does not detach the list: its elements stay those shared with
        // the write, which the pointers kept in `transforms` depend on.
        const QVariantList list = value.toList();
        out.reserve(list.size());
        for (const QVariant& e : list) {
            // An element that gives nullopt is left out, and the list gets shorter.
            if (std::optional<QVariant> prepared = prepare(e, path, transforms))
                out.append(std::move(*prepared));
        }
        return QVariant(out);
    }
    case QMetaType::QVariantMap:
        return QVariant(prepareMap(value.toMap(), path, transforms));
    default:
        return value;
    }
}

QVariantMap prepareMap(const QVariantMap& data, QStringList& path, Transforms& transforms)
{
    // Hands back the same shared map, which sameData() can then recognise without comparing
    // contents.
    if (std::all_of(data.cbegin(), data.cend(), isStoredForm))
        return data;
    QVariantMap out;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        path.append(it.key());
        // A transformed field is missing from the result until applyTransforms() assigns it.
        if (std::optional<QVariant> prepared = prepare(it.value(), path, transforms))
            out.insert(it.key(), std::move(*prepared));
        path.removeLast();
    }
    return out;
}

// Elements of a union or removal need the stored form too, to be compared with and kept beside
// stored ones. They have no field path of their own, so an empty one is passed.
QVariant preparedElement(const QVariant& element)
{
    QStringList path;
    Transforms none;
    return prepare(element, path, none).value_or(FieldValue::null());
}

bool isDeleteField(const QVariant& value)
{
    const FieldTransform* t = asFieldTransform(value);
    return t && t->kind == FieldTransform::Kind::DeleteField;
}

// Sets one field of an update, a field mask or a merge: deleted, transformed later, or
// replaced by the value.
void setField(QVariantMap& document, QStringList& path, const QVariant& value, Transforms& transforms)
{
    // Must come before prepare(), which gives nullopt for a deletion and would leave the old value
    // standing.
    if (isDeleteField(value)) {
        FieldPath::erase(document, path);
        return;
    }
    // For a transform nothing is assigned here, so the field's old value stays for
    // applyTransforms() to start from.
    if (std::optional<QVariant> prepared = prepare(value, path, transforms))
        FieldPath::assign(document, path, std::move(*prepared));
}

// A merge sets every leaf of its data: each value that is not a map, and each empty
// map; the maps on the way are merged key by key.
void mergeInto(QVariantMap& document, const QVariantMap& data, QStringList& path, Transforms& transforms)
{
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        path.append(it.key());
        // Merging {a: {x: 1}} into {a: {y: 2}} keeps y, while merging {a: {}} replaces a with an
        // empty map. Lists are replaced whole. Keys are taken as they are, not split at dots.
        if (it->typeId() == QMetaType::QVariantMap && !it->toMap().isEmpty())
            mergeInto(document, it->toMap(), path, transforms);
        else
            setField(document, path, it.value(), transforms);
        path.removeLast();
    }
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both numbers have the same sign, so the sign of `b` tells which
    // end was passed. The largest value plus 1 stays the largest value.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QVariant incremented(const QVariant* current, const QVariant& operand)
{
    const bool currentInteger = current && current->typeId() == QMetaType::LongLong;
    const bool currentNumber = currentInteger || (current && current->typeId() == QMetaType::Double);
    // A missing field, or one that is not a number, does not count as a start: incrementing "abc"
    // by 3 gives 3.
    if (!currentNumber)
        return operand;
    if (currentInteger && operand.typeId() == QMetaType::LongLong)
        return QVariant::fromValue(saturatingAdd(current->toLongLong(), operand.toLongLong()));
    // Reached when either side is a double, so 5 incremented by 0.5 becomes the double 5.5.
    return QVariant(current->toDouble() + operand.toDouble());
}

// Uses query equality, so a list holding 5 already contains 5.0.
bool containsValue(const QVariantList& list, const QVariant& value)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QVariant& e) { return ValueOrder::equal(e, value); });
}

QVariant transformed(const FieldTransform& t, const QVariant* current, const QVariant& serverTime)
{
    // A missing field or one of another type is treated as an empty list by the two array
    // transforms, which therefore turn it into a list.
    const bool currentList = current && current->typeId() == QMetaType::QVariantList;
    switch (t.kind) {
    case FieldTransform::Kind::ServerTimestamp:
        // Without a valid server time the field is set to null; applyWrite() returns true in
        // either case.
        return serverTime.isValid() ? serverTime : FieldValue::null();
    case FieldTransform::Kind::Increment:
        return incremented(current, t.operand);
    case FieldTransform::Kind::ArrayUnion: {
        QVariantList list = currentList ? current->toList() : QVariantList();
        for (const QVariant& e : t.elements) {
            QVariant element = preparedElement(e);
            // Checks against the growing list, so a repeated new element is added once: [1] with 2
            // and 2.0 gives [1, 2]. Duplicates already stored stay.
            if (!containsValue(list, element))
                list.append(std::move(element));
        }
        return QVariant(list);
    }
    case FieldTransform::Kind::ArrayRemove: {
        QVariantList list = currentList ? current->toList() : QVariantList();
        QVariantList removed;
        for (const QVariant& e : t.elements)
            removed.append(preparedElement(e));
        // Takes out every occurrence: [1, 2, 1] without 1 gives [2].
        list.removeIf([&](const QVariant& e) { return containsValue(removed, e); });
        return QVariant(list);
    }
    case FieldTransform::Kind::DeleteField:
        // Not reached from applyTransforms(), as prepare() and setField() deal with deletions
        // without queuing them.
        break;
    }
    return {};
}

void applyTransforms(QVariantMap& document, const Transforms& transforms, const QVariant& serverTime)
{
    for (const PendingTransform& p : transforms) {
        // The new value is complete before assign() changes the document, since find() gives a
        // pointer into it.
        QVariant value = transformed(*p.transform, FieldPath::find(document, p.path), serverTime);
        FieldPath::assign(document, p.path, std::move(value));
    }
}

} // namespace

// Returns whether the write set a server timestamp at any depth. The preconditions of Create and
// Update are tested before `document` is touched, so it is unchanged when they throw.
bool applyWrite(const Write& write, std::optional<QVariantMap>& document, const QVariant& serverTime)
{
    Transforms transforms;
    QStringList path;
    switch (write.kind) {
    case Write::Kind::Create:
        if (document)
            throw WritePreconditionError(
                QStringLiteral("The document %1 already exists, so it cannot be created").arg(write.path),
                WritePreconditionError::Reason::AlreadyExists);
        [[fallthrough]];
    case Write::Kind::Set:
        // The old document is gone before the transforms run, so they start from nothing: with n
        // at 5, an increment by 2 gives 2 here but 7 in a merge.
        document = prepareMap(write.data, path, transforms);
        break;
    case Write::Kind::Merge:
        if (!document)
            document.emplace();
        mergeInto(*document, write.data, path, transforms);
        break;
    case Write::Kind::MergeFields:
        if (!document)
            document.emplace();
        for (const QString& field : write.fields) {
            path = field.split(u'.');
            // The mask only names fields; their values come from the write's data at the same
            // path, so each named field must be present there.
            setField(*document, path, *FieldPath::find(write.data, path), transforms);
        }
        break;
    case Write::Kind::Update:
        if (!document)
            throw WritePreconditionError(
                QStringLiteral("The document %1 does not exist, so it cannot be updated").arg(write.path),
                WritePreconditionError::Reason::NotFound);
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
            // Keys are dotted paths here: setting "a.x" keeps the other keys of a, while setting
            // "a" to a map replaces it whole.
            path = it.key().split(u'.');
            setField(*document, path, it.value(), transforms);
        }
        break;
    case Write::Kind::Delete:
        document.reset();
        // Returns early because the code after the switch needs a document.
        return false;
    }
    applyTransforms(*document, transforms, serverTime);
    return std::any_of(transforms.cbegin(), transforms.cend(), [](const PendingTransform& p) {
        return p.transform->kind == FieldTransform::Kind::ServerTimestamp;
    });
}

} // namespace ravelin::platform
