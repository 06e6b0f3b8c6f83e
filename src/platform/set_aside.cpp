/*
 * Picks an unused name for a damaged file and, for a database, moves it there with its journals.
 * freeName tries stamped names until taken finds one clear; only setAsideDatabase renames
 * anything.
 */
#include "platform/set_aside.h"

#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace ravelin::platform {

namespace {

constexpr QLatin1String kJournals[] = {QLatin1String("-wal"), QLatin1String("-shm")};

bool taken(const QString& candidate, bool withJournals)
{
    if (QFile::exists(candidate))
        return true;
    // A leftover journal under the candidate name would block the rename of this database's own
    // journal.
    if (withJournals) {
        for (const QLatin1String journal : kJournals) {
            if (QFile::exists(candidate + journal))
                return true;
        }
    }
    return false;
}

QString freeName(const QString& path, bool withJournals)
{
    const QString stem =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString candidate = stem;
    // If the plain stem and "-2" are taken, the result ends in "-3".
    for (int n = 2; taken(candidate, withJournals); ++n)
        candidate = stem + u'-' + QString::number(n);
    return candidate;
}

} // namespace

QString setAsideName(const QString& path) { return freeName(path, false); }

QString setAsideDatabase(const QString& path)
{
    const QString target = freeName(path, true);
    // The empty suffix is the database itself, moved first. Absent journals are skipped, and a
    // failure stops the loop with earlier renames left in place.
    for (const QString& suffix : {QString(), QString(kJournals[0]), QString(kJournals[1])}) {
        const QString source = path + suffix;
        if (QFile::exists(source) && !QFile::rename(source, target + suffix))
            throw Error(QStringLiteral("%1 could not be moved aside to %2")
                            .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target + suffix)));
    }
    return target;
}

} // namespace ravelin::platform
