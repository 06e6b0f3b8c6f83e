/*
 * Feeds two process-wide hooks into the crash log: Qt's message handler, which records and passes
 * the message on, and the terminate handler, which records and ends the process.
 */
#include "app/error_handlers.h"

#include "platform/crash_log.h"
#include "platform/error.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <exception>
#include <mutex>

namespace ravelin::app {

namespace {

QtMessageHandler previousHandler = nullptr;
// Kept per thread, so a message being logged on one thread does not silence another thread's.
thread_local bool insideHandler = false;

void toolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Writing the log can itself make Qt report something; never recurse into it.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !insideHandler) {
        insideHandler = true;
        QString stack;
        // Qt leaves the file null when the build carries no message context; the stack text then
        // stays empty.
        if (context.file)
            stack = QStringLiteral("at %1:%2 %3")
                        .arg(QString::fromUtf8(context.file))
                        .arg(context.line)
                        .arg(QString::fromUtf8(context.function ? context.function : ""));
        platform::CrashLog::record(message, stack, QString::fromLatin1(kToolkitSource));
        insideHandler = false;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

[[noreturn]] void terminated()
{
    QString message = QStringLiteral("The program ended on an error that nothing handled");
    // There is no current exception when terminate was reached another way, such as destroying a
    // joinable thread; the general wording is used then.
    if (const std::exception_ptr current = std::current_exception())
        message = errorMessage(current);
    platform::CrashLog::record(message, QString(), QString::fromLatin1(kZoneSource));
    // A terminate handler must not return.
    std::abort();
}

} // namespace

void installToolkitMessageHandler()
{
    // Installed twice, the handler would remember itself as the one before it.
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = qInstallMessageHandler(toolkitMessage); });
}

void installTerminateHandler() { std::set_terminate(terminated); }

} // namespace ravelin::app
