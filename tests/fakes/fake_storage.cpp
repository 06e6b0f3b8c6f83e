/*
 * Keeps uploaded objects in memory and serves them over HTTP. Requests reach handle(), which
 * checks the path and the credentials, then stores, removes or returns an object; uploads go on to
 * upload(), which takes the multipart body apart with partsOf(). Both share objects_, keyed by the
 * decoded object path, and describe an object through metadataOf(). The download token made at
 * upload is what a later request can present in place of a signed-in account.
 */
#include "fakes/fake_storage.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

namespace ravelin::fakes {

namespace {

ScriptedReply storageFailure(int code, const char* message)
{
    return ScriptedReply::json(code,
        QJsonDocument(QJsonObject{{QStringLiteral("error"),
                          QJsonObject{{QStringLiteral("code"), code},
                              {QStringLiteral("message"), QString::fromLatin1(message)}}}})
            .toJson(QJsonDocument::Compact));
}

// The parts of a multipart/related body, each its headers and content.
QList<QPair<QByteArray, QByteArray>> partsOf(const QByteArray& body, const QByteArray& boundary)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    // With boundary B, the body "--B\r\nH\r\n\r\nxy\r\n--B--" has its next delimiter at 12, so the
    // part is the 7 bytes from 5, giving headers "H" and content "xy". The CRLF before a delimiter
    // belongs to the delimiter, not to the content. A part with no delimiter after it is dropped.
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start + 2, next - start - 2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        parts.append({part.left(split), split < 0 ? QByteArray() : part.mid(split + 4)});
        // Steps over the CRLF onto the delimiter itself, where the next round looks for the
        // closing "--".
        at = next + 2;
    }
    return parts;
}

} // namespace

FakeStorage::FakeStorage(QString bucket, QObject* parent)
    : QObject(parent), bucket_(std::move(bucket)), server_([this](const ReceivedRequest& r) { return handle(r); })
{
}

std::optional<FakeStorage::Object> FakeStorage::object(const QString& path) const
{
    const auto it = objects_.constFind(path);
    // The caller gets a copy, which later uploads or removals leave unchanged.
    return it == objects_.constEnd() ? std::nullopt : std::optional<Object>(*it);
}

QJsonObject FakeStorage::metadataOf(const QString& path, const Object& object) const
{
    // The size is sent as a string, and the hash is the base64 of the raw MD5 digest, not its hex
    // form.
    QJsonObject json{{QStringLiteral("name"), path}, {QStringLiteral("bucket"), bucket_},
        {QStringLiteral("contentType"), object.contentType},
        {QStringLiteral("size"), QString::number(object.bytes.size())},
        {QStringLiteral("md5Hash"),
            QString::fromLatin1(QCryptographicHash::hash(object.bytes, QCryptographicHash::Md5).toBase64())},
        {QStringLiteral("downloadTokens"), object.token}};
    if (!object.contentDisposition.isEmpty())
        json.insert(QStringLiteral("contentDisposition"), object.contentDisposition);
    return json;
}

ScriptedReply FakeStorage::handle(const ReceivedRequest& request)
{
    const QString prefix = QStringLiteral("/v0/b/%1/o").arg(bucket_);
    // The path stays encoded so that a %2F inside an object name is not taken for a separator.
    const QString encodedPath = request.url().path(QUrl::FullyEncoded);
    if (!encodedPath.startsWith(prefix))
        return storageFailure(404, "Not Found.");
    const QUrlQuery query(request.url());
    const QByteArray authorization = request.header("Authorization");
    // The 9 skipped characters are "Firebase ". With no token check set, any header with that
    // prefix counts as signed in.
    const bool signedIn = authorization.startsWith("Firebase ")
        && (!tokenCheck_ || tokenCheck_(QString::fromUtf8(authorization.mid(9))));

    if (encodedPath == prefix) {
        if (request.method != "POST")
            return storageFailure(405, "Method not allowed.");
        if (!signedIn)
            return storageFailure(403, "Permission denied. Could not perform this operation");
        return upload(request);
    }
    // For bucket "shop" the prefix is 12 characters, so "/v0/b/shop/o/a%2Fb.png" is cut at 13,
    // past the slash, and decodes to "a/b.png".
    const QString path = QUrl::fromPercentEncoding(encodedPath.mid(prefix.size() + 1).toLatin1());
    const auto it = objects_.constFind(path);
    const bool byToken = query.queryItemValue(QStringLiteral("alt")) == u"media" && it != objects_.constEnd()
        && query.queryItemValue(QStringLiteral("token")) == it->token;
    // Refusal comes before the existence check, so a caller who is not signed in gets 403 for a
    // missing object too.
    if (!signedIn && !byToken)
        return storageFailure(403, "Permission denied. Could not perform this operation");
    if (it == objects_.constEnd())
        return storageFailure(404, "Not Found.");
    if (request.method == "DELETE") {
        // This invalidates `it`, so nothing may read the entry afterwards.
        objects_.remove(path);
        ScriptedReply gone;
        gone.status = 204;
        return gone;
    }
    if (query.queryItemValue(QStringLiteral("alt")) == u"media") {
        ScriptedReply bytes;
        bytes.headers.append({"Content-Type", it->contentType.toUtf8()});
        bytes.body = it->bytes;
        return bytes;
    }
    return ScriptedReply::json(200, QJsonDocument(metadataOf(path, *it)).toJson(QJsonDocument::Compact));
}

ScriptedReply FakeStorage::upload(const ReceivedRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype b = type.indexOf("boundary=");
    if (request.header("X-Goog-Upload-Protocol") != "multipart" || !type.startsWith("multipart/related") || b < 0)
        return storageFailure(400, "Invalid request. Expected a multipart upload.");
    // The boundary may be quoted and followed by further parameters.
    QByteArray boundary = type.mid(b + 9);
    // Parameters are cut off before trimming and unquoting, since the quotes are recognised only
    // at both ends: `"ab"; x=1` becomes `"ab"`, then `ab`.
    if (const qsizetype end = boundary.indexOf(';'); end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const auto parts = partsOf(request.body, boundary);
    // A body cut short before its closing delimiter yields fewer parts and is refused here.
    if (parts.size() != 2)
        return storageFailure(400, "Invalid request. A multipart upload has metadata and data.");
    const QJsonObject metadata = QJsonDocument::fromJson(parts[0].second).object();
    // Full decoding lets "a%2Fb.png" in the query match "a/b.png" in the metadata. Metadata that
    // is not valid JSON parses to an empty object and fails the comparison below.
    const QString name = QUrlQuery(request.url()).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    if (name.isEmpty() || metadata.value(QStringLiteral("name")).toString() != name)
        return storageFailure(400, "Invalid request. The object name is missing or differs from the metadata.");
    Object object{parts[1].second, metadata.value(QStringLiteral("contentType")).toString(),
        metadata.value(QStringLiteral("contentDisposition")).toString(),
        QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Uploading to an existing name replaces the object along with its token, so the earlier token
    // no longer matches.
    objects_.insert(name, object);
    return ScriptedReply::json(200, QJsonDocument(metadataOf(name, object)).toJson(QJsonDocument::Compact));
}

} // namespace ravelin::fakes
