/*
 * Collects document writes and checks them against what the store accepts. The methods that add a
 * write only append it, so nothing is known to be valid until validate has run over the batch.
 * validate takes the writes in order and throws an Error at the first problem. The values are
 * walked recursively by ValueChecker, which carries a Place and a depth down the tree to decide
 * which field transforms may stand there and when nesting is too deep. The same walk serves
 * checkPlainValue, where every field transform is refused.
 */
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

// The first and last milliseconds of the years 1 to 9999, in UTC.
constexpr qint64 kFirstMs = -62135596800000LL;
constexpr qint64 kLastMs = 253402300799999LL;

// Where a value stands, which decides the field transforms it may be.
enum class Place {
    Field, // the value of a field, or of a key of a map inside one
    UpdateField, // the value of a field path of an update
    Element, // an element of a list or of an array transform
};

// The length test keeps the leading and trailing pairs from sharing characters: "___" is not
// reserved, while "____" and "__a__" are.
bool isReservedName(const QString& key)
{
    const qsizetype n = key.size();
    return n >= 4 && key[0] == u'_' && key[1] == u'_' && key[n - 2] == u'_' && key[n - 1] == u'_';
}

// What is wrong with the key as a field name, if anything.
std::optional<QString> fieldNameProblem(const QString& key)
{
    if (key.isEmpty())
        return QStringLiteral("holds an empty field name");
    // A UTF-16 unit takes at most three UTF-8 bytes, so short names need no count.
    if (key.size() * 3 > FieldPath::kMaxBytes && key.toUtf8().size() > FieldPath::kMaxBytes)
        return QStringLiteral("holds a field name longer than %1 bytes").arg(FieldPath::kMaxBytes);
    if (isReservedName(key))
        return QStringLiteral("uses the reserved field name \"%1\"").arg(key);
    return std::nullopt;
}

// The name of the field being checked, as a chain of keys, so that the dotted text is
// only made for a message.
struct FieldName {
    // Both members point at data owned elsewhere, so a FieldName is only good while the check that
    // made it is running. Each recursion level links its own to its caller's, and the root has a
    // null parent.
    const FieldName* parent;
    const QString& key;

    QString text() const { return parent ? parent->text() + u'.' + key : key; }
};

// Holds the context of one write: how its messages start and which kind it is. The checks change
// nothing in it, so one checker serves all the fields of a write.
class ValueChecker {
public:
    // `kind` is empty for a plain value, which may hold no field transforms at all.
    // Messages start with `where`, a text with %1 for `subject`.
    ValueChecker(QString where, QString subject, std::optional<Write::Kind> kind)
        : where_(std::move(where)), subject_(std::move(subject)), kind_(kind)
    {
    }

    void checkName(const QString& key) const
    {
        if (const std::optional<QString> problem = fieldNameProblem(key))
            fail(*problem);
    }

    // `depth` is the level of `value` itself, 1 for a top-level field, and each map or list adds
    // one for what it holds. The limit is tested before the type, so a plain value one level too
    // deep fails as well.
    void check(const QVariant& value, const FieldName& field, Place place, int depth) const
    {
        if (depth > kMaxValueDepth)
            fail(QStringLiteral("nests maps and lists deeper than %1 levels at \"%2\"").arg(kMaxValueDepth).arg(field.text()));
        // Types are matched exactly, with no conversion: a QStringList is not taken for a
        // QVariantList and ends up in the default branch.
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return;
        case QMetaType::QDateTime: {
            const QDateTime& time = *static_cast<const QDateTime*>(value.constData());
            // An invalid time is given a number just below the range, so that the one range test
            // below refuses it too.
            const qint64 ms = time.isValid() ? time.toMSecsSinceEpoch() : kFirstMs - 1;
            if (ms < kFirstMs || ms > kLastMs)
                fail(QStringLiteral("holds a date and time that is invalid or outside the years 1 to 9999 at \"%1\"")
                         .arg(field.text()));
            return;
        }
        case QMetaType::QVariantList:
            for (const QVariant& e : *static_cast<const QVariantList*>(value.constData())) {
                // Only a list directly inside a list is refused. A list held by a map that is
                // itself a list element passes.
                if (e.typeId() == QMetaType::QVariantList)
                    fail(QStringLiteral("holds a list inside a list at \"%1\"").arg(field.text()));
                check(e, field, Place::Element, depth + 1);
            }
            return;
        case QMetaType::QVariantMap: {
            const auto& map = *static_cast<const QVariantMap*>(value.constData());
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                checkName(it.key());
                // Below a list the place stays Element, however many maps lie between, so
                // transforms remain refused there. Otherwise it becomes Field, which is why an
                // update may delete with the key "a.b" but not with the key "a" and a map whose
                // "b" is a delete.
                check(it.value(), FieldName{&field, it.key()}, place == Place::Element ? Place::Element : Place::Field,
                      depth + 1);
            }
            return;
        }
        default:
            // Field transforms travel as a custom type inside the variant, so they are recognised
            // only after the built-in types have been ruled out.
            if (const FieldTransform* t = asFieldTransform(value)) {
                checkTransform(*t, field, place, depth);
                return;
            }
            fail(QStringLiteral("holds a value of type %1 at \"%2\", which the store cannot keep")
                     .arg(QString::fromLatin1(value.typeName()), field.text()));
        }
    }

private:
    void checkTransform(const FieldTransform& t, const FieldName& field, Place place, int depth) const
    {
        // This has to come before the switch, which reads *kind_.
        if (!kind_)
            fail(QStringLiteral("holds a field transform at \"%1\", where only a plain value can stand").arg(field.text()));
        if (place == Place::Element)
            fail(QStringLiteral("uses a field transform inside a list at \"%1\"").arg(field.text()));
        switch (t.kind) {
        case FieldTransform::Kind::DeleteField: {
            // Both merge kinds may delete at any map depth. An update may do so only as the direct
            // value of one of its field paths, and a set or create not at all.
            const bool allowed = *kind_ == Write::Kind::Merge || *kind_ == Write::Kind::MergeFields
                                 || (*kind_ == Write::Kind::Update && place == Place::UpdateField);
            if (!allowed)
                fail(QStringLiteral("deletes the field \"%1\", which only a merge or a top-level field of an "
                                    "update can do")
                         .arg(field.text()));
            return;
        }
        case FieldTransform::Kind::Increment: {
            // The operand must be exactly a qint64 or a double; a variant holding an int is
            // refused.
            const QMetaType type = t.operand.metaType();
            if (type != QMetaType::fromType<qint64>() && type != QMetaType::fromType<double>())
                fail(QStringLiteral("increments \"%1\" by something that is not a number").arg(field.text()));
            return;
        }
        case FieldTransform::Kind::ArrayUnion:
        case FieldTransform::Kind::ArrayRemove:
            // Array elements obey the rules of list elements: no list directly among them, no
            // transform anywhere below them, and one level deeper than the field.
            for (const QVariant& e : t.elements) {
                if (e.metaType() == QMetaType::fromType<QVariantList>())
                    fail(QStringLiteral("holds a list inside a list at \"%1\"").arg(field.text()));
                check(e, field, Place::Element, depth + 1);
            }
            return;
        case FieldTransform::Kind::ServerTimestamp:
            return;
        }
    }

    // `what` is appended after the substitution, so a percent sign in a field name or in the
    // subject is never read as a placeholder.
    [[noreturn]] void fail(const QString& what) const { throw Error(where_.arg(subject_) + u' ' + what); }

    QString where_;
    QString subject_;
    std::optional<Write::Kind> kind_;
};

QString writeContext(const Write& w) { return QStringLiteral("The write to %1").arg(w.path); }

ValueChecker writeChecker(const Write& w) { return ValueChecker(QStringLiteral("The write to %1"), w.path, w.kind); }

// The keys of an update are dotted paths, so each is split and its parts are checked as separate
// names. In checkData a key is one name, dots included.
void checkUpdate(const Write& w)
{
    const ValueChecker checker = writeChecker(w);
    QList<QStringList> paths;
    for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
        const QStringList path = FieldPath::split(it.key(), writeContext(w));
        for (const QString& key : path)
            checker.checkName(key);
        // Two paths where one holds the other would make the result depend on their order, as with
        // "a" and "a.b". Both directions are tested, so it does not matter which comes first.
        for (const QStringList& other : paths) {
            if (FieldPath::covers(other, path) || FieldPath::covers(path, other))
                throw Error(QStringLiteral("The update of %1 names both \"%2\" and \"%3\"")
                                .arg(w.path, other.join(u'.'), it.key()));
        }
        paths.append(path);
        // The value starts at the depth it will have in the document: under "a.b.c" it is at level
        // 3, just as if it had been written as nested maps.
        checker.check(it.value(), FieldName{nullptr, it.key()}, Place::UpdateField, int(path.size()));
    }
}

// Serves every kind but Update. A write added by remove has no data and no mask, so it passes
// straight through.
void checkData(const Write& w)
{
    const ValueChecker checker = writeChecker(w);
    for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
        checker.checkName(it.key());
        checker.check(it.value(), FieldName{nullptr, it.key()}, Place::Field, 1);
    }
    // A mask entry must lead to a value in the data: with {"a": {"b": 1}}, "a.b" is accepted and
    // "a.c" throws.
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

// `where` begins the message and is followed by a phrase such as "holds an empty field name", so
// it should read as the subject of a sentence.
void checkFieldName(const QString& key, const QString& where)
{
    if (const std::optional<QString> problem = fieldNameProblem(key))
        throw Error(where + u' ' + *problem);
}

// With no write kind given, any field transform throws. `where` goes in as the subject rather than
// as the pattern, so a "%1" inside it stays as it is.
void checkPlainValue(const QVariant& value, const QString& where)
{
    const QString name = QStringLiteral("value");
    ValueChecker(QStringLiteral("%1"), where, std::nullopt).check(value, FieldName{nullptr, name}, Place::Field, 1);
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

// The mask is stored as given; whether its entries exist in `data` is only looked at by validate.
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

// Applies to the last write alone, so it must directly follow the call that added that write. The
// checks come before the assignment, so a throw leaves the batch unchanged, and a second call
// replaces the earlier time.
WriteBatch& WriteBatch::requireUpdateTime(const QString& updateTime)
{
    if (writes_.isEmpty())
        throw Error(QStringLiteral("An update time can only be required of a write already in the batch"));
    Write& last = writes_.last();
    if (updateTime.isEmpty())
        throw Error(QStringLiteral("The write to %1 requires an update time, but none was given: the document was "
                                   "not read, or did not exist")
                        .arg(last.path));
    if (last.kind == Write::Kind::Create)
        throw Error(QStringLiteral("The create of %1 cannot require an update time: it requires the document to be "
                                   "absent")
                        .arg(last.path));
    last.updateTime = updateTime;
    return *this;
}

// Several writes to one document give a single entry, so the set can be smaller than size().
QSet<QString> WriteBatch::paths() const
{
    QSet<QString> paths;
    for (const Write& w : writes_)
        paths.insert(w.path);
    return paths;
}

void WriteBatch::validate() const
{
    // Exactly kMaxWrites is still allowed: 500 writes pass and 501 throw.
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
