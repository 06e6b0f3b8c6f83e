#include "platform/crash_log.h"

#include "platform/crash_log_file.h"
#include "platform/desktop_launcher.h"
#include "platform/paths.h"
#include "platform/report_file.h"

namespace ravelin::platform {

namespace {

// The process's one log. It is never destroyed, so that errors reported while the
// process shuts down still find it.
CrashLogFile& processLog()
{
    static auto* const log = new CrashLogFile(&applicationSupportDir);
    return *log;
}

} // namespace

void CrashLog::init() { processLog().init(); }

void initCrashLogIn(const QString& folder) { processLog().initIn(folder); }

void CrashLog::record(const QString& error, const QString& stack, const QString& source)
{
    processLog().record(error, stack, source);
}

void CrashLog::breadcrumb(const QString& message) { processLog().breadcrumb(message); }

std::optional<QString> CrashLog::read() { return processLog().read(); }

std::optional<QString> CrashLog::readOrNull() { return processLog().readOrNull(); }

std::optional<QString> CrashLog::logPath() { return processLog().logPath(); }

bool CrashLog::hasContent() { return processLog().hasContent(); }

void CrashLog::addSecret(const QString& secret) { processLog().addSecret(secret); }

QString CrashLog::buildReport(const ReportExtras& extras, const QString& note)
{
    return processLog().buildReport(AppInfo::current(), extras, note);
}

// The desktop's mail program opens on its own window, so the anchor has no use here.
QCoro::Task<QString> CrashLog::shareReport(ReportExtras extras, QRect /*anchor*/, QString note, QString supportAddress,
    std::shared_ptr<DesktopLauncher> launcher)
{
    const QString path = co_await writeReportFile(buildReport(extras, note), temporaryDir());
    shareReportFile(path, supportAddress, *launcher);
    co_return path;
}

} // namespace ravelin::platform
