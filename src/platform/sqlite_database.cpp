#include "platform/sqlite_database.h"

#include <sqlite3.h>

#include <utility>

namespace ravelin::platform {

namespace {

SqliteError errorOf(sqlite3* db, int rc)
{
    if (!db)
        return SqliteError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
    return SqliteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

} // namespace

SqliteError::SqliteError(QString message, int extendedCode)
    : Error(std::move(message)), extendedCode_(extendedCode)
{
}

bool SqliteError::isBusy() const noexcept { return code() == SQLITE_BUSY || code() == SQLITE_LOCKED; }

bool SqliteError::isDamaged() const noexcept { return code() == SQLITE_CORRUPT || code() == SQLITE_NOTADB; }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), held_(std::move(other.held_))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        held_ = std::move(other.held_);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw errorOf(sqlite3_db_handle(statement_), rc);
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindDouble(int index, double value)
{
    check(sqlite3_bind_double(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, QStringView value)
{
    const QByteArray& utf8 = held_.emplace_back(value.toUtf8());
    check(sqlite3_bind_text64(statement_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                              SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const QByteArray& value)
{
    const QByteArray& bytes = held_.emplace_back(value);
    check(sqlite3_bind_blob64(statement_, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC));
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw errorOf(sqlite3_db_handle(statement_), rc);
}

void SqliteStatement::reset()
{
    // The result of reset repeats the failure of the last step, which step has thrown.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    held_.clear();
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

SqliteStatement::Type SqliteStatement::columnType(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }

double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

QString SqliteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
}

QUtf8StringView SqliteStatement::columnTextView(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QUtf8StringView(text, sqlite3_column_bytes(statement_, column));
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return QByteArray(data, sqlite3_column_bytes(statement_, column));
}

QByteArrayView SqliteStatement::columnBlobView(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return QByteArrayView(data, sqlite3_column_bytes(statement_, column));
}

SqliteDatabase::SqliteDatabase(const QString& path, Access access, Locking locking) : path_(path)
{
    int flags = 0;
    switch (access) {
    case Access::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case Access::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case Access::ReadWriteCreate:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    if (locking == Locking::ByCaller)
        flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (db_)
        sqlite3_extended_result_codes(db_, 1);
    if (rc != SQLITE_OK) {
        SqliteError error = errorOf(db_, rc);
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw error;
    }
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

// close_v2 defers the close until the last statement of the connection is finalised.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

void SqliteDatabase::enableWriteAheadLog()
{
    SqliteStatement pragma = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!pragma.step() || pragma.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw SqliteError(QStringLiteral("The database refused write-ahead logging"), SQLITE_ERROR);
}

void SqliteDatabase::setSynchronous(Synchronous mode)
{
    switch (mode) {
    case Synchronous::Off:
        exec(QStringLiteral("PRAGMA synchronous=OFF"));
        break;
    case Synchronous::Normal:
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        break;
    case Synchronous::Full:
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        break;
    }
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    const int rc = sqlite3_busy_timeout(db_, int(timeout.count()));
    if (rc != SQLITE_OK)
        throw errorOf(db_, rc);
}

void SqliteDatabase::exec(const QString& sql)
{
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw errorOf(db_, rc);
}

SqliteStatement SqliteDatabase::prepare(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw errorOf(db_, rc);
    }
    return SqliteStatement(statement);
}

qint64 SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteDatabase::changes() const { return sqlite3_changes(db_); }

std::optional<QString> SqliteDatabase::quickCheckProblem()
{
    SqliteStatement check = prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (!check.step())
        return std::nullopt;
    const QString result = check.columnText(0);
    if (result == QLatin1String("ok"))
        return std::nullopt;
    return result;
}

void SqliteDatabase::backupTo(SqliteDatabase& target)
{
    sqlite3_backup* backup = sqlite3_backup_init(target.db_, "main", db_, "main");
    if (!backup)
        throw errorOf(target.db_, sqlite3_errcode(target.db_));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    // A failed step leaves its code in the step's result and in finish's.
    const int rc = stepped != SQLITE_DONE && stepped != SQLITE_OK ? stepped : finished;
    if (rc != SQLITE_OK)
        throw errorOf(nullptr, rc);
    if (stepped != SQLITE_DONE)
        throw SqliteError(QStringLiteral("The backup ended before the whole database was copied"), SQLITE_ERROR);
}

void SqliteDatabase::rollbackIfActive() noexcept
{
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, Mode mode) : db_(db)
{
    switch (mode) {
    case Mode::Deferred:
        db_.exec(QStringLiteral("BEGIN DEFERRED"));
        break;
    case Mode::Immediate:
        db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case Mode::Exclusive:
        db_.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
}

SqliteTransaction::~SqliteTransaction()
{
    // SQLite may already have rolled back after a failed statement; otherwise undo the
    // work here. A destructor has nobody to report a failed rollback to, and SQLite
    // rolls back an unfinished transaction itself when the connection closes.
    if (open_)
        db_.rollbackIfActive();
}

void SqliteTransaction::commit()
{
    db_.exec(QStringLiteral("COMMIT"));
    open_ = false;
}

} // namespace ravelin::platform
