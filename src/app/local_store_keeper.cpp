/*
 * Looks after the local store file in two stages. At start, startCheck examines the file in the
 * background and settle waits for the result; a damaged file is set aside, the newest sound backup
 * is looked for and the user chooses between it and an empty store, with the outcome left in
 * notice_. Afterwards startBackups runs a timer that takes a backup whenever one is due. Slow work
 * runs in the background on copies, and the coroutines check that the keeper still exists before
 * touching it again.
 */
#include "app/local_store_keeper.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/set_aside.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

namespace ravelin::app {

using platform::CrashLog;

namespace {

// How often the keeper looks, not how often it backs up: StoreBackups decides whether a backup is
// due.
constexpr auto kBackupLook = std::chrono::hours(1);

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString dateOf(const platform::StoreBackup& backup)
{
    return QLocale().toString(backup.takenAt, QStringLiteral("d MMMM yyyy, HH:mm"));
}

} // namespace

LocalStoreKeeper::LocalStoreKeeper(QString storeFile, QObject* parent)
    : QObject(parent), backups_(storeFile, platform::StoreBackups::defaultFolderFor(storeFile))
{
}

LocalStoreKeeper::~LocalStoreKeeper() = default;

void LocalStoreKeeper::startCheck()
{
    // Captures the path by value, so the background work does not depend on the keeper.
    auto check = [file = backups_.storeFile()] { return platform::databaseDamage(file); };
    check_.emplace(platform::runInBackground(std::move(check)));
}

QCoro::Task<> LocalStoreKeeper::settle()
{
    if (!check_)
        co_return;
    std::optional<QString> damage;
    try {
        // Taken out of the member before the wait, so a second settle finds no check and returns
        // at once.
        auto check = std::move(*check_);
        check_.reset();
        damage = co_await std::move(check);
    } catch (...) {
        // Not known to be damaged (held by another program, unreadable): left alone.
        CrashLog::record(errorMessage(std::current_exception()), QString(), QString::fromLatin1(kDocumentStoreSource));
        co_return;
    }
    if (damage)
        co_await settleDamage(*damage);
}

QCoro::Task<> LocalStoreKeeper::settleDamage(QString damage)
{
    // The keeper can be destroyed during any wait below; after each one this is tested before a
    // member is used.
    QPointer self(this);
    const QString file = backups_.storeFile();
    CrashLog::record(QStringLiteral("The local store %1 is damaged: %2").arg(shown(file), damage), QString(),
        QString::fromLatin1(kDocumentStoreSource));
    QString movedTo;
    try {
        // Moved away before anything else, so neither a restore nor a new empty store writes over
        // the damaged file. If the move fails, no restore is tried and the file stays where it
        // was.
        movedTo = platform::setAsideDatabase(file);
    } catch (const std::exception& e) {
        CrashLog::record(errorMessage(e), QString(), QString::fromLatin1(kDocumentStoreSource));
        notice_ = QStringLiteral("The local store is damaged and could not be set aside: %1").arg(errorMessage(e));
        co_return;
    }
    CrashLog::breadcrumb(QStringLiteral("The damaged local store was set aside as %1").arg(shown(movedTo)));

    const platform::StoreBackups backups = backups_;
    auto find = [backups] {
        QStringList skipped;
        auto found = backups.newestSound(&skipped);
        return std::make_pair(found, skipped);
    };
    std::optional<platform::StoreBackup> sound;
    try {
        const auto [found, skipped] = co_await platform::runInBackground(std::move(find));
        for (const QString& problem : skipped)
            CrashLog::breadcrumb(QStringLiteral("A damaged backup of the local store was passed over: ") + problem);
        sound = found;
    } catch (...) {
        // A failed search leaves no backup found, so it continues into the empty-store notice
        // below.
        CrashLog::record(errorMessage(std::current_exception()), QString(), QString::fromLatin1(kDocumentStoreSource));
    }
    if (!self)
        co_return;
    const QString kept = QStringLiteral("The damaged file is kept as %1.").arg(shown(movedTo));
    if (!sound) {
        notice_ = QStringLiteral("The local store was damaged and has been set aside. No sound backup of it was "
                                 "found, so Ravelin starts with an empty store. ")
            + kept;
        co_return;
    }
    const std::optional<platform::StoreBackup> chosen = co_await askToRestore(*sound, movedTo);
    if (!self)
        co_return;
    if (!chosen) {
        // The empty store's own daily backups must not rotate the earlier ones away.
        auto keep = [backups] { return backups.keepAll(QDateTime::currentDateTime()); };
        // Stays empty if keeping the backups fails; the notice then leaves out where they are.
        QString keptBackups;
        try {
            keptBackups = co_await platform::runInBackground(std::move(keep));
        } catch (...) {
            CrashLog::record(errorMessage(std::current_exception()), QString(), QString::fromLatin1(kDocumentStoreSource));
        }
        if (!self)
            co_return;
        notice_ = QStringLiteral("Ravelin starts with an empty local store. ") + kept;
        if (!keptBackups.isEmpty())
            notice_ += QStringLiteral(" The earlier backups are kept in %1.").arg(shown(keptBackups));
        co_return;
    }
    auto restore = [backups, backup = *chosen] { backups.restore(backup); };
    try {
        co_await platform::runInBackground(std::move(restore));
    } catch (...) {
        const QString why = errorMessage(std::current_exception());
        CrashLog::record(why, QString(), QString::fromLatin1(kDocumentStoreSource));
        // The damaged file has already been moved, so a failed restore ends like a refused one,
        // with the reason put first.
        if (self)
            notice_ = why + QStringLiteral(" Ravelin starts with an empty store. ") + kept;
        co_return;
    }
    CrashLog::breadcrumb(QStringLiteral("The local store was restored from %1").arg(shown(chosen->path)));
    if (self)
        notice_ = QStringLiteral("The backup of %1 was restored: anything entered after it is not in the store. ")
                      .arg(dateOf(*chosen))
            + kept;
}

QCoro::Task<std::optional<platform::StoreBackup>> LocalStoreKeeper::askToRestore(
    platform::StoreBackup backup, QString movedTo)
{
    // No window is up yet: the store must be settled before anything opens it.
    QPointer<QMessageBox> question = new QMessageBox(QMessageBox::Warning, kNoticeTitle,
        QStringLiteral("The local store was damaged and has been set aside. Restore the backup of %1?")
            .arg(dateOf(backup)));
    question->setObjectName(kQuestionName);
    question->setTextFormat(Qt::PlainText);
    question->setInformativeText(
        QStringLiteral("The damaged file is kept as %1. Without the backup, Ravelin starts with an empty store.")
            .arg(shown(movedTo)));
    QPushButton* restore = question->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    question->addButton(QStringLiteral("Start empty"), QMessageBox::RejectRole);
    question->setDefaultButton(restore);
    // open returns at once, unlike exec, so the wait is the coroutine's own and no nested event
    // loop is started.
    question->open();
    auto finished = qCoro(question.data(), &QDialog::finished);
    co_await std::move(finished);
    // Escape, "Start empty" or a box that is already gone all count as not restoring.
    const bool restoring = question && question->clickedButton() == restore;
    if (question)
        question->deleteLater();
    co_return restoring ? std::optional<platform::StoreBackup>(backup) : std::nullopt;
}

void LocalStoreKeeper::startBackups(std::chrono::milliseconds firstPause)
{
    // A later call reuses the timer and only restarts it with the new pause.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &LocalStoreKeeper::backUpIfDue);
    }
    timer_->start(firstPause);
}

void LocalStoreKeeper::backUpIfDue()
{
    // Replaces the first pause with the regular one: after a first pause of 5 minutes, the looks
    // come at 5, 65 and 125 minutes.
    timer_->start(kBackupLook);
    // A backup still running makes this look pass; the next comes an hour later.
    if (backingUp_)
        return;
    backingUp_ = true;
    // Given a guarded pointer and its own copy of the backups, as the detached task may outlive
    // the keeper.
    platform::startDetached(backUp(QPointer(this), backups_), QString::fromLatin1(kStoreBackupSource));
}

QCoro::Task<> LocalStoreKeeper::backUp(QPointer<LocalStoreKeeper> self, platform::StoreBackups backups)
{
    const auto done = [self] {
        if (self)
            self->backingUp_ = false;
    };
    auto take = [backups] { return backups.backUpIfDue(QDateTime::currentDateTime()); };
    std::optional<platform::StoreBackup> taken;
    try {
        taken = co_await platform::runInBackground(std::move(take));
    } catch (...) {
        // Cleared on failure too, or one failed backup would stop every later one.
        done();
        throw;
    }
    done();
    // Nothing is announced when no backup was due.
    if (taken && self)
        emit self->backedUp(taken->path);
}

} // namespace ravelin::app
