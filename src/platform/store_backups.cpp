#include "platform/store_backups.h"

#include "platform/error.h"
#include "platform/private_files.h"
#include "platform/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace ravelin::platform {

namespace {

// Long enough for another connection's largest commit to finish.
constexpr auto kBusyTimeout = 10s;
const QString kStampFormat = QStringLiteral("yyyyMMdd'T'HHmmss");
const QString kSuffix = QStringLiteral(".sqlite");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

void removeWithJournals(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// Copies the database at `from` into a new file at `to` through a private temporary
// file beside it, checked before it takes its name. The copy keeps no write-ahead log.
void copyDatabase(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".part");
    removeWithJournals(partial);
    try {
        makePrivateFile(partial);
        {
            SqliteDatabase source(from, SqliteDatabase::Access::ReadWrite);
            source.setBusyTimeout(kBusyTimeout);
            SqliteDatabase copy(partial, SqliteDatabase::Access::ReadWrite);
            source.backupTo(copy);
            copy.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
            if (const auto problem = copy.quickCheckProblem())
                throw Error(QStringLiteral("the copy is not sound: %1").arg(*problem));
        }
        if (!QFile::rename(partial, to))
            throw Error(QStringLiteral("it could not be named %1").arg(shown(to)));
    } catch (...) {
        removeWithJournals(partial);
        throw;
    }
}

} // namespace

std::optional<QString> databaseDamage(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        SqliteDatabase db(path, SqliteDatabase::Access::ReadWrite);
        db.setBusyTimeout(kBusyTimeout);
        return db.quickCheckProblem();
    } catch (const SqliteError& e) {
        if (e.isDamaged())
            return e.message();
        throw Error(QStringLiteral("%1 could not be checked: %2").arg(shown(path), e.message()));
    }
}

StoreBackups::StoreBackups(QString storeFile, QString folder)
    : storeFile_(std::move(storeFile)), folder_(std::move(folder)),
      prefix_(QFileInfo(storeFile_).completeBaseName() + u'-')
{
}

QString StoreBackups::defaultFolderFor(const QString& storeFile)
{
    return QFileInfo(storeFile).absoluteDir().filePath(QStringLiteral("backups"));
}

QList<StoreBackup> StoreBackups::list() const
{
    QList<StoreBackup> found;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({prefix_ + u'*' + kSuffix}, QDir::Files)) {
        const QString stamp = name.mid(prefix_.size(), name.size() - prefix_.size() - kSuffix.size());
        const QDateTime takenAt = QDateTime::fromString(stamp, kStampFormat);
        if (takenAt.isValid())
            found.append({dir.filePath(name), takenAt});
    }
    std::sort(found.begin(), found.end(), [](const StoreBackup& a, const StoreBackup& b) { return a.takenAt > b.takenAt; });
    return found;
}

std::optional<StoreBackup> StoreBackups::backUpIfDue(const QDateTime& now) const
{
    if (!QFileInfo::exists(storeFile_))
        return std::nullopt;
    QList<StoreBackup> kept = list();
    const QDate today = now.toLocalTime().date();
    if (std::any_of(kept.begin(), kept.end(), [&](const StoreBackup& b) { return b.takenAt.date() == today; }))
        return std::nullopt;
    makePrivateFolder(folder_);
    const QDateTime takenAt = now.toLocalTime();
    const StoreBackup backup{QDir(folder_).filePath(prefix_ + takenAt.toString(kStampFormat) + kSuffix), takenAt};
    try {
        copyDatabase(storeFile_, backup.path);
    } catch (const Error& e) {
        throw Error(QStringLiteral("The backup of %1 failed: %2").arg(shown(storeFile_), e.message()));
    }
    kept.prepend(backup);
    for (qsizetype i = kKept; i < kept.size(); ++i)
        removeWithJournals(kept[i].path);
    return backup;
}

std::optional<StoreBackup> StoreBackups::newestSound(QStringList* skipped) const
{
    for (const StoreBackup& backup : list()) {
        QString problem;
        try {
            const auto damage = databaseDamage(backup.path);
            if (!damage)
                return backup;
            problem = *damage;
        } catch (const Error& e) {
            problem = e.message();
        }
        if (skipped)
            skipped->append(QStringLiteral("%1: %2").arg(shown(backup.path), problem));
    }
    return std::nullopt;
}

QString StoreBackups::keepAll(const QDateTime& now) const
{
    const QList<StoreBackup> backups = list();
    if (backups.isEmpty())
        return {};
    const QString kept = QDir(folder_).filePath(QStringLiteral("kept-") + now.toLocalTime().toString(kStampFormat));
    makePrivateFolder(kept);
    for (const StoreBackup& backup : backups) {
        const QString target = QDir(kept).filePath(QFileInfo(backup.path).fileName());
        if (!QFile::rename(backup.path, target))
            throw Error(QStringLiteral("The backup %1 could not be moved to %2").arg(shown(backup.path), shown(kept)));
    }
    return kept;
}

void StoreBackups::restore(const StoreBackup& backup) const
{
    if (QFileInfo::exists(storeFile_))
        throw Error(QStringLiteral("The backup was not restored: %1 is still in place").arg(shown(storeFile_)));
    try {
        copyDatabase(backup.path, storeFile_);
    } catch (const Error& e) {
        throw Error(QStringLiteral("The backup %1 could not be restored: %2").arg(shown(backup.path), e.message()));
    }
}

} // namespace ravelin::platform
