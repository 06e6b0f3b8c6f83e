#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ravelin::platform {

// Ordered key/value lines that a caller adds to the diagnostic report.
using ReportExtras = QList<QPair<QString, QString>>;

// The application's own name, version, build number and package name.
struct AppInfo {
    QString name;
    QString version;
    QString buildNumber;
    QString packageName;

    // The values this build was made with.
    static AppInfo current();
};

// The local date and time as log entries and the report give it, for example
// "2026-03-01T14:05:09.123".
QString crashLogTimestamp(const QDateTime& time);

// The diagnostic report's text: the application and platform, the extras in order,
// the user's note when it is not blank, and the log text (or "(no entries recorded)").
// Every line ends with a line feed.
QString buildDiagnosticReport(const AppInfo& app, const ReportExtras& extras, const QString& note,
                              const std::optional<QString>& log, const QDateTime& generated);

} // namespace ravelin::platform
