/*
 * Builds the report as one string, appended section by section, from the caller's values and the
 * operating system's name and version.
 */
#include "platform/diagnostic_report.h"

#include "platform/paths.h"

#include <build_info.h>

namespace ravelin::platform {

// Converted first, so that a UTC time prints as local time and without the "Z" suffix.
QString crashLogTimestamp(const QDateTime& time) { return time.toLocalTime().toString(Qt::ISODateWithMs); }

AppInfo AppInfo::current()
{
    return {QString::fromUtf8(build::kAppName), QString::fromUtf8(build::kVersion),
            QString::fromUtf8(build::kBuildNumber), QString::fromUtf8(build::kPackageName)};
}

QString buildDiagnosticReport(const AppInfo& app, const ReportExtras& extras, const QString& note,
                              const std::optional<QString>& log, const QDateTime& generated)
{
    QString report = QStringLiteral("Ravelin — diagnostic report\n");
    report += QStringLiteral("Generated: ") + crashLogTimestamp(generated) + u'\n';
    // One missing value is enough to replace both the App and the Package line with a notice.
    if (app.name.isEmpty() || app.version.isEmpty()) {
        report += QStringLiteral("App: version unavailable\n");
    } else {
        // The three-argument arg() substitutes in one pass, so a "%2" inside the name stays as it
        // is.
        report += QStringLiteral("App: %1 %2 (build %3)\n").arg(app.name, app.version, app.buildNumber);
        report += QStringLiteral("Package: ") + app.packageName + u'\n';
    }
    report += QStringLiteral("Platform: %1 (%2)\n").arg(operatingSystemName(), operatingSystemVersion());
    for (const auto& [key, value] : extras)
        report += key + QStringLiteral(": ") + value + u'\n';

    // A blank note drops its heading as well.
    const QString trimmedNote = note.trimmed();
    if (!trimmedNote.isEmpty())
        report += QStringLiteral("\n--- What the user was doing ---\n") + trimmedNote + u'\n';

    report += QStringLiteral("\n--- Crash log ---\n");
    // An absent log and one of only white space read the same.
    if (!log || log->trimmed().isEmpty()) {
        report += QStringLiteral("(no entries recorded)\n");
    } else {
        report += *log;
        // The log's own last line feed ends the report's last line.
        if (!log->endsWith(u'\n'))
            report += u'\n';
    }
    return report;
}

} // namespace ravelin::platform
