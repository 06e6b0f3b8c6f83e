#pragma once

#include "platform/file_storage/file_storage.h"

namespace ravelin::platform {

// Objects kept as files under a folder of this machine: the object path's segments
// are sub-folders of "objects", and each object's content type and disposition sit in
// a small file of the same path under "metadata". A path that could leave the folder
// is refused. The file work runs off the calling thread.
class LocalFileStorage : public FileStorage {
public:
    explicit LocalFileStorage(QString folder);

    QCoro::Task<QString> upload(
        QString objectPath, QByteArray bytes, QString contentType, QString contentDisposition = {}) override;
    // The object file's own address (file://).
    QCoro::Task<QUrl> downloadUrl(QString objectPath) override;
    QCoro::Task<QByteArray> download(QString objectPath, qint64 maxBytes) override;
    QCoro::Task<std::optional<ObjectMetadata>> metadata(QString objectPath) override;
    QCoro::Task<> remove(QString objectPath) override;
    QString objectPathOf(const QUrl& downloadUrl) const override;

private:
    QString objectsFolder_;
    QString metadataFolder_;
};

} // namespace ravelin::platform
