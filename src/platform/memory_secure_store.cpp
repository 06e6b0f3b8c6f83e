#include "platform/memory_secure_store.h"

#include "platform/crash_log.h"

namespace ravelin::platform {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    const auto found = values_.constFind(key);
    if (found == values_.constEnd())
        co_return std::nullopt;
    CrashLog::addSecret(*found);
    co_return *found;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    CrashLog::addSecret(value);
    values_.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    values_.remove(key);
    co_return;
}

} // namespace ravelin::platform
