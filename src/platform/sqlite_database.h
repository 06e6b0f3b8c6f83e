#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUtf8StringView>

#include <chrono>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ravelin::platform {

// A failure reported by SQLite: its message and result code. The primary code tells a
// file that another connection holds (busy, locked) from one that is damaged (corrupt,
// not a database).
class SqliteError : public Error {
public:
    SqliteError(QString message, int extendedCode);

    int code() const noexcept { return extendedCode_ & 0xff; }
    int extendedCode() const noexcept { return extendedCode_; }
    bool isBusy() const noexcept;
    bool isDamaged() const noexcept;

private:
    int extendedCode_;
};

// One prepared statement. Parameters are numbered from 1 and columns from 0, as in
// SQLite. Texts and blobs are kept by the statement until the next reset, so large
// values are bound without a copy.
class SqliteStatement {
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    SqliteStatement& bindNull(int index);
    SqliteStatement& bindInt64(int index, qint64 value);
    SqliteStatement& bindDouble(int index, double value);
    SqliteStatement& bindText(int index, QStringView value);
    SqliteStatement& bindBlob(int index, const QByteArray& value);

    // Runs to the next row: true when a row is ready to read, false when done.
    bool step();
    // Makes the statement ready to run again; bindings are cleared.
    void reset();

    int columnCount() const;
    Type columnType(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The text as UTF-8 without a copy; valid until the next step or reset.
    QUtf8StringView columnTextView(int column) const;
    QByteArray columnBlob(int column) const;
    // The blob without a copy; valid until the next step or reset.
    QByteArrayView columnBlobView(int column) const;

private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    void check(int rc) const;

    sqlite3_stmt* statement_ = nullptr;
    std::vector<QByteArray> held_;
};

// One connection to a database file. Move-only; closed when destroyed.
class SqliteDatabase {
public:
    enum class Access { ReadOnly, ReadWrite, ReadWriteCreate };
    enum class Synchronous { Off, Normal, Full };
    // Who keeps two threads from using the connection at once: SQLite, with a lock
    // taken on every call, or the caller, which then spares those locks.
    enum class Locking { BySqlite, ByCaller };

    // Opens the file; throws SqliteError when it cannot be opened. SQLite reads the
    // file lazily, so a damaged file is only reported by the first statement.
    explicit SqliteDatabase(
        const QString& path, Access access = Access::ReadWriteCreate, Locking locking = Locking::BySqlite);
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    const QString& path() const noexcept { return path_; }

    // Switches the file to write-ahead logging; throws when SQLite refuses.
    void enableWriteAheadLog();
    void setSynchronous(Synchronous mode);
    // How long a statement waits for another connection's lock before failing busy.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Runs statements that take no parameters (schema, pragmas, transactions).
    void exec(const QString& sql);
    SqliteStatement prepare(const QString& sql);

    qint64 lastInsertRowId() const;
    int changes() const;

    // SQLite's quick integrity check over every page of the file: none when the file
    // is sound, else the first problem it found. A file too damaged to be read at all
    // throws a SqliteError that isDamaged().
    std::optional<QString> quickCheckProblem();
    // Copies the whole database into the target's through SQLite's online backup, in
    // one pass under a read transaction, so the copy is the state of one moment while
    // other connections keep writing.
    void backupTo(SqliteDatabase& target);

private:
    friend class SqliteTransaction;
    void rollbackIfActive() noexcept;

    sqlite3* db_ = nullptr;
    QString path_;
};

// Begins a transaction; commit() ends it, and leaving the scope without commit rolls
// it back.
class SqliteTransaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit SqliteTransaction(SqliteDatabase& db, Mode mode = Mode::Immediate);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    void commit();

private:
    SqliteDatabase& db_;
    bool open_ = true;
};

} // namespace ravelin::platform
