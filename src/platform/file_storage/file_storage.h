#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::platform {

// What the storage keeps about an object beside its bytes.
struct ObjectMetadata {
    QString contentType;
    QString contentDisposition;
    qint64 size = 0;
    bool operator==(const ObjectMetadata&) const = default;
};

// Object storage addressed by object paths ("stores/<id>/config/logo"). Failures are
// ravelin::Error with a readable message.
class FileStorage {
public:
    virtual ~FileStorage() = default;

    // Stores the bytes under the path, replacing any object there; gives the path.
    virtual QCoro::Task<QString> upload(
        QString objectPath, QByteArray bytes, QString contentType, QString contentDisposition = {}) = 0;
    // An address from which the object can be opened; fails when it does not exist.
    virtual QCoro::Task<QUrl> downloadUrl(QString objectPath) = 0;
    // The object's bytes, refused when larger than maxBytes.
    virtual QCoro::Task<QByteArray> download(QString objectPath, qint64 maxBytes) = 0;
    // The object's metadata, or nothing when it does not exist.
    virtual QCoro::Task<std::optional<ObjectMetadata>> metadata(QString objectPath) = 0;
    // Removes the object; removing an absent object is not an error.
    virtual QCoro::Task<> remove(QString objectPath) = 0;
    // The object path that a download address of this storage names, or an empty text
    // when the address is not one of this storage's own.
    virtual QString objectPathOf(const QUrl& downloadUrl) const = 0;
};

} // namespace ravelin::platform
