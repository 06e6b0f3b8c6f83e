/*
 * Wraps Qt's event delivery in a catch-all, so an exception costs the one event that raised it and
 * not the whole event loop.
 */
#include "app/guarded_application.h"

#include "app/error_handlers.h"
#include "platform/crash_log.h"
#include "platform/error.h"

namespace ravelin::app {

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::CrashLog::record(
            errorMessage(std::current_exception()), QString(), QString::fromLatin1(kZoneSource));
        return true;
    }
}

} // namespace ravelin::app
