#pragma once

#include "platform/sqlite_database.h"

#include <QMutex>

#include <optional>

namespace ravelin::platform {

// The most a box's write-ahead log keeps on disk between writes (bytes).
inline constexpr qint64 kBoxLogLimit = 4 * 1024 * 1024;

// The shared state behind every handle on one box: its connection once it is open.
struct BoxSlot {
    QMutex mutex;
    std::optional<SqliteDatabase> db;
};

} // namespace ravelin::platform
