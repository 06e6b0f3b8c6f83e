#include "platform/box.h"

#include "platform/box_p.h"

#include <QCborValue>
#include <QFileInfo>
#include <QMutexLocker>

#include <limits>

namespace ravelin::platform {

namespace {

// The kind of each stored value, kept beside it so that a bool, an integer and a
// double that SQLite would store alike read back as what was written.
enum class Stored : qint64 { Null = 0, Bool = 1, Integer = 2, Real = 3, Text = 4, Bytes = 5, Structure = 6 };

void bindValue(SqliteStatement& statement, const QVariant& value, const QString& box)
{
    const auto kind = [&](Stored stored) { statement.bindInt64(2, qint64(stored)); };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        kind(Stored::Null);
        statement.bindNull(3);
        return;
    case QMetaType::Bool:
        kind(Stored::Bool);
        statement.bindInt64(3, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        kind(Stored::Integer);
        statement.bindInt64(3, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw BoxError(QStringLiteral("The number %1 is too large for the local box \"%2\"")
                               .arg(value.toULongLong())
                               .arg(box));
        kind(Stored::Integer);
        statement.bindInt64(3, value.toLongLong());
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        kind(Stored::Real);
        statement.bindDouble(3, value.toDouble());
        return;
    case QMetaType::QString:
        kind(Stored::Text);
        statement.bindText(3, value.toString());
        return;
    case QMetaType::QByteArray:
        kind(Stored::Bytes);
        statement.bindBlob(3, value.toByteArray());
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        // CBOR is compact and, unlike JSON, keeps integers and doubles apart.
        kind(Stored::Structure);
        statement.bindBlob(3, QCborValue::fromVariant(value).toCbor());
        return;
    default:
        throw BoxError(QStringLiteral("A value of type %1 cannot be stored in the local box \"%2\"")
                           .arg(QString::fromLatin1(value.typeName()), box));
    }
}

QVariant readValue(const SqliteStatement& row, const QString& box, const QString& key)
{
    const auto unreadable = [&] {
        return BoxError(QStringLiteral("The value under \"%1\" in the local box \"%2\" is unreadable").arg(key, box));
    };
    switch (Stored(row.columnInt64(0))) {
    case Stored::Null:
        return QVariant::fromValue(nullptr);
    case Stored::Bool:
        return QVariant(row.columnInt64(1) != 0);
    case Stored::Integer:
        return QVariant(qlonglong(row.columnInt64(1)));
    case Stored::Real:
        // SQLite stores a NaN as NULL.
        if (row.columnType(1) == SqliteStatement::Type::Null)
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        return QVariant(row.columnDouble(1));
    case Stored::Text:
        return QVariant(row.columnText(1));
    case Stored::Bytes:
        return QVariant(row.columnBlob(1));
    case Stored::Structure: {
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(row.columnBlob(1), &error);
        if (error.error != QCborError::NoError)
            throw unreadable();
        return value.toVariant();
    }
    }
    throw unreadable();
}

// The first text after every text that starts with the prefix, so that the keys with
// the prefix are the range [prefix, end).
QString prefixEnd(const QString& prefix)
{
    QString end = prefix;
    while (!end.isEmpty()) {
        if (end.back().unicode() < 0xffff) {
            end.back() = QChar(char16_t(end.back().unicode() + 1));
            return end;
        }
        end.chop(1);
    }
    return end;
}

// Runs one operation on the open connection under the box's lock, turning SQLite's
// failures into messages that name the box.
template <typename Operation>
auto withDatabase(BoxSlot& slot, const QString& box, const char* action, Operation&& operation)
{
    QMutexLocker locker(&slot.mutex);
    if (!slot.db)
        throw BoxError(QStringLiteral("The local box \"%1\" is not open").arg(box));
    try {
        return operation(*slot.db);
    } catch (const SqliteError& e) {
        throw BoxError(QStringLiteral("%1 the local box \"%2\" failed: %3").arg(QLatin1String(action), box, e.message()));
    }
}

} // namespace

bool Box::isOpen() const
{
    QMutexLocker locker(&slot_->mutex);
    return slot_->db.has_value();
}

QVariant Box::get(const QString& key) const
{
    return withDatabase(*slot_, name_, "Reading", [&](SqliteDatabase& db) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT type, value FROM entries WHERE key = ?1"));
        select.bindText(1, key);
        return select.step() ? readValue(select, name_, key) : QVariant();
    });
}

namespace {

const QString kUpsert = QStringLiteral(
    "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");

// Binds the key range of a prefix as ?1 and ?2; an empty prefix, or one with no end,
// matches every key from ?1 on.
const QString kPrefixRange = QStringLiteral("key >= ?1 AND (?2 IS NULL OR key < ?2)");

void bindPrefix(SqliteStatement& statement, const QString& prefix)
{
    statement.bindText(1, prefix);
    const QString end = prefixEnd(prefix);
    if (end.isEmpty())
        statement.bindNull(2);
    else
        statement.bindText(2, end);
}

} // namespace

void Box::put(const QString& key, const QVariant& value)
{
    withDatabase(*slot_, name_, "Writing to", [&](SqliteDatabase& db) {
        SqliteStatement upsert = db.prepare(kUpsert);
        upsert.bindText(1, key);
        bindValue(upsert, value, name_);
        upsert.step();
    });
}

void Box::apply(const BoxBatch& batch)
{
    withDatabase(*slot_, name_, "Writing to", [&](SqliteDatabase& db) {
        SqliteTransaction transaction(db);
        SqliteStatement upsert = db.prepare(kUpsert);
        SqliteStatement erase = db.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?1"));
        SqliteStatement erasePrefixed = db.prepare(QStringLiteral("DELETE FROM entries WHERE ") + kPrefixRange);
        for (const BoxBatch::Step& step : batch.steps_) {
            switch (step.kind) {
            case BoxBatch::Step::Put:
                upsert.bindText(1, step.key);
                bindValue(upsert, step.value, name_);
                upsert.step();
                upsert.reset();
                break;
            case BoxBatch::Step::Remove:
                erase.bindText(1, step.key);
                erase.step();
                erase.reset();
                break;
            case BoxBatch::Step::RemovePrefixed:
                bindPrefix(erasePrefixed, step.key);
                erasePrefixed.step();
                erasePrefixed.reset();
                break;
            }
        }
        transaction.commit();
        // A batch that grew the log past its limit has it emptied now: SQLite would
        // otherwise cut it back at the next write, charging a large write's clean-up
        // to the small one after it.
        if (QFileInfo(db.path() + QStringLiteral("-wal")).size() > kBoxLogLimit)
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
}

void Box::forEachBytes(const QString& prefix,
    const std::function<void(QUtf8StringView key, std::optional<QByteArrayView> bytes)>& visit) const
{
    withDatabase(*slot_, name_, "Reading", [&](SqliteDatabase& db) {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT key, type, value FROM entries WHERE ") + kPrefixRange + QStringLiteral(" ORDER BY rowid"));
        bindPrefix(select, prefix);
        while (select.step()) {
            const QUtf8StringView key = select.columnTextView(0);
            if (Stored(select.columnInt64(1)) == Stored::Bytes)
                visit(key, select.columnBlobView(2));
            else
                visit(key, std::nullopt);
        }
    });
}

void Box::remove(const QString& key)
{
    withDatabase(*slot_, name_, "Writing to", [&](SqliteDatabase& db) {
        SqliteStatement erase = db.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?1"));
        erase.bindText(1, key);
        erase.step();
    });
}

bool Box::contains(const QString& key) const
{
    return withDatabase(*slot_, name_, "Reading", [&](SqliteDatabase& db) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT 1 FROM entries WHERE key = ?1"));
        select.bindText(1, key);
        return select.step();
    });
}

QStringList Box::keys() const
{
    return withDatabase(*slot_, name_, "Reading", [&](SqliteDatabase& db) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT key FROM entries ORDER BY rowid"));
        QStringList keys;
        while (select.step())
            keys.append(select.columnText(0));
        return keys;
    });
}

void Box::clear()
{
    withDatabase(*slot_, name_, "Writing to", [&](SqliteDatabase& db) { db.exec(QStringLiteral("DELETE FROM entries")); });
}

} // namespace ravelin::platform
