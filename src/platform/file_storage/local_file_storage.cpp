/*
 * Keeps each object as two files that share one object path: the bytes under the objects folder,
 * and a small JSON sidecar under the metadata folder. Every task first has the text of the path
 * checked, then hands the disk work to a background job that carries copies of the folders and the
 * path, so the job never touches the storage object. The job checks again with links resolved,
 * because a path whose text is sound can still lead out through a link on disk. The object file
 * alone decides whether an object exists; the sidecar only adds to it.
 */
#include "platform/file_storage/local_file_storage.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/file_storage/object_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace ravelin::platform {

namespace {

#ifdef Q_OS_WIN
// Windows can give the same folder back spelled with other capitals, and an exact comparison would
// then refuse a path that is inside.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The sidecar's JSON keys, used for writing and reading alike; after a rename, sidecars already on
// disk would read back with that field empty.
const QString kContentType = QStringLiteral("contentType");
const QString kContentDisposition = QStringLiteral("contentDisposition");

// Both paths must be canonical already. The added slash keeps out a neighbour whose name begins
// the same: for /data/objects, /data/objects/a is inside and /data/objects-old/a is not.
bool isInside(const QString& canonicalFolder, const QString& canonicalPath)
{
    return canonicalPath.compare(canonicalFolder, kPathCase) == 0
           || canonicalPath.startsWith(canonicalFolder + u'/', kPathCase);
}

// Throws unless the path, as far as it exists, lies inside the folder once links are
// resolved. The folder itself exists.
void checkInside(const QString& folder, const QString& path, const QString& objectPath)
{
    // A file about to be written has no canonical path yet, so its nearest existing ancestor is
    // tested instead. For /data/objects/a/b/logo with only /data/objects/a present, that is
    // /data/objects/a. The length test ends the climb at the folder itself.
    QString existing = path;
    while (!QFileInfo::exists(existing) && existing.size() > folder.size())
        existing = QFileInfo(existing).path();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath() gives an empty text for what does not exist, so a folder or path that
    // has vanished is refused too.
    if (canonicalFolder.isEmpty() || canonical.isEmpty() || !isInside(canonicalFolder, canonical))
        throw Error(QStringLiteral("The storage path \"%1\" is not allowed: it leads outside the storage folder.")
                        .arg(objectPath));
}

void makeFolder(const QString& folder, const QString& objectPath)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Could not store \"%1\": the folder %2 could not be created.")
                        .arg(objectPath, QDir::toNativeSeparators(folder)));
}

void writeFile(const QString& folder, const QString& path, const QByteArray& bytes, const QString& objectPath)
{
    // The order matters. The root has to exist before checkInside() can resolve it; the first
    // check comes before the sub-folders are made, so that none is created through a link leading
    // out; the second looks again once the parent folder is there.
    makeFolder(folder, objectPath);
    checkInside(folder, path, objectPath);
    makeFolder(QFileInfo(path).path(), objectPath);
    checkInside(folder, path, objectPath);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the former file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Could not store \"%1\": %2").arg(objectPath, file.errorString()));
}

// Removes the file when it is there, then every folder it leaves empty up to the root.
void removeFile(const QString& folder, const QString& path, const QString& objectPath)
{
    // isFile() follows links and is false for one whose target is gone; the link test lets such an
    // entry be removed as well. An absent path simply returns, so removing twice succeeds.
    const QFileInfo info(path);
    if (!info.isFile() && !info.isSymLink())
        return;
    // Only the parent is checked: removing a link deletes the link itself, not what it points to.
    checkInside(folder, info.path(), objectPath);
    if (!QFile::remove(path))
        throw Error(QStringLiteral("Could not remove the stored file \"%1\".").arg(objectPath));
    QDir parent = info.dir();
    // After the last file in stores/7/config goes, config, 7 and stores go too, while the root
    // stays because its path is not longer than itself. A folder that cannot be removed just ends
    // the climb.
    while (parent.absolutePath().size() > folder.size() && parent.isEmpty() && parent.rmdir(parent.absolutePath()))
        parent.setPath(QFileInfo(parent.absolutePath()).path());
}

// The object's file, checked to exist inside the folder.
QString existingObject(const QString& folder, const QString& path, const QString& objectPath)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("The stored file \"%1\" does not exist.").arg(objectPath));
    checkInside(folder, path, objectPath);
    return path;
}

} // namespace

LocalFileStorage::LocalFileStorage(QString folder)
{
    // An absolute, cleaned root is needed because later code compares path lengths and prefixes as
    // text: /data/x/../store/ becomes /data/store. Nothing is created on disk here.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    objectsFolder_ = root + QStringLiteral("/objects");
    metadataFolder_ = root + QStringLiteral("/metadata");
}

QCoro::Task<QString> LocalFileStorage::upload(
    QString objectPath, QByteArray bytes, QString contentType, QString contentDisposition)
{
    ObjectPath::require(objectPath);
    const QJsonObject metadata{{kContentType, contentType}, {kContentDisposition, contentDisposition}};
    auto job = [objects = objectsFolder_, metadataFolder = metadataFolder_, objectPath, bytes,
                sidecar = QJsonDocument(metadata).toJson(QJsonDocument::Compact)] {
        const QString objectFile = objects + u'/' + objectPath;
        writeFile(objects, objectFile, bytes, objectPath);
        try {
            writeFile(metadataFolder, metadataFolder + u'/' + objectPath + QStringLiteral(".json"), sidecar, objectPath);
        } catch (const Error&) {
            // A failed upload leaves nothing: an object without its content type and
            // disposition would be served as something it is not.
            try {
                removeFile(objects, objectFile, objectPath);
            } catch (const Error& e) {
                // Only recorded, so that the rethrow below still gives the caller the sidecar's
                // error, which is the one that failed the upload.
                CrashLog::record(e.message(), QString(), QStringLiteral("file-storage"));
            }
            throw;
        }
    };
    co_await runInBackground(std::move(job));
    co_return objectPath;
}

QCoro::Task<QUrl> LocalFileStorage::downloadUrl(QString objectPath)
{
    ObjectPath::require(objectPath);
    auto job = [objects = objectsFolder_, objectPath] {
        return existingObject(objects, objects + u'/' + objectPath, objectPath);
    };
    const QString path = co_await runInBackground(std::move(job));
    co_return QUrl::fromLocalFile(path);
}

QCoro::Task<QByteArray> LocalFileStorage::download(QString objectPath, qint64 maxBytes)
{
    ObjectPath::require(objectPath);
    // A negative limit counts as 0, which lets only an empty file through.
    auto job = [objects = objectsFolder_, objectPath, limit = std::max<qint64>(maxBytes, 0)] {
        // Uploads replace the file whole, so the open file keeps the size read here.
        QFile file(existingObject(objects, objects + u'/' + objectPath, objectPath));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Could not read the stored file \"%1\": %2").arg(objectPath, file.errorString()));
        // Tested before reading, so a file over the limit is never loaded; one of exactly the
        // limit passes.
        if (file.size() > limit)
            throw Error(QStringLiteral("The stored file \"%1\" is larger than the %2 bytes allowed.")
                            .arg(objectPath)
                            .arg(limit));
        return file.readAll();
    };
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<std::optional<ObjectMetadata>> LocalFileStorage::metadata(QString objectPath)
{
    ObjectPath::require(objectPath);
    auto job = [objects = objectsFolder_, metadataFolder = metadataFolder_,
                objectPath]() -> std::optional<ObjectMetadata> {
        const QString path = objects + u'/' + objectPath;
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        checkInside(objects, path, objectPath);
        ObjectMetadata metadata;
        metadata.size = QFileInfo(path).size();
        const QString sidecarPath = metadataFolder + u'/' + objectPath + QStringLiteral(".json");
        QFile sidecar(sidecarPath);
        // A sidecar that is missing, cannot be opened or does not parse leaves the type and
        // disposition empty, and the object is still reported with its size.
        if (QFileInfo(sidecarPath).isFile()) {
            checkInside(metadataFolder, sidecarPath, objectPath);
            if (sidecar.open(QIODevice::ReadOnly)) {
                const QJsonObject stored = QJsonDocument::fromJson(sidecar.readAll()).object();
                metadata.contentType = stored.value(kContentType).toString();
                metadata.contentDisposition = stored.value(kContentDisposition).toString();
            }
        }
        return metadata;
    };
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<> LocalFileStorage::remove(QString objectPath)
{
    ObjectPath::require(objectPath);
    auto job = [objects = objectsFolder_, metadataFolder = metadataFolder_, objectPath] {
        // The object goes first: if the sidecar then fails, the object already counts as absent,
        // and a repeated call skips it and tries the sidecar again.
        removeFile(objects, objects + u'/' + objectPath, objectPath);
        removeFile(metadataFolder, metadataFolder + u'/' + objectPath + QStringLiteral(".json"), objectPath);
    };
    co_await runInBackground(std::move(job));
}

QString LocalFileStorage::objectPathOf(const QUrl& downloadUrl) const
{
    if (!downloadUrl.isLocalFile() || !downloadUrl.host().isEmpty() || downloadUrl.hasQuery()
        || downloadUrl.hasFragment())
        return {};
    const QString prefix = objectsFolder_ + u'/';
    const QString path = downloadUrl.toLocalFile();
    if (!path.startsWith(prefix, kPathCase))
        return {};
    const QString objectPath = path.mid(prefix.size());
    // The prefix alone is not enough: /data/store/objects/../metadata/x begins with it as well.
    // problem() is used instead of require() so that a foreign address gives an empty text, not an
    // exception.
    return ObjectPath::problem(objectPath).isEmpty() ? objectPath : QString();
}

} // namespace ravelin::platform
