/*
 * Keeps secrets by key in one JSON file, together with a list of the keys that were removed. Reads
 * and changes run in the background under a mutex; a change loads the whole file, edits the
 * contents in memory and writes the whole file back. The background work captures copies of the
 * path and of the shared mutex pointer, so it does not depend on the store object staying alive.
 * Secret values are also passed to CrashLog::addSecret as they come through.
 */
#include "platform/file_secure_store.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/set_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

namespace ravelin::platform {

namespace {

using Contents = FileSecureStore::Contents;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString kValuesField = QStringLiteral("values");
const QString kRemovedField = QStringLiteral("removed");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A store can be built with an empty path; the error appears only when it is used.
void requirePath(const QString& path)
{
    if (path.isEmpty())
        throw SecureStoreError(QStringLiteral("There is no application-support folder to keep the secrets file in"));
}

// Keeps a file that cannot be parsed beside itself, for recovery by hand.
void setAside(const QString& path)
{
    const QString target = setAsideName(path);
    if (!QFile::rename(path, target))
        throw SecureStoreError(QStringLiteral("The secrets file %1 cannot be parsed and could not be moved aside to %2")
                                   .arg(shown(path), shown(target)));
    CrashLog::breadcrumb(QStringLiteral("The secrets file %1 could not be parsed; it was set aside as %2")
                             .arg(shown(path), shown(target)));
}

// A missing file counts as empty, but one that cannot be opened throws, so that a later save does
// not replace contents nobody has seen. Since this may rename the file, even a plain read must
// hold the mutex.
Contents load(const QString& path)
{
    requirePath(path);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreError(
            QStringLiteral("The secrets file %1 could not be read: %2").arg(shown(path), file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before setAside, because some systems refuse to rename an open file.
    file.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(path);
        return {};
    }
    Contents contents;
    const QJsonObject values = document.object().value(kValuesField).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it->isString())
            contents.values.insert(it.key(), it->toString());
    }
    // A key is never both held and removed; the value wins. With a value for "a" and "a" and "b"
    // listed as removed, only "b" stays in the list.
    for (const QJsonValue key : document.object().value(kRemovedField).toArray()) {
        if (key.isString() && !contents.values.contains(key.toString()))
            contents.removed.append(key.toString());
    }
    return contents;
}

// `consequence` is placed right after "could not be written", so it is either empty or starts with
// a comma.
void save(const QString& path, const Contents& contents, const QString& consequence)
{
    const auto failed = [&](const QString& why) {
        return SecureStoreError(
            QStringLiteral("The secrets file %1 could not be written%2: %3").arg(shown(path), consequence, why));
    };
    // Empty contents are stored as no file at all, which load reads back as empty.
    if (contents.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw failed(QStringLiteral("it could not be deleted"));
        return;
    }
    QJsonObject values;
    for (auto it = contents.values.begin(); it != contents.values.end(); ++it)
        values.insert(it.key(), it.value());
    const QJsonObject root{{kValuesField, values}, {kRemovedField, QJsonArray::fromStringList(contents.removed)}};

    try {
        makePrivateFolder(QFileInfo(path).absolutePath());
    } catch (const Error& e) {
        throw failed(e.message());
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failure
    // on the way leaves the previous secrets in place.
    QSaveFile file(path);
    // Owner-only before the first byte is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        throw failed(file.errorString());
    // The result is not looked at here because commit fails after a write error.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw failed(file.errorString());
}

} // namespace

// Stays empty when there is no folder, rather than becoming "/secrets.json" at the root;
// requirePath then reports it on use.
QString FileSecureStore::defaultFilePath()
{
    const QString folder = applicationSupportDir();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/secrets.json");
}

FileSecureStore::FileSecureStore(QString filePath)
    : filePath_(std::move(filePath)), mutex_(std::make_shared<QMutex>())
{
}

FileSecureStore::~FileSecureStore() = default;

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key)
{
    auto work = [path = filePath_, mutex = mutex_, key]() -> std::optional<QString> {
        QMutexLocker lock(mutex.get());
        const Contents contents = load(path);
        const auto found = contents.values.constFind(key);
        if (found == contents.values.constEnd())
            return std::nullopt;
        return *found;
    };
    const std::optional<QString> value = co_await runInBackground(std::move(work));
    if (value)
        CrashLog::addSecret(*value);
    co_return value;
}

QCoro::Task<> FileSecureStore::write(QString key, QString value)
{
    // Registered before the work starts, so the crash log knows the value even if saving fails.
    CrashLog::addSecret(value);
    auto work = [path = filePath_, mutex = mutex_, key, value] {
        QMutexLocker lock(mutex.get());
        Contents contents = load(path);
        contents.values.insert(key, value);
        // A key written again must leave the removed list, or the list would contradict the value
        // now held.
        contents.removed.removeAll(key);
        save(path, contents, QStringLiteral(", so the value was not saved"));
    };
    co_await runInBackground(std::move(work));
}

QCoro::Task<> FileSecureStore::remove(QString key)
{
    auto work = [path = filePath_, mutex = mutex_, key] {
        QMutexLocker lock(mutex.get());
        Contents contents = load(path);
        contents.values.remove(key);
        // The key is noted even if this file had no value for it, because the system's store may
        // still hold one. FallbackSecureStore removes the listed keys there when it moves the
        // contents over.
        if (!contents.removed.contains(key))
            contents.removed.append(key);
        save(path, contents, QStringLiteral(", so the value was not removed"));
    };
    co_await runInBackground(std::move(work));
}

QCoro::Task<FileSecureStore::Contents> FileSecureStore::contents()
{
    auto work = [path = filePath_, mutex = mutex_] {
        QMutexLocker lock(mutex.get());
        return load(path);
    };
    Contents contents = co_await runInBackground(std::move(work));
    for (const QString& value : std::as_const(contents.values))
        CrashLog::addSecret(value);
    co_return contents;
}

QCoro::Task<> FileSecureStore::clear()
{
    auto work = [path = filePath_, mutex = mutex_] {
        QMutexLocker lock(mutex.get());
        // load is not called here, so the path has to be checked separately. A file that cannot be
        // parsed is therefore deleted too, not set aside.
        requirePath(path);
        save(path, {}, QString());
    };
    co_await runInBackground(std::move(work));
}

} // namespace ravelin::platform
