/*
 * Keeps a size-limited text log in which each entry is timestamped, redacted and pushed to the
 * disk before the call returns. init settles path_, and an empty path_ turns later writes and
 * reads into no-ops. Writers pass through append or init to write, which trims the file
 * afterwards. One recursive mutex guards the state, and busy_ drops writes that come back on the
 * same thread.
 */
#include "platform/crash_log_file.h"

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ravelin::platform {

namespace {

void debugOutput(const QString& text) { qDebug().noquote() << text; }

// Pushes the operating system's buffers for this file to the disk.
bool syncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// The file's text, or nothing when its bytes are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts when its result is turned into a QString, so this must stay a QString
    // and come before hasError. Bad bytes become replacement characters without stopping it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString crashLogTail(const QString& text)
{
    QString tail = text.size() > kCrashLogMaxChars ? text.right(kCrashLogMaxChars) : text;
    // A cut through a surrogate pair would leave half a character at the start.
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail.remove(0, 1);
    // The cut usually lands inside a line, so the rest of that line goes too. This also applies to
    // text that was short enough: "a\nb" gives "b". Text without a line feed is kept whole.
    const qsizetype lineFeed = tail.indexOf(u'\n');
    if (lineFeed >= 0)
        tail.remove(0, lineFeed + 1);
    return tail;
}

CrashLogFile::CrashLogFile(std::function<QString()> findFolder) : findFolder_(std::move(findFolder)) {}

void CrashLogFile::initIn(const QString& folder)
{
    {
        QMutexLocker lock(&mutex_);
        if (initialised_ || busy_)
            return;
        // Allowed only before the first init, which asks for the folder once. The lambda holds its
        // own copy of the name.
        findFolder_ = [folder] { return folder; };
    }
    init();
}

void CrashLogFile::init()
{
    QMutexLocker lock(&mutex_);
    if (initialised_ || busy_)
        return;
    // Set before the work starts, so a failed attempt is not repeated.
    initialised_ = true;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    try {
        const QString folder = findFolder_();
        if (folder.isEmpty())
            throw Error(QStringLiteral("the application support folder could not be found"));
        // write opens *path_, so the path is set before success is known; the handler below clears
        // it again, which leaves the log switched off.
        path_ = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("crash_log.txt")));
        makePrivateFile(*path_);
        write(QStringLiteral("--- session start (") + operatingSystemName() + QStringLiteral(") ---"));
    } catch (const std::exception& e) {
        path_.reset();
        debugOutput(QStringLiteral("CrashLog init failed: ") + errorMessage(e));
    }
}

void CrashLogFile::record(const QString& error, const QString& stack, const QString& source)
{
    QMutexLocker lock(&mutex_);
    // Other threads wait at the mutex, so busy_ can be seen set here only by a nested call on the
    // thread that is already writing.
    if (busy_)
        return;
    busy_ = true;
    // Declared after the lock and so destroyed before it: busy_ is cleared while the mutex is
    // still held, also when an exception passes.
    const auto done = qScopeGuard([this] { busy_ = false; });
    debugOutput(redactor_.redact(u'[' + source + QStringLiteral("] ") + error + u'\n' + stack));
    // write adds one more line feed, so error "E" from source "S" without a stack becomes "[time]
    // === S ===", "E" and a blank line.
    QString text = QStringLiteral("=== ") + source + QStringLiteral(" ===\n") + error + u'\n';
    if (!stack.isEmpty())
        text += stack + u'\n';
    append(text);
}

void CrashLogFile::breadcrumb(const QString& message)
{
    QMutexLocker lock(&mutex_);
    if (busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    append(QStringLiteral(". ") + message);
}

void CrashLogFile::addSecret(const QString& secret)
{
    QMutexLocker lock(&mutex_);
    // Takes effect for later writes; entries already in the file are not gone over again.
    redactor_.addSecret(secret);
}

void CrashLogFile::append(const QString& text)
{
    if (!path_)
        return;
    try {
        write(text);
    } catch (const std::exception& e) {
        debugOutput(QStringLiteral("CrashLog append failed: ") + errorMessage(e));
    }
}

void CrashLogFile::write(const QString& text)
{
    const QByteArray entry =
        (u'[' + crashLogTimestamp(QDateTime::currentDateTime()) + QStringLiteral("] ") + redactor_.redact(text) + u'\n')
            .toUtf8();
    QFile file(*path_);
    // A log removed while the program runs comes back readable by this account only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Error(QStringLiteral("could not open %1: %2").arg(*path_, file.errorString()));
    // The order matters: write fills Qt's buffer, flush hands it to the operating system, and the
    // sync brings it to the disk, so the entry outlasts a crash right after.
    if (file.write(entry) != entry.size() || !file.flush() || !syncToDisk(file))
        throw Error(QStringLiteral("could not write to %1: %2").arg(*path_, file.errorString()));
    // Closed before trimming, because Windows may refuse to replace a file that is still open.
    file.close();
    trimIfNeeded();
}

// Failures leave the file as it was: an oversized log is better than a lost one.
void CrashLogFile::trimIfNeeded()
{
    if (QFileInfo(*path_).size() <= kCrashLogMaxBytes)
        return;
    QFile file(*path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QString> text = decodeUtf8(file.readAll());
    file.close();
    if (!text)
        return;
    // QSaveFile writes to a temporary file and replaces the log at commit; after a failed write,
    // commit gives up and the old log stays.
    QSaveFile rewrite(*path_);
    if (!rewrite.open(QIODevice::WriteOnly))
        return;
    rewrite.write(crashLogTail(*text).toUtf8());
    rewrite.commit();
}

std::optional<QString> CrashLogFile::read() const
{
    QMutexLocker lock(&mutex_);
    if (!path_ || !QFileInfo::exists(*path_))
        return std::nullopt;
    QFile file(*path_);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("could not open %1: %2").arg(*path_, file.errorString()));
    std::optional<QString> text = decodeUtf8(file.readAll());
    if (!text)
        throw Error(QStringLiteral("%1 is not valid UTF-8 text").arg(*path_));
    return text;
}

std::optional<QString> CrashLogFile::readOrNull() const
{
    try {
        return read();
    } catch (const Error& e) {
        debugOutput(QStringLiteral("CrashLog read failed: ") + e.message());
        return std::nullopt;
    }
}

std::optional<QString> CrashLogFile::logPath() const
{
    QMutexLocker lock(&mutex_);
    return path_;
}

bool CrashLogFile::hasContent() const
{
    const std::optional<QString> text = readOrNull();
    // The session start entry counts as content, so this is true after a successful init while the
    // log stays readable. A failed read counts as no content.
    return text && !text->trimmed().isEmpty();
}

QString CrashLogFile::buildReport(const AppInfo& app, const ReportExtras& extras, const QString& note) const
{
    // With readOrNull an unreadable log does not stop the report; it is built without the log's
    // text.
    return buildDiagnosticReport(app, extras, note, readOrNull(), QDateTime::currentDateTime());
}

} // namespace ravelin::platform
