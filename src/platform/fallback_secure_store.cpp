#include "platform/fallback_secure_store.h"

#include "platform/crash_log.h"
#include "platform/file_secure_store.h"

#include <QDir>
#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <type_traits>

namespace ravelin::platform {

// Kept apart from the object, so that calls still under way when it goes can finish.
struct FallbackSecureStore::Shared {
    enum class Holder { Unknown, System, File };

    std::shared_ptr<SecureStore> system;
    std::shared_ptr<FileSecureStore> file;
    // Finishes when the latest call so far has ended.
    QFuture<void> lastCall = QtFuture::makeReadyFuture();
    Holder holder = Holder::Unknown;

    void announce(Holder now, const QString& why)
    {
        if (now == holder)
            return;
        holder = now;
        if (now == Holder::System)
            CrashLog::breadcrumb(QStringLiteral("Secrets are kept in the system's secure credential store."));
        else
            CrashLog::breadcrumb(QStringLiteral("Secrets are kept in the owner-only file %1. %2")
                                     .arg(QDir::toNativeSeparators(file->filePath()), why));
    }
};

namespace {

using Shared = FallbackSecureStore::Shared;

// Moves what the file holds into the system's store: the removals, then the values,
// and deletes the file only once all of them are there. Throws the system store's
// error; a move cut short is made whole at the next call.
QCoro::Task<> moveIntoSystem(std::shared_ptr<Shared> shared)
{
    const FileSecureStore::Contents held = co_await shared->file->contents();
    if (held.isEmpty())
        co_return;
    for (const QString& key : held.removed)
        co_await shared->system->remove(key);
    for (auto it = held.values.begin(); it != held.values.end(); ++it)
        co_await shared->system->write(it.key(), it.value());
    co_await shared->file->clear();
    CrashLog::breadcrumb(QStringLiteral("%1 secret(s) moved from the file %2 into the system's secure credential store.")
                             .arg(held.values.size())
                             .arg(QDir::toNativeSeparators(shared->file->filePath())));
}

// Runs the call on the system's store, or on the file when no system store answers,
// after every call made before it has ended.
template <typename Result, typename Call>
QCoro::Task<Result> inTurn(std::shared_ptr<Shared> shared, Call call)
{
    // The next call waits for this promise, which finishes when it goes out of scope.
    QPromise<void> turn;
    turn.start();
    const QFuture<void> before = std::exchange(shared->lastCall, turn.future());
    co_await before;

    QString unavailable;
    try {
        co_await moveIntoSystem(shared);
        if constexpr (std::is_void_v<Result>) {
            co_await call(*shared->system);
            shared->announce(Shared::Holder::System, QString());
            co_return;
        } else {
            Result result = co_await call(*shared->system);
            shared->announce(Shared::Holder::System, QString());
            co_return result;
        }
    } catch (const SecureStoreError& e) {
        if (e.kind() != SecureStoreError::Kind::Unavailable)
            throw;
        unavailable = e.message();
    }
    shared->announce(Shared::Holder::File, unavailable);
    co_return co_await call(*shared->file);
}

} // namespace

FallbackSecureStore::FallbackSecureStore(std::shared_ptr<SecureStore> system, std::shared_ptr<FileSecureStore> file)
    : shared_(std::make_shared<Shared>())
{
    shared_->system = std::move(system);
    shared_->file = std::move(file);
}

FallbackSecureStore::~FallbackSecureStore() = default;

QCoro::Task<std::optional<QString>> FallbackSecureStore::read(QString key)
{
    auto call = [key](SecureStore& store) { return store.read(key); };
    co_return co_await inTurn<std::optional<QString>>(shared_, std::move(call));
}

QCoro::Task<> FallbackSecureStore::write(QString key, QString value)
{
    auto call = [key, value](SecureStore& store) { return store.write(key, value); };
    co_await inTurn<void>(shared_, std::move(call));
}

QCoro::Task<> FallbackSecureStore::remove(QString key)
{
    auto call = [key](SecureStore& store) { return store.remove(key); };
    co_await inTurn<void>(shared_, std::move(call));
}

} // namespace ravelin::platform
