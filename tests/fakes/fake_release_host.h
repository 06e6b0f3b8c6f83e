#pragma once

#include "fakes/raw_http_server.h"

#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

namespace ravelin::fakes {

// A stand-in for the storage service's public download address over HTTPS on
// loopback: "/v0/b/<bucket>/o/<object path as one encoded component>?alt=media"
// answers what was published for that object, 404 for anything else.
class FakeReleaseHost : public QObject {
    Q_OBJECT
public:
    FakeReleaseHost(QString bucket, const QSslConfiguration& tls, QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }
    const QString& bucket() const { return bucket_; }

    void publish(const QString& objectPath, ScriptedReply reply) { objects_.insert(objectPath, std::move(reply)); }
    void publishJson(const QString& objectPath, const QByteArray& json) { publish(objectPath, ScriptedReply::json(200, json)); }
    void withdraw(const QString& objectPath) { objects_.remove(objectPath); }

    // The object paths asked for, decoded, in order.
    QStringList requestedObjects() const;
    const QList<ReceivedRequest>& received() const { return server_.received(); }
    // Of streamed replies (ScriptedReply::streamedBytes): the bytes sent so far, and
    // whether any is still sending.
    qint64 bytesStreamed() const { return server_.bytesStreamed(); }
    bool streaming() const { return server_.openStreams() > 0; }

private:
    ScriptedReply handle(const ReceivedRequest& request) const;
    static std::optional<QString> objectOf(const QByteArray& target, const QString& bucket);

    QString bucket_;
    QHash<QString, ScriptedReply> objects_;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
