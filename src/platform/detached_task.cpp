/*
 * Runs an unawaited task inside a wrapper coroutine that catches what it throws.
 */
#include "platform/detached_task.h"

#include "platform/crash_log.h"
#include "platform/error.h"

namespace ravelin::platform {

namespace {

// Taken by value so that the coroutine frame keeps both alive across suspension.
QCoro::Task<> guarded(QCoro::Task<> task, QString source)
{
    try {
        co_await std::move(task);
    } catch (...) {
        CrashLog::record(errorMessage(std::current_exception()), QString(), source);
    }
}

} // namespace

void startDetached(QCoro::Task<> task, QString source) { guarded(std::move(task), std::move(source)); }

} // namespace ravelin::platform
