#pragma once

#include "platform/diagnostic_report.h"
#include "platform/log_redactor.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <optional>

namespace ravelin::platform {

// The log's size limit: a file larger than this many bytes is cut back to at most
// this many characters (UTF-16 code units) after an append.
inline constexpr qint64 kCrashLogMaxBytes = 204800;
inline constexpr qsizetype kCrashLogMaxChars = 204800;

// What the size rule keeps of an oversized log: its last kCrashLogMaxChars characters,
// less everything up to and including their first line feed.
QString crashLogTail(const QString& text);

// One crash log file, "crash_log.txt" in the folder given by findFolder, which is
// asked once, by the first init. Every write is redacted, and no call throws: a
// failure goes to the debug output at most.
class CrashLogFile {
public:
    explicit CrashLogFile(std::function<QString()> findFolder);

    // Opens the log and writes the session start entry, once: a later call does
    // nothing, even after a failed first call. Until a successful init every write
    // does nothing and every read gives nothing.
    void init();
    // As init, with the log in that folder instead of the one findFolder gives.
    void initIn(const QString& folder);

    // The stack may be empty.
    void record(const QString& error, const QString& stack, const QString& source);
    void breadcrumb(const QString& message);
    void addSecret(const QString& secret);

    // The log's text; nothing before init and while the file does not exist. A file
    // that cannot be opened or is not UTF-8 text throws Error saying so.
    std::optional<QString> read() const;
    // As read, with a failure written to the debug output and given as nothing.
    std::optional<QString> readOrNull() const;
    std::optional<QString> logPath() const;
    bool hasContent() const;

    QString buildReport(const AppInfo& app, const ReportExtras& extras, const QString& note) const;

private:
    void append(const QString& text);
    void write(const QString& text);
    void trimIfNeeded();

    std::function<QString()> findFolder_;
    bool initialised_ = false;
    // Set while a write is under way, so that a message handler routing the debug
    // output back into the log cannot recurse: a nested write is dropped.
    bool busy_ = false;
    std::optional<QString> path_;
    LogRedactor redactor_;
    mutable QRecursiveMutex mutex_;
};

// Opens the process-wide crash log (CrashLog) in that folder instead of the
// application-support folder: a device profile keeps its own.
void initCrashLogIn(const QString& folder);

} // namespace ravelin::platform
