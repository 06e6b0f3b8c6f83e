#pragma once

#include "fakes/raw_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ravelin::fakes {

// A stand-in for the cloud file storage's REST interface over loopback: one bucket
// under "/v0/b/{bucket}/o", a multipart upload ("?name=", X-Goog-Upload-Protocol:
// multipart) of metadata and bytes, the object's metadata (with its download token)
// and bytes ("?alt=media", with the token or as the signed-in account) by its encoded
// path, and removal. Calls other than a download by token need "Authorization:
// Firebase <ID token>" that the token check accepts.
class FakeStorage : public QObject {
    Q_OBJECT
public:
    struct Object {
        QByteArray bytes;
        QString contentType;
        QString contentDisposition;
        QString token;
    };

    explicit FakeStorage(QString bucket, QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }
    const QString& bucket() const { return bucket_; }
    void setTokenCheck(std::function<bool(const QString&)> check) { tokenCheck_ = std::move(check); }

    std::optional<Object> object(const QString& path) const;
    const QList<ReceivedRequest>& received() const { return server_.received(); }

private:
    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply upload(const ReceivedRequest& request);
    QJsonObject metadataOf(const QString& path, const Object& object) const;

    QString bucket_;
    RawHttpServer server_;
    std::function<bool(const QString&)> tokenCheck_;
    QHash<QString, Object> objects_;
};

} // namespace ravelin::fakes
