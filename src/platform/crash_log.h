#pragma once

#include "platform/diagnostic_report.h"

#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {

class DesktopLauncher;

// The process-wide crash log: background failures and breadcrumbs go here, and the
// diagnostic report is built from it. No call ever fails or throws for its caller,
// except shareReport.
class CrashLog {
public:
    CrashLog() = delete;

    // Opens the log once per process (a second call does nothing, even after a failed
    // first call) and writes the session start line.
    static void init();

    static void record(const QString& error, const QString& stack, const QString& source);
    static void breadcrumb(const QString& message);

    // Nothing before init and while the file does not exist; a failure to read it
    // throws Error.
    static std::optional<QString> read();
    static std::optional<QString> readOrNull();
    static std::optional<QString> logPath();
    static bool hasContent();

    // Masks this value wherever it would appear in a later entry or report. The secure
    // store registers every secret it reads or writes.
    static void addSecret(const QString& secret);

    static QString buildReport(const ReportExtras& extras, const QString& note);
    // Writes the report file into the temporary folder and hands it through the
    // launcher to the desktop's mail program (or opens its folder); gives the file's
    // path. The support address is DeploymentSettings::supportEmail; when it is empty
    // the message names none. Failures reach the caller as ravelin::Error.
    static QCoro::Task<QString> shareReport(ReportExtras extras, QRect anchor, QString note, QString supportAddress,
        std::shared_ptr<DesktopLauncher> launcher);
};

} // namespace ravelin::platform
