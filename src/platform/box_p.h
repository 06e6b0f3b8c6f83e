#pragma once

#include "platform/sqlite_database.h"

#include <QMutex>

#include <optional>

namespace ravelin::platform {

// The shared state behind every handle on one box: its connection once it is open.
struct BoxSlot {
    QMutex mutex;
    std::optional<SqliteDatabase> db;
};

} // namespace ravelin::platform
