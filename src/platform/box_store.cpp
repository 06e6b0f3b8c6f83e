#include "platform/box_store.h"

#include "platform/box_p.h"
#include "platform/private_files.h"
#include "platform/set_aside.h"
#include "platform/store_backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace ravelin::platform {

namespace {

// Pauses between the attempts to open a box that another connection holds.
constexpr std::array kBusyPauses{100ms, 200ms, 400ms, 800ms};
// Opening waits only briefly for a lock, so that the pauses above run on the event
// loop; once open, a statement waits longer for another connection's write.
constexpr auto kOpeningBusyTimeout = 50ms;
constexpr auto kBusyTimeout = 1000ms;

bool isValidName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            return false;
    }
    return true;
}

BoxOpenError openError(const QString& name, const SqliteError& error)
{
    const auto kind = error.isDamaged() ? BoxOpenError::Kind::Damaged
                      : error.isBusy()  ? BoxOpenError::Kind::Busy
                                        : BoxOpenError::Kind::Other;
    return BoxOpenError(QStringLiteral("The local box \"%1\" could not be opened: %2").arg(name, error.message()),
                        kind);
}

BoxOpenError damaged(const QString& name, const QString& why)
{
    return BoxOpenError(QStringLiteral("The local box \"%1\" is damaged: %2").arg(name, why), BoxOpenError::Kind::Damaged);
}

// Checks that the file holds a box: either nothing yet, or the table of entries in its
// own form; a damaged header fails here. With `pages`, first reads the whole file
// through once, so that a damaged page fails here rather than at some later read.
void checkSound(SqliteDatabase& db, const QString& name, bool pages)
{
    if (pages) {
        if (const auto problem = db.quickCheckProblem())
            throw damaged(name, *problem);
    }

    SqliteStatement schema = db.prepare(QStringLiteral("SELECT name FROM sqlite_master"));
    QStringList objects;
    while (schema.step())
        objects.append(schema.columnText(0));
    if (objects.isEmpty())
        return;
    if (!objects.contains(QLatin1String("entries")))
        throw damaged(name, QStringLiteral("the file holds something else"));
    try {
        db.prepare(QStringLiteral("SELECT key, type, value FROM entries WHERE 0"));
    } catch (const SqliteError& e) {
        throw damaged(name, e.message());
    }
}

bool isCacheBox(const QString& name)
{
    return std::find(kCacheBoxes.begin(), kCacheBoxes.end(), QStringView(name)) != kCacheBoxes.end();
}

// One attempt: checks the file before anything is written to it, then switches it to
// write-ahead logging, every commit flushed to the disk but a cache box's (only the log's
// checkpoints are). The file and its journals are the account's alone.
SqliteDatabase openChecked(const QString& path, const QString& name, bool pages)
{
    try {
        makePrivateDatabase(path);
    } catch (const Error& e) {
        throw BoxOpenError(QStringLiteral("The local box \"%1\" could not be opened: %2").arg(name, e.message()),
                           BoxOpenError::Kind::Other);
    }
    try {
        // Every use of a box's connection is under the box's own lock.
        SqliteDatabase db(path, SqliteDatabase::Access::ReadWriteCreate, SqliteDatabase::Locking::ByCaller);
        db.setBusyTimeout(kOpeningBusyTimeout);
        checkSound(db, name, pages);
        db.enableWriteAheadLog();
        db.setSynchronous(isCacheBox(name) ? SqliteDatabase::Synchronous::Normal : SqliteDatabase::Synchronous::Full);
        db.exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kBoxLogLimit));
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"));
        db.setBusyTimeout(kBusyTimeout);
        return db;
    } catch (const SqliteError& e) {
        throw openError(name, e);
    }
}

struct Opened {
    SqliteDatabase db;
    bool pagesChecked = true;
};

QCoro::Task<Opened> openWithRetry(QString path, QString name)
{
    // An absent file has size 0: a new box is checked whole, which costs nothing.
    const bool pages = QFileInfo(path).size() <= kPagesCheckedAtOpenBytes;
    for (const auto pause : kBusyPauses) {
        try {
            co_return Opened{openChecked(path, name, pages), pages};
        } catch (const BoxOpenError& e) {
            if (e.kind() != BoxOpenError::Kind::Busy)
                throw;
        }
        co_await QCoro::sleepFor(pause);
    }
    co_return Opened{openChecked(path, name, pages), pages};
}

QString moveAside(const QString& path, const QString& name)
{
    try {
        return setAsideDatabase(path);
    } catch (const Error& e) {
        throw BoxOpenError(
            QStringLiteral("The damaged local box \"%1\" could not be set aside: %2").arg(name, e.message()),
            BoxOpenError::Kind::Other);
    }
}

void closeBox(BoxSlot& slot)
{
    // The file can only be renamed once this store's own connection to it is closed.
    QMutexLocker locker(&slot.mutex);
    slot.db.reset();
}

} // namespace

void checkBoxPages(const QString& path, const QString& name)
{
    std::optional<QString> damage;
    try {
        damage = databaseDamage(path);
    } catch (const Error& e) {
        throw BoxOpenError(QStringLiteral("The local box \"%1\" could not be checked: %2").arg(name, e.message()),
            BoxOpenError::Kind::Other);
    }
    if (damage)
        throw damaged(name, *damage);
}

void BoxStore::install(const QString& name, SqliteDatabase db, bool pagesChecked)
{
    const std::shared_ptr<BoxSlot> target = slot(name);
    {
        QMutexLocker locker(&target->mutex);
        target->db = std::move(db);
    }
    pagesUnchecked_.removeAll(name);
    if (!pagesChecked)
        pagesUnchecked_.append(name);
}

QStringList BoxStore::takePagesUnchecked() { return std::exchange(pagesUnchecked_, {}); }

void BoxStore::init(const QString& homeFolder)
{
    if (homeFolder.isEmpty())
        throw BoxError(QStringLiteral("The local boxes have no home folder"));
    const QString folder = QDir(homeFolder).filePath(QStringLiteral("Ravelin"));
    try {
        makePrivateFolder(folder);
    } catch (const Error& e) {
        throw BoxError(QStringLiteral("The folder of the local boxes could not be prepared: %1").arg(e.message()));
    }
    folder_ = QDir::cleanPath(folder);
}

QString BoxStore::filePath(const QString& name) const
{
    if (folder_.isEmpty())
        throw BoxOpenError(QStringLiteral("The local box \"%1\" could not be opened: the box store is not initialised")
                               .arg(name),
                           BoxOpenError::Kind::Other);
    if (!isValidName(name))
        throw BoxOpenError(QStringLiteral("\"%1\" is not a valid name for a local box").arg(name),
                           BoxOpenError::Kind::Other);
    return folder_ + u'/' + name + QStringLiteral(".sqlite");
}

QCoro::Task<> BoxStore::open(QString name)
{
    const QString path = filePath(name);
    const Box handle = box(name);
    if (handle.isOpen())
        co_return;
    Opened opened = co_await openWithRetry(path, name);
    install(name, std::move(opened.db), opened.pagesChecked);
}

QCoro::Task<QString> BoxStore::recover(QString name)
{
    const QString path = filePath(name);
    closeBox(*slot(name));
    std::optional<Opened> opened;
    try {
        opened.emplace(co_await openWithRetry(path, name));
    } catch (const BoxOpenError& e) {
        if (e.kind() != BoxOpenError::Kind::Damaged)
            throw;
    }
    QString movedTo;
    if (!opened) {
        movedTo = moveAside(path, name);
        opened.emplace(co_await openWithRetry(path, name));
    }
    install(name, std::move(opened->db), opened->pagesChecked);
    co_return movedTo;
}

QCoro::Task<QString> BoxStore::setAside(QString name)
{
    const QString path = filePath(name);
    closeBox(*slot(name));
    const QString movedTo = moveAside(path, name);
    Opened opened = co_await openWithRetry(path, name);
    install(name, std::move(opened.db), opened.pagesChecked);
    co_return movedTo;
}

Box BoxStore::box(const QString& name) { return Box(name, slot(name)); }

std::shared_ptr<BoxSlot> BoxStore::slot(const QString& name)
{
    auto& slot = slots_[name];
    if (!slot)
        slot = std::make_shared<BoxSlot>();
    return slot;
}

} // namespace ravelin::platform
