/*
 * Stores, reads and removes files as objects in one cloud bucket over HTTP. Each public method
 * that returns a task first checks the object path, then hands over to a coroutine in the unnamed
 * namespace. These coroutines take the shared state by value, so a call under way keeps its
 * options and HTTP client even if the storage object is destroyed. Requests go out through
 * callStorage, which sets the time limits and converts transport failures, while its callers judge
 * the HTTP status themselves. A download and a download address both start with a read of the
 * object's metadata.
 */
#include "platform/cloud/cloud_file_storage.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/file_storage/object_path.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace ravelin::platform {

struct CloudFileStorage::State {
    CloudFileStorageOptions options;
    AuthorisedHttp http;
};

namespace {

using State = CloudFileStorage::State;

const QString kStorageService = QStringLiteral("The file storage");

// The result has no slash at its end: uploads post to it as it stands, while objectUrl and
// objectPathOf add the slash that precedes an object.
QByteArray bucketPath(const State& s)
{
    return "/v0/b/" + QUrl::toPercentEncoding(s.options.bucket) + "/o";
}

// The object's address: its whole path encoded as one segment after "/o/".
QUrl objectUrl(const State& s, const QString& objectPath, const QUrlQuery& query = {})
{
    QUrl url = s.options.baseUrl;
    // The path is encoded already, so strict mode takes it as it is. In bucket "x" the object
    // "a/b.txt" becomes "/v0/b/x/o/a%2Fb.txt"; a plain slash there would split the object's name
    // into two segments.
    url.setPath(QString::fromLatin1(bucketPath(s) + '/' + QUrl::toPercentEncoding(objectPath)), QUrl::StrictMode);
    url.setQuery(query);
    return url;
}

QCoro::Task<HttpResponse> callStorage(std::shared_ptr<const State> s, HttpRequest request)
{
    request.idleTimeoutMs = s->options.timeoutMs;
    request.totalTimeoutMs = s->options.timeoutMs;
    try {
        co_return co_await s->http.send(std::move(request), AuthorisedHttp::SignIn::Required);
    } catch (const TransportError& e) {
        // No answer came, so the status is 0 and the outcome unknown: an upload or removal may
        // have been carried out before the connection failed. Exceptions of other types pass
        // through unchanged.
        throw CloudServiceError(CloudServiceError::Outcome::Unknown, 0, QString(),
            QStringLiteral("%1 could not be reached: %2").arg(kStorageService, e.message()));
    }
}

QJsonObject metadataJson(const HttpResponse& response)
{
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    // An empty body, broken JSON and a JSON array all end here, even though the HTTP status was
    // 200.
    if (!doc.isObject())
        throw CloudServiceError(CloudServiceError::Outcome::Unknown, response.status, QString(),
            QStringLiteral("%1 sent an answer that cannot be read.").arg(kStorageService));
    return doc.object();
}

// Missing fields read as empty strings and a size of 0. The size is expected as a string of
// digits, so "1024" gives 1024, while a JSON number would give 0.
ObjectMetadata metadataOf(const QJsonObject& json)
{
    return ObjectMetadata{json.value(QStringLiteral("contentType")).toString(),
        json.value(QStringLiteral("contentDisposition")).toString(),
        json.value(QStringLiteral("size")).toString().toLongLong()};
}

// A 404 becomes nullopt so that the caller decides what a missing object means: an error for
// downloads, an empty result for metadataAt. Without "alt=media" the address answers with metadata
// instead of the bytes.
QCoro::Task<std::optional<QJsonObject>> fetchMetadata(std::shared_ptr<const State> s, QString objectPath)
{
    HttpRequest request;
    request.url = objectUrl(*s, objectPath);
    const HttpResponse response = co_await callStorage(s, std::move(request));
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status != 200)
        throw CloudServiceError::fromResponse(response, kStorageService);
    co_return metadataJson(response);
}

QCoro::Task<QString> uploadTo(std::shared_ptr<const State> s, QString objectPath, QByteArray bytes, QString contentType,
    QString contentDisposition)
{
    QJsonObject metadata{{QStringLiteral("name"), objectPath}, {QStringLiteral("contentType"), contentType}};
    if (!contentDisposition.isEmpty())
        metadata.insert(QStringLiteral("contentDisposition"), contentDisposition);
    HttpRequest request;
    request.method = "POST";
    QUrl url = s->options.baseUrl;
    url.setPath(QString::fromLatin1(bucketPath(*s)), QUrl::StrictMode);
    url.setQuery(QUrlQuery{{QStringLiteral("name"), objectPath}});
    request.url = url;
    request.headers.append(qMakePair(QByteArray("X-Goog-Upload-Protocol"), QByteArray("multipart")));
    // The multipart protocol expects the metadata part first and the bytes second, so this order
    // matters.
    request.relatedParts = {
        {"application/json; charset=utf-8", QJsonDocument(metadata).toJson(QJsonDocument::Compact)},
        {contentType.toUtf8(), std::move(bytes)},
    };
    const HttpResponse response = co_await callStorage(s, std::move(request));
    if (response.status != 200)
        throw CloudServiceError::fromResponse(response, kStorageService);
    // The answer's body is not read: the path returned is the one the caller gave.
    co_return objectPath;
}

QCoro::Task<QUrl> downloadUrlOf(std::shared_ptr<const State> s, QString objectPath)
{
    const std::optional<QJsonObject> metadata = co_await fetchMetadata(s, objectPath);
    if (!metadata)
        throw Error(QStringLiteral("The file %1 is not in the file storage.").arg(objectPath));
    // The field can list several tokens separated by commas; "t1,t2" gives "t1". A missing field
    // gives an empty token, which is reported below.
    const QString token = metadata->value(QStringLiteral("downloadTokens")).toString().section(u',', 0, 0);
    if (token.isEmpty())
        throw Error(QStringLiteral("The file %1 has no download address.").arg(objectPath));
    co_return objectUrl(
        *s, objectPath, QUrlQuery{{QStringLiteral("alt"), QStringLiteral("media")}, {QStringLiteral("token"), token}});
}

QCoro::Task<QByteArray> downloadOf(std::shared_ptr<const State> s, QString objectPath, qint64 maxBytes)
{
    const std::optional<QJsonObject> metadata = co_await fetchMetadata(s, objectPath);
    if (!metadata)
        throw Error(QStringLiteral("The file %1 is not in the file storage.").arg(objectPath));
    const auto tooLarge = [&](qint64 size) {
        return Error(QStringLiteral("The file %1 is %2 bytes, more than the %3 allowed.")
                         .arg(objectPath)
                         .arg(size)
                         .arg(maxBytes));
    };
    // Tested before the bytes are requested, so a file known to be too large costs just the
    // metadata call. A missing size reads as 0 and passes, so the body has to be measured as well.
    if (const qint64 size = metadataOf(*metadata).size; size > maxBytes)
        throw tooLarge(size);
    HttpRequest request;
    request.url = objectUrl(*s, objectPath, QUrlQuery{{QStringLiteral("alt"), QStringLiteral("media")}});
    const HttpResponse response = co_await callStorage(s, std::move(request));
    if (response.status != 200)
        throw CloudServiceError::fromResponse(response, kStorageService);
    // The object may have been replaced between the two calls. A body of exactly maxBytes is still
    // accepted.
    if (response.body.size() > maxBytes)
        throw tooLarge(response.body.size());
    co_return response.body;
}

QCoro::Task<std::optional<ObjectMetadata>> metadataAt(std::shared_ptr<const State> s, QString objectPath)
{
    const std::optional<QJsonObject> metadata = co_await fetchMetadata(s, objectPath);
    if (!metadata)
        co_return std::nullopt;
    co_return metadataOf(*metadata);
}

QCoro::Task<> removeAt(std::shared_ptr<const State> s, QString objectPath)
{
    HttpRequest request;
    request.method = "DELETE";
    request.url = objectUrl(*s, objectPath);
    const HttpResponse response = co_await callStorage(s, std::move(request));
    // An object that is already gone counts as removed, so repeating a removal succeeds.
    if (response.status != 404 && (response.status < 200 || response.status > 299))
        throw CloudServiceError::fromResponse(response, kStorageService);
}

} // namespace

CloudFileStorage::CloudFileStorage(
    CloudFileStorageOptions options, QNetworkAccessManager& network, IdTokenSource tokens)
    : state_(std::make_shared<const State>(
        State{std::move(options), AuthorisedHttp(network, std::move(tokens), "Firebase")}))
{
}

QCoro::Task<QString> CloudFileStorage::upload(
    QString objectPath, QByteArray bytes, QString contentType, QString contentDisposition)
{
    // This method is not itself a coroutine, so anything the check throws reaches the caller
    // directly, before there is a task to await. The other path checks below work the same way.
    ObjectPath::require(objectPath);
    return uploadTo(state_, objectPath, std::move(bytes), contentType, contentDisposition);
}

QCoro::Task<QUrl> CloudFileStorage::downloadUrl(QString objectPath)
{
    ObjectPath::require(objectPath);
    return downloadUrlOf(state_, objectPath);
}

QCoro::Task<QByteArray> CloudFileStorage::download(QString objectPath, qint64 maxBytes)
{
    ObjectPath::require(objectPath);
    return downloadOf(state_, objectPath, maxBytes);
}

QCoro::Task<std::optional<ObjectMetadata>> CloudFileStorage::metadata(QString objectPath)
{
    ObjectPath::require(objectPath);
    return metadataAt(state_, objectPath);
}

QCoro::Task<> CloudFileStorage::remove(QString objectPath)
{
    ObjectPath::require(objectPath);
    return removeAt(state_, objectPath);
}

// Reverses downloadUrlOf without looking at the query, so the token plays no part. An address
// outside this bucket, or one whose decoded path ObjectPath objects to, gives an empty string.
QString CloudFileStorage::objectPathOf(const QUrl& downloadUrl) const
{
    const QUrl& base = state_->options.baseUrl;
    // Ports are compared as written: an explicit ":443" does not equal a base address without a
    // port.
    if (downloadUrl.scheme() != base.scheme() || downloadUrl.host() != base.host() || downloadUrl.port() != base.port())
        return {};
    const QString prefix = QString::fromLatin1(bucketPath(*state_) + '/');
    // The prefix is in encoded form, so the path is compared encoded and decoded once, after the
    // prefix is cut off: "a%2Fb.txt" then gives "a/b.txt".
    const QString encoded = downloadUrl.path(QUrl::FullyEncoded);
    if (!encoded.startsWith(prefix))
        return {};
    const QString objectPath = QUrl::fromPercentEncoding(encoded.mid(prefix.size()).toLatin1());
    return ObjectPath::problem(objectPath).isEmpty() ? objectPath : QString();
}

} // namespace ravelin::platform
