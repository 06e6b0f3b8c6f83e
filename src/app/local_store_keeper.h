#pragma once

#include "platform/store_backups.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QTimer;

namespace ravelin::app {

// Crash-log sources of the embedded store's care.
inline constexpr const char* kDocumentStoreSource = "document-store";
inline constexpr const char* kStoreBackupSource = "store-backup";

// Looks after the embedded store's file, which holds the whole shop: at start a quick
// check of every page, run on a worker thread while the boxes open; a damaged file is
// set aside (as a damaged box is) and the newest sound backup offered in its place,
// never an empty store without a word; and while the program runs, one backup a day
// (the newest seven kept, owner-only), taken on a worker thread.
class LocalStoreKeeper : public QObject {
    Q_OBJECT
public:
    static inline const QString kQuestionName = QStringLiteral("storeRestoreQuestion");
    static inline const QString kNoticeTitle = QStringLiteral("Local store");

    LocalStoreKeeper(QString storeFile, QObject* parent = nullptr);
    ~LocalStoreKeeper() override;

    // Starts the check; returns at once.
    void startCheck();
    // Waits for the check. A damaged store is set aside and, when a sound backup
    // exists, the user is asked whether to restore it (a dialog of its own, before the
    // window is up). Never throws: every problem is logged, and what the user must
    // know is left in notice().
    QCoro::Task<> settle();
    // What to tell the user over the first page, or empty.
    const QString& notice() const { return notice_; }

    // Takes today's backup after the pause unless there is one, then looks again every
    // hour, so a till left running across midnight backs up the next day too.
    void startBackups(std::chrono::milliseconds firstPause);
    // Whether a backup is being taken now.
    bool backingUp() const { return backingUp_; }

signals:
    // A backup was written; its path.
    void backedUp(const QString& path);

private:
    QCoro::Task<> settleDamage(QString damage);
    QCoro::Task<std::optional<platform::StoreBackup>> askToRestore(platform::StoreBackup backup, QString movedTo);
    void backUpIfDue();
    static QCoro::Task<> backUp(QPointer<LocalStoreKeeper> self, platform::StoreBackups backups);

    platform::StoreBackups backups_;
    std::optional<QCoro::Task<std::optional<QString>>> check_;
    QString notice_;
    QTimer* timer_ = nullptr;
    bool backingUp_ = false;
};

} // namespace ravelin::app
