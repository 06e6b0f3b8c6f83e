/*
 * Sends the store's reads and commits to the database over HTTP and turns the JSON answers into
 * plain structs. Each public method hands the shared state to a coroutine, which builds the
 * address and body, sends them through callDatabase and then checks and decodes the answer.
 * callDatabase turns transport failures, refusals and unreadable JSON into CloudServiceError, so
 * the coroutines above it deal with successful answers, apart from the missing document in
 * getDocumentOf.
 */
#include "platform/cloud/firestore_rest_client.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/cloud/firestore_query_encoder.h"
#include "platform/cloud/firestore_value.h"

#include <QJsonObject>

namespace ravelin::platform {

// Not changed after construction. Copies of the client share it, and a call under way holds it
// too, so it lives until the last of them is done.
struct FirestoreRestClient::State {
    FirestoreNames names;
    QUrl baseUrl;
    int timeoutMs;
    AuthorisedHttp http;
};

namespace {

using ClientState = FirestoreRestClient::State;

const QString kDatabaseService = QStringLiteral("The cloud database");

// The address of a resource name plus a method suffix, each path segment encoded.
QUrl urlOf(const ClientState& s, const QString& name, const QString& suffix = {})
{
    // Segments are encoded one by one so that the slashes between them stay separators: "a b/c"
    // becomes "/v1/a%20b/c". The suffix is added afterwards because its colon must stay as it is.
    // StrictMode takes the path as already encoded; DecodedMode would encode the percent signs
    // again.
    QByteArray path = "/v1";
    for (const QString& segment : name.split(u'/'))
        path += '/' + QUrl::toPercentEncoding(segment);
    QUrl url = s.baseUrl;
    url.setPath(QString::fromLatin1(path + suffix.toLatin1()), QUrl::StrictMode);
    return url;
}

// The outcome is Unknown, not a refusal: a commit behind an unreadable answer may well have been
// applied.
[[noreturn]] void unreadableAnswer(int status, const QString& why)
{
    throw CloudServiceError(CloudServiceError::Outcome::Unknown, status, QString(),
        QStringLiteral("%1 sent an answer that cannot be read: %2").arg(kDatabaseService, why));
}

// Sends the call; gives the answer's JSON for a 2xx status, else throws its failure.
QCoro::Task<QJsonDocument> callDatabase(std::shared_ptr<const ClientState> s, QByteArray method, QUrl url, QJsonObject body)
{
    // An empty body means a request without content, as for GET. Method and address are set below
    // for both kinds, since the plain request starts without them.
    HttpRequest request = body.isEmpty() ? HttpRequest{} : HttpClient::jsonRequest(method, url, QJsonDocument(body));
    request.method = method;
    request.url = url;
    request.idleTimeoutMs = s->timeoutMs;
    request.totalTimeoutMs = s->timeoutMs;
    HttpResponse response;
    // Status 0 tells that no HTTP answer came. The request may still have reached the database,
    // hence Unknown. Other exceptions, such as a failed sign-in, pass through unchanged.
    try {
        response = co_await s->http.send(std::move(request), AuthorisedHttp::SignIn::Optional);
    } catch (const TransportError& e) {
        throw CloudServiceError(CloudServiceError::Outcome::Unknown, 0, QString(),
            QStringLiteral("%1 could not be reached: %2").arg(kDatabaseService, e.message()));
    }
    if (response.status < 200 || response.status > 299)
        throw CloudServiceError::fromResponse(response, kDatabaseService);
    // The database accepted the call here, so the real status is kept beside the Unknown outcome.
    try {
        co_return FirestoreValue::parseJson(response.body);
    } catch (const Error& e) {
        throw CloudServiceError(CloudServiceError::Outcome::Unknown, response.status, QString(), e.message());
    }
}

// The name must belong to this client's database; its path there becomes the document's path. The
// status is given as 200 because callDatabase has already let the answer through as a success.
ServerDocument documentOf(const ClientState& s, const QJsonObject& json)
{
    const std::optional<QString> path = s.names.pathOf(json.value(QStringLiteral("name")).toString());
    if (!path)
        unreadableAnswer(200, QStringLiteral("a document of another database"));
    return {*path, FirestoreValue::decodeFields(json.value(QStringLiteral("fields"))),
        json.value(QStringLiteral("updateTime")).toString()};
}

// A time that cannot be parsed ends the call, rather than passing as 0, the value a read time
// starts from.
qint64 timeOfValue(const QJsonValue& value)
{
    const std::optional<qint64> time = FirestoreValue::parseServerTime(value.toString());
    if (!time)
        unreadableAnswer(200, QStringLiteral("the time \"%1\"").arg(value.toString()));
    return *time;
}

// A missing document is a result here, not an error. The path is taken by value because the
// coroutine still needs it after the wait.
QCoro::Task<ServerDocument> getDocumentOf(std::shared_ptr<const ClientState> s, QString path)
{
    try {
        const QUrl url = urlOf(*s, s->names.document(path));
        const QJsonDocument doc = co_await callDatabase(s, "GET", url, QJsonObject());
        co_return documentOf(*s, doc.object());
    } catch (const CloudServiceError& e) {
        // A missing database is NOT_FOUND too; only a missing document is an answer.
        if (e.status() != u"NOT_FOUND" || !e.message().contains(s->names.document(path)))
            throw;
    }
    // Reached when the NOT_FOUND answer names this document. The result has the form batchGetOf
    // gives a missing one: no data and an empty update time.
    co_return ServerDocument{path, std::nullopt, QString()};
}

QCoro::Task<ServerRead> batchGetOf(std::shared_ptr<const ClientState> s, QStringList paths)
{
    QJsonArray names;
    for (const QString& p : paths)
        names.append(s->names.document(p));
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    QJsonObject body;
    body.insert(QStringLiteral("documents"), names);
    const QJsonDocument doc
        = co_await callDatabase(s, "POST", urlOf(*s, s->names.documentsRoot(), QStringLiteral(":batchGet")), body);
    if (!doc.isArray())
        unreadableAnswer(200, QStringLiteral("the batch read is not a list"));
    // The read time is the latest of the entries' times, and here each entry must carry one. One
    // bad entry fails the whole read, so the caller gets no partial list.
    ServerRead read;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject item = v.toObject();
        read.readTime = std::max(read.readTime, timeOfValue(item.value(QStringLiteral("readTime"))));
        if (item.contains(QStringLiteral("found"))) {
            read.documents.push_back(documentOf(*s, item.value(QStringLiteral("found")).toObject()));
        } else {
            // A missing document is kept as an entry without data, which lets the caller tell
            // "does not exist" from "was not read".
            const std::optional<QString> path = s->names.pathOf(item.value(QStringLiteral("missing")).toString());
            if (!path)
                unreadableAnswer(200, QStringLiteral("a batch read entry that is neither found nor missing"));
            read.documents.push_back({*path, std::nullopt, QString()});
        }
    }
    co_return read;
}

QCoro::Task<ServerRead> runQueryOf(std::shared_ptr<const ClientState> s, Query query, std::optional<int> limit)
{
    const QString parent = s->names.parentOfCollection(query.collection());
    const QJsonDocument doc
        = co_await callDatabase(s, "POST", urlOf(*s, parent, QStringLiteral(":runQuery")), encodeQuery(query, s->names, limit));
    if (!doc.isArray())
        unreadableAnswer(200, QStringLiteral("the query result is not a list"));
    ServerRead read;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject item = v.toObject();
        // The time is optional per item, and so is the document: a query without matches can
        // answer with an item that holds just the read time, which must not be lost.
        if (item.contains(QStringLiteral("readTime")))
            read.readTime = std::max(read.readTime, timeOfValue(item.value(QStringLiteral("readTime"))));
        if (item.contains(QStringLiteral("document")))
            read.documents.push_back(documentOf(*s, item.value(QStringLiteral("document")).toObject()));
    }
    co_return read;
}

QCoro::Task<CommitResult> commitOf(std::shared_ptr<const ClientState> s, QJsonArray writes)
{
    QJsonObject body;
    body.insert(QStringLiteral("writes"), writes);
    const QJsonDocument doc
        = co_await callDatabase(s, "POST", urlOf(*s, s->names.documentsRoot(), QStringLiteral(":commit")), body);
    const QJsonObject answer = doc.object();
    const QJsonArray results = answer.value(QStringLiteral("writeResults")).toArray();
    // Results belong to writes by position, so a differing count would give update times to the
    // wrong documents.
    if (results.size() != writes.size())
        unreadableAnswer(200, QStringLiteral("%1 write results for %2 writes").arg(results.size()).arg(writes.size()));
    CommitResult out;
    out.commitTime = timeOfValue(answer.value(QStringLiteral("commitTime")));
    for (const QJsonValue& r : results) {
        const QJsonObject result = r.toObject();
        out.updateTimes.append(result.value(QStringLiteral("updateTime")).toString());
        QVariantList values;
        // A write without transforms still adds an empty list, which keeps the positions aligned:
        // if the second of three writes alone has two transforms, the lists have 0, 2 and 0
        // values.
        for (const QJsonValue& t : result.value(QStringLiteral("transformResults")).toArray())
            values.append(FirestoreValue::decode(t));
        out.transformResults.append(values);
    }
    co_return out;
}

} // namespace

FirestoreRestClient::FirestoreRestClient(FirestoreNames names, QUrl baseUrl, int timeoutMs, AuthorisedHttp http)
    : state_(std::make_shared<const ClientState>(ClientState{std::move(names), std::move(baseUrl), timeoutMs, std::move(http)}))
{
}

// The reference is good as long as this client, a copy of it or a call under way holds the state.
const FirestoreNames& FirestoreRestClient::names() const
{
    return state_->names;
}

// Like the calls below, this is no coroutine itself: it passes on a copy of the state pointer, so
// the client may be destroyed before the task ends.
QCoro::Task<ServerDocument> FirestoreRestClient::getDocument(QString path) const
{
    return getDocumentOf(state_, path);
}

QCoro::Task<ServerRead> FirestoreRestClient::batchGet(QStringList paths) const
{
    return batchGetOf(state_, paths);
}

QCoro::Task<ServerRead> FirestoreRestClient::runQuery(Query query, std::optional<int> limit) const
{
    return runQueryOf(state_, std::move(query), limit);
}

QCoro::Task<CommitResult> FirestoreRestClient::commit(QJsonArray writes) const
{
    return commitOf(state_, writes);
}

} // namespace ravelin::platform
