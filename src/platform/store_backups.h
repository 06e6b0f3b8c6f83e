#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::platform {

// Why an SQLite file is damaged, by SQLite's quick check of every page; none when it
// is sound or absent. Throws Error when the file cannot be checked for another reason
// (held by another program, not readable). Blocks on the file.
std::optional<QString> databaseDamage(const QString& path);

struct StoreBackup {
    QString path;
    QDateTime takenAt; // local time
    bool operator==(const StoreBackup&) const = default;
};

// Copies of one SQLite store file, taken while it is in use, in a folder that only
// this account may read: "<store name>-<yyyyMMddTHHmmss>.sqlite" (local time of the
// copy), each checked once written, the newest seven kept. Every call blocks on the
// files: run it off the UI thread. Failures are Error.
class StoreBackups {
public:
    static constexpr int kKept = 7;

    StoreBackups(QString storeFile, QString folder);
    // The folder "backups" beside the store file.
    static QString defaultFolderFor(const QString& storeFile);

    const QString& storeFile() const { return storeFile_; }
    const QString& folder() const { return folder_; }

    // The backups in the folder, newest first.
    QList<StoreBackup> list() const;
    // Takes a backup unless the store has none to give (no file yet) or one was taken
    // on now's date; a copy that fails its check is removed and reported. Gives the new
    // backup, or none when none was due.
    std::optional<StoreBackup> backUpIfDue(const QDateTime& now) const;
    // The newest backup that passes the check; the damaged ones before it are named in
    // `skipped` (path and why), when given.
    std::optional<StoreBackup> newestSound(QStringList* skipped = nullptr) const;
    // Moves every backup into a folder of its own inside the backups folder,
    // "kept-<yyyyMMddTHHmmss>", where the daily rotation does not reach them: for a
    // store started empty, whose own backups would otherwise replace them within a
    // week. Gives that folder, or an empty text when there was no backup.
    QString keepAll(const QDateTime& now) const;
    // Writes a copy of the backup as the store file, which must not exist (a damaged
    // one is set aside first); the file is the account's alone.
    void restore(const StoreBackup& backup) const;

private:
    QString storeFile_;
    QString folder_;
    QString prefix_;
};

} // namespace ravelin::platform
