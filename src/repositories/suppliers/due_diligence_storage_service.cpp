/*
 * Builds the object path of a check's certificate under the store's own folder and passes uploads
 * and download requests on to the file storage. upload() derives its path from the check id, while
 * getDownloadUrl() is given a path and first holds it against the same folder().
 */
#include "repositories/suppliers/due_diligence_storage_service.h"

#include "platform/error.h"
#include "platform/file_storage/file_storage.h"
#include "platform/file_storage/object_path.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

DueDiligenceStorageService::DueDiligenceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId)
    : storage_(std::move(storage)), storeId_(std::move(storeId))
{
}

QString DueDiligenceStorageService::folder() const
{
    return QStringLiteral("stores/") + FirestoreRepository::storeSegment(storeId_) + QStringLiteral("/due_diligence/");
}

QString DueDiligenceStorageService::path(const QString& checkId) const
{
    // A slash would add a level to the path, so "a/b" is refused.
    if (checkId.isEmpty() || checkId.contains(QLatin1Char('/')))
        throw Error(QStringLiteral("\"%1\" is not a check id, so it has no certificate.").arg(checkId));
    const QString objectPath = folder() + checkId + QStringLiteral("/certificate.pdf");
    platform::ObjectPath::require(objectPath);
    return objectPath;
}

QCoro::Task<QString> DueDiligenceStorageService::upload(QString checkId, QByteArray pdf) const
{
    const QString objectPath = path(checkId);
    // The local copy keeps the storage alive while the upload is awaited, even if this service is
    // destroyed meanwhile.
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->upload(objectPath, std::move(pdf), kContentType, kContentDisposition);
}

QCoro::Task<QUrl> DueDiligenceStorageService::getDownloadUrl(QString objectPath) const
{
    // The folder on its own passes the prefix test, hence the size comparison;
    // ObjectPath::problem() then judges the path as a whole.
    if (!objectPath.startsWith(folder()) || objectPath.size() == folder().size()
        || !platform::ObjectPath::problem(objectPath).isEmpty())
        throw Error(kNotThisStoresCertificate);
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->downloadUrl(std::move(objectPath));
}

} // namespace ravelin
