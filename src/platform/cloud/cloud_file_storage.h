#pragma once

#include "platform/cloud/authorised_http.h"
#include "platform/file_storage/file_storage.h"

#include <QUrl>

class QNetworkAccessManager;

namespace ravelin::platform {

struct CloudFileStorageOptions {
    QString bucket;
    QUrl baseUrl = QUrl(QStringLiteral("https://firebasestorage.googleapis.com"));
    int timeoutMs = 60'000;
};

// The cloud project's storage bucket over the storage service's REST interface
// ("/v0/b/{bucket}/o"): a multipart upload carries the object's metadata (name,
// content type, disposition) and its bytes; metadata, bytes and removal address the
// object by its path, encoded whole after "/o/". Calls go as the signed-in account
// ("Authorization: Firebase <ID token>"). A download address is the object's public
// one ("?alt=media&token=…", the object's first download token).
class CloudFileStorage : public FileStorage {
public:
    CloudFileStorage(CloudFileStorageOptions options, QNetworkAccessManager& network, IdTokenSource tokens);

    QCoro::Task<QString> upload(
        QString objectPath, QByteArray bytes, QString contentType, QString contentDisposition = {}) override;
    QCoro::Task<QUrl> downloadUrl(QString objectPath) override;
    QCoro::Task<QByteArray> download(QString objectPath, qint64 maxBytes) override;
    QCoro::Task<std::optional<ObjectMetadata>> metadata(QString objectPath) override;
    QCoro::Task<> remove(QString objectPath) override;
    QString objectPathOf(const QUrl& downloadUrl) const override;

    struct State;

private:
    std::shared_ptr<const State> state_;
};

} // namespace ravelin::platform
