#include "platform/box_store.h"

#include "platform/box_p.h"
#include "platform/private_files.h"
#include "platform/set_aside.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <qcoro/qcorotimer.h>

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

// Reads the whole file through once, so that a damaged file fails here rather than at
// some later read, and checks that it holds a box: either nothing yet, or the table of
// entries in its own form.
void checkSound(SqliteDatabase& db, const QString& name)
{
    SqliteStatement check = db.prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (check.step() && check.columnText(0) != QLatin1String("ok"))
        throw damaged(name, check.columnText(0));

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

// One attempt: checks the file before anything is written to it, then switches it to
// write-ahead logging with full sync. The file and its journals are the account's alone.
SqliteDatabase openChecked(const QString& path, const QString& name)
{
    try {
        makePrivateDatabase(path);
    } catch (const Error& e) {
        throw BoxOpenError(QStringLiteral("The local box \"%1\" could not be opened: %2").arg(name, e.message()),
                           BoxOpenError::Kind::Other);
    }
    try {
        SqliteDatabase db(path);
        db.setBusyTimeout(kOpeningBusyTimeout);
        checkSound(db, name);
        db.enableWriteAheadLog();
        db.setSynchronous(SqliteDatabase::Synchronous::Full);
        db.exec(QStringLiteral("PRAGMA journal_size_limit = 4194304"));
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"));
        db.setBusyTimeout(kBusyTimeout);
        return db;
    } catch (const SqliteError& e) {
        throw openError(name, e);
    }
}

QCoro::Task<SqliteDatabase> openWithRetry(QString path, QString name)
{
    for (const auto pause : kBusyPauses) {
        try {
            co_return openChecked(path, name);
        } catch (const BoxOpenError& e) {
            if (e.kind() != BoxOpenError::Kind::Busy)
                throw;
        }
        co_await QCoro::sleepFor(pause);
    }
    co_return openChecked(path, name);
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

void install(BoxSlot& slot, SqliteDatabase db)
{
    QMutexLocker locker(&slot.mutex);
    slot.db = std::move(db);
}

} // namespace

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
    install(*handle.slot_, co_await openWithRetry(path, name));
}

QCoro::Task<QString> BoxStore::recover(QString name)
{
    const QString path = filePath(name);
    const std::shared_ptr<BoxSlot> target = slot(name);
    {
        // The file can only be renamed once this store's own connection to it is closed.
        QMutexLocker locker(&target->mutex);
        target->db.reset();
    }
    std::optional<SqliteDatabase> db;
    try {
        db.emplace(co_await openWithRetry(path, name));
    } catch (const BoxOpenError& e) {
        if (e.kind() != BoxOpenError::Kind::Damaged)
            throw;
    }
    QString movedTo;
    if (!db) {
        movedTo = moveAside(path, name);
        db.emplace(co_await openWithRetry(path, name));
    }
    install(*target, std::move(*db));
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
