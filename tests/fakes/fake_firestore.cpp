/*
 * Serves document reads, batch reads, queries and commits over loopback HTTP, with a
 * LocalDocumentStore behind them. handle() takes a request through route(), the token check and
 * the queue of faults for its kind of call, then execute() hands it to the coroutine that does the
 * work. A WireError thrown on the way becomes an error reply in handle(). Create and update times
 * live in times_ beside the store: commit() writes them, documentJson() and the update-time
 * precondition read them. Coroutines hold a QPointer to the object and check it after waiting,
 * because the object may be destroyed meanwhile.
 */
#include "fakes/fake_firestore.h"

#include "fakes/firestore_wire.h"
#include "platform/cloud/firestore_value.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/local_document_store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace ravelin::fakes {

using namespace platform;

namespace {

// The clock starts at the first call and is shared by all instances, so the values are only good
// for measuring the time between two calls.
qint64 steadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QJsonDocument errorBody(int code, const QString& status, const QString& message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"),
        QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message},
            {QStringLiteral("status"), status}}}});
}

} // namespace

FakeFirestore::FakeFirestore(QString dataFile, QString projectId, QString databaseId, QObject* parent)
    : QObject(parent),
      projectId_(projectId),
      names_(projectId, databaseId),
      data_(std::make_unique<LocalDocumentStore>(std::move(dataFile))),
      server_(new AsyncHttpServer([this](ReceivedRequest r) { return handle(std::move(r)); }, this))
{
}

// Defined here, where LocalDocumentStore is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
FakeFirestore::~FakeFirestore() = default;

// Faults queue up per kind of call and are used in order. Two Status503 followed by one Timeout
// for Commit give two 503 answers, then silence, then normal commits; other calls are not touched.
void FakeFirestore::failNext(Call call, Fault fault, int times)
{
    for (int i = 0; i < times; ++i)
        faults_[call].push_back(fault);
}

QList<FakeFirestore::Received> FakeFirestore::received(Call call) const
{
    QList<Received> out;
    for (const Received& r : received_) {
        if (r.call == call)
            out.append(r);
    }
    return out;
}

QString FakeFirestore::updateTimeOf(const QString& path) const
{
    return times_.contains(path) ? timeText(times_.value(path).updated) : QString();
}

// Gives nanoseconds since the epoch, always in whole microseconds. If the wall clock has not moved
// or has gone back, the last value plus 1000 is used, so two commits in one millisecond still
// differ in the six decimals that timeText() prints. Update-time preconditions depend on that
// difference.
qint64 FakeFirestore::tick()
{
    // Database times go forward by at least a microsecond per step.
    lastTick_ = std::max(QDateTime::currentMSecsSinceEpoch() * 1'000'000, lastTick_ + 1000);
    return lastTick_;
}

// Whole seconds are formatted as UTC and the rest is cut to microseconds, padded to six digits:
// 1'002'000 ns gives "1970-01-01T00:00:00.001002Z".
QString FakeFirestore::timeText(qint64 nanos) const
{
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(nanos / 1'000'000'000, Qt::UTC);
    return seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.'
        + QString::number((nanos % 1'000'000'000) / 1000).rightJustified(6, u'0') + u'Z';
}

QJsonObject FakeFirestore::documentJson(const QString& path, const QVariantMap& data) const
{
    // A document put straight into the store through data() has no entry here, so both its times
    // read as the start of 1970 until a commit writes it.
    const Times t = times_.value(path);
    QJsonObject doc{{QStringLiteral("name"), names_.document(path)},
        {QStringLiteral("createTime"), timeText(t.created)}, {QStringLiteral("updateTime"), timeText(t.updated)}};
    // An empty document is sent without "fields" rather than with an empty object.
    if (!data.isEmpty())
        doc.insert(QStringLiteral("fields"), FirestoreValue::encodeFields(data));
    return doc;
}

// The request is taken by value because the coroutine can outlive the caller's copy while it
// waits.
QCoro::Task<ScriptedReply> FakeFirestore::handle(ReceivedRequest request)
{
    QPointer<FakeFirestore> self(this);
    const auto reply
        = [](const Answer& a) { return ScriptedReply::json(a.status, a.body.toJson(QJsonDocument::Compact)); };
    const auto refuse = [&](int code, const char* status, const QString& message) {
        return reply(Answer{code, errorBody(code, QString::fromLatin1(status), message)});
    };

    Route target;
    try {
        // A request that does not route is refused before it is recorded, so it neither shows up
        // in received() nor uses up a fault.
        target = route(request);
    } catch (const WireError& e) {
        co_return refuse(e.code, e.status.toLatin1().constData(), e.message);
    }
    // Recorded before the token and fault checks, with status 0. Each path that answers sets the
    // status; a timeout leaves it at 0.
    received_.append(Received{target.call, request.body, steadyMs(), 0});
    // An index and not a reference, since other requests may append to the list and move its
    // elements while this one waits.
    const qsizetype index = received_.size() - 1;

    if (tokenCheck_) {
        const QByteArray authorization = request.header("Authorization");
        // No header at all is a 403, while a header with a wrong scheme or a refused token is a
        // 401. Neither takes a fault from the queue.
        if (authorization.isEmpty()) {
            received_[index].status = 403;
            co_return refuse(403, "PERMISSION_DENIED", QStringLiteral("Missing or insufficient permissions."));
        }
        if (!authorization.startsWith("Bearer ") || !tokenCheck_(QString::fromUtf8(authorization.mid(7)))) {
            received_[index].status = 401;
            co_return refuse(401, "UNAUTHENTICATED",
                QStringLiteral("Request had invalid authentication credentials. Expected OAuth 2 access "
                               "token, login cookie or other valid authentication credential."));
        }
    }

    std::optional<Fault> fault;
    if (auto& queued = faults_[target.call]; !queued.empty()) {
        fault = queued.front();
        queued.pop_front();
    }
    // These faults end the call before execute(), so the store stays as it was. AppliedReplyLost
    // is left out here because its call has to run first.
    if (fault == Fault::Status500 || fault == Fault::Status503 || fault == Fault::Status429 || fault == Fault::Timeout
        || fault == Fault::MalformedBody) {
        switch (*fault) {
        case Fault::Status500:
            received_[index].status = 500;
            co_return refuse(500, "INTERNAL", QStringLiteral("Internal error encountered."));
        case Fault::Status503:
            received_[index].status = 503;
            co_return refuse(503, "UNAVAILABLE", QStringLiteral("The service is currently unavailable."));
        case Fault::Status429:
            received_[index].status = 429;
            co_return refuse(429, "RESOURCE_EXHAUSTED", QStringLiteral("Quota exceeded."));
        case Fault::Timeout: {
            ScriptedReply silent;
            silent.silent = true;
            co_return silent;
        }
        default:
            received_[index].status = 200;
            co_return ScriptedReply::json(200, "<html><body>Bad gateway</body>");
        }
    }

    Answer answer;
    // An error thrown inside the awaited coroutines surfaces at this co_await, so refusals from
    // reads, queries and commits all get their error body here.
    try {
        answer = co_await execute(target);
    } catch (const WireError& e) {
        answer = Answer{e.code, errorBody(e.code, e.status, e.message)};
    }
    // With the object gone, received_ is gone too, so nothing of it may be touched from here on.
    if (!self)
        co_return ScriptedReply{};
    received_[index].status = answer.status;
    ScriptedReply out = reply(answer);
    // The status recorded above is that of the work done, for example 200 for an applied commit,
    // although the client loses the connection before the whole body arrives.
    out.dropAfterHeaders = fault == Fault::AppliedReplyLost;
    co_return out;
}

FakeFirestore::Route FakeFirestore::route(const ReceivedRequest& request) const
{
    const QString prefix = QStringLiteral("/v1/") + names_.documentsRoot();
    QString path = request.path();
    if (!path.startsWith(prefix))
        throw WireError{404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such database or method: ") + path};
    // What is left starts with "/" for a document or a query's parent, or with ":" for a method on
    // the root: "/orders/7" or ":commit".
    path = path.mid(prefix.size());
    // A body that does not parse becomes an empty object, so the call goes on as if it carried
    // nothing.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (request.method == "GET") {
        if (!path.startsWith(u'/'))
            throw WireError{400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A document path is needed")};
        const QString documentPath = path.mid(1);
        // The store's own Error is turned into a WireError, the only type that handle() catches
        // around route().
        try {
            DocumentPath::requireDocument(documentPath);
        } catch (const Error& e) {
            throw WireError{400, QStringLiteral("INVALID_ARGUMENT"), e.message()};
        }
        return Route{Call::Get, documentPath, {}};
    }
    if (request.method != "POST")
        throw WireError{404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such method")};
    if (path == u":batchGet")
        return Route{Call::BatchGet, {}, body};
    if (path == u":commit")
        return Route{Call::Commit, {}, body};
    if (path.endsWith(u":runQuery")) {
        // The parent keeps its leading slash, so "/shops/1:runQuery" gives the root plus
        // "/shops/1", and ":runQuery" alone gives the root.
        const QString parent = path.chopped(QStringLiteral(":runQuery").size());
        return Route{Call::RunQuery, names_.documentsRoot() + parent, body};
    }
    throw WireError{404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such method: ") + path};
}

// The route is held by value in the coroutine's frame, and its parts are passed on by value too,
// so they last through every wait.
QCoro::Task<FakeFirestore::Answer> FakeFirestore::execute(Route route)
{
    switch (route.call) {
    case Call::Get:
        co_return co_await getDocument(route.target);
    case Call::BatchGet:
        co_return co_await batchGet(route.body);
    case Call::RunQuery:
        co_return co_await runQuery(route.body, route.target);
    case Call::Commit:
        co_return co_await commit(route.body);
    }
    co_return Answer{};
}

QCoro::Task<FakeFirestore::Answer> FakeFirestore::getDocument(QString path)
{
    QPointer<FakeFirestore> self(this);
    const DocumentSnapshot snapshot = co_await data_->get(path);
    if (!self)
        co_return Answer{};
    if (!snapshot.exists)
        co_return Answer{404,
            errorBody(404, QStringLiteral("NOT_FOUND"),
                QStringLiteral("Document \"%1\" not found.").arg(names_.document(path)))};
    co_return Answer{200, QJsonDocument(documentJson(path, snapshot.data))};
}

QCoro::Task<FakeFirestore::Answer> FakeFirestore::batchGet(QJsonObject body)
{
    QPointer<FakeFirestore> self(this);
    // Taken once, so all entries of the answer carry the same read time.
    const QString readTime = timeText(tick());
    QStringList paths;
    // All names are resolved before the first read, so one foreign name refuses the whole batch.
    // Answers follow the order asked for, and a name given twice is answered twice.
    for (const QJsonValue& name : body.value(QStringLiteral("documents")).toArray()) {
        const std::optional<QString> path = names_.pathOf(name.toString());
        if (!path)
            throw WireError{400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A document of another database")};
        paths.append(*path);
    }
    QJsonArray out;
    for (const QString& path : paths) {
        const DocumentSnapshot snapshot = co_await data_->get(path);
        if (!self)
            co_return Answer{};
        if (snapshot.exists)
            out.append(QJsonObject{
                {QStringLiteral("found"), documentJson(path, snapshot.data)}, {QStringLiteral("readTime"), readTime}});
        else
            out.append(QJsonObject{
                {QStringLiteral("missing"), names_.document(path)}, {QStringLiteral("readTime"), readTime}});
    }
    co_return Answer{200, QJsonDocument(out)};
}

QCoro::Task<FakeFirestore::Answer> FakeFirestore::runQuery(QJsonObject body, QString parent)
{
    QPointer<FakeFirestore> self(this);
    const Query query = parseQuery(body, parent, names_);
    // Checked before the store is read, so a query without its index fails even when no document
    // would match.
    if (const std::optional<QString> missing = indexes_.missingIndexFor(query))
        throw WireError{400, QStringLiteral("FAILED_PRECONDITION"), *missing};
    const QString readTime = timeText(tick());
    const QuerySnapshot result = co_await data_->get(query);
    if (!self)
        co_return Answer{};
    QJsonArray out;
    for (const DocumentSnapshot& d : result.documents)
        out.append(QJsonObject{
            {QStringLiteral("document"), documentJson(d.path, d.data)}, {QStringLiteral("readTime"), readTime}});
    // A query without results still answers an array of one element that holds only the read time.
    if (out.isEmpty())
        out.append(QJsonObject{{QStringLiteral("readTime"), readTime}});
    co_return Answer{200, QJsonDocument(out)};
}

// Works in three steps: load each document named, apply the writes in order to copies in memory,
// then store the final states as one batch. A precondition that fails throws before the batch, so
// neither the store nor times_ has changed by then.
QCoro::Task<FakeFirestore::Answer> FakeFirestore::commit(QJsonObject body)
{
    QPointer<FakeFirestore> self(this);
    const QJsonArray json = body.value(QStringLiteral("writes")).toArray();
    // Exactly 500 writes pass; 501 are refused before any is parsed.
    if (json.size() > 500)
        throw WireError{
            400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("maximum 500 writes allowed per request")};
    QList<WireWrite> writes;
    for (const QJsonValue& w : json)
        writes.append(parseWrite(w.toObject(), names_));

    // The documents as they are before the commit, then as each write leaves them.
    QHash<QString, std::optional<QVariantMap>> documents;
    for (const WireWrite& w : writes) {
        if (documents.contains(w.path))
            continue;
        const DocumentSnapshot snapshot = co_await data_->get(w.path);
        if (!self)
            co_return Answer{};
        documents.insert(w.path, snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt);
    }
    // Keeps the state from before the commit; the update-time check and the create times below
    // need it after `documents` has changed.
    const QHash<QString, std::optional<QVariantMap>> before = documents;
    const qint64 commitTime = tick();
    // Cut to milliseconds, the precision of QDateTime, so a server time written into a field can
    // be slightly earlier than the commit's update time.
    const QDateTime serverTime = QDateTime::fromMSecsSinceEpoch(commitTime / 1'000'000, Qt::UTC);
    QJsonArray results;
    for (const WireWrite& w : writes) {
        // Each path was inserted by the loop above, so this finds an entry and does not add one.
        std::optional<QVariantMap>& document = documents[w.path];
        const QString name = names_.document(w.path);
        // Existence is judged by what earlier writes of this commit left, so a write that requires
        // the document may follow the one that creates it. With mustExist unset, neither check
        // applies.
        if (w.mustExist == true && !document)
            throw WireError{404, QStringLiteral("NOT_FOUND"), QStringLiteral("No document to update: ") + name};
        if (w.mustExist == false && document)
            throw WireError{409, QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Document already exists: ") + name};
        if (w.updateTime) {
            const std::optional<qint64> wanted = FirestoreValue::parseServerTime(*w.updateTime);
            // Compared with the version before the commit, so two writes to one document may both
            // name the same base version. A time that does not parse, or a document that did not
            // exist, fails as well.
            if (!before.value(w.path) || !wanted || times_.value(w.path).updated != *wanted)
                throw WireError{400, QStringLiteral("FAILED_PRECONDITION"),
                    QStringLiteral("the stored version does not match the required base version")};
        }
        const QVariantList transformed = applyWireWrite(w, document, serverTime);
        QJsonObject result;
        // A delete gets a result without an update time, but it still gets one, because results
        // match the writes by position.
        if (!w.isDelete)
            result.insert(QStringLiteral("updateTime"), timeText(commitTime));
        if (!transformed.isEmpty()) {
            QJsonArray values;
            for (const QVariant& v : transformed)
                values.append(FirestoreValue::encode(v));
            result.insert(QStringLiteral("transformResults"), values);
        }
        results.append(result);
    }

    // Holds one entry per path with its final state, so three writes to one document reach the
    // store as a single set.
    WriteBatch batch;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        if (it.value())
            batch.set(it.key(), *it.value());
        else
            batch.remove(it.key());
    }
    try {
        // The store's refusal becomes a 400, and times_ is updated only after this has succeeded.
        co_await data_->commit(batch);
    } catch (const Error& e) {
        throw WireError{400, QStringLiteral("INVALID_ARGUMENT"), e.message()};
    }
    if (!self)
        co_return Answer{};
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        // Dropping the times of a deleted document lets a later commit that creates it again give
        // it a new create time.
        if (!it.value()) {
            times_.remove(it.key());
            continue;
        }
        Times& t = times_[it.key()];
        // Set only if the document was absent before the commit; one deleted and written again
        // within the same commit keeps its old create time.
        if (!before.value(it.key()))
            t.created = commitTime;
        t.updated = commitTime;
    }
    co_return Answer{200,
        QJsonDocument(QJsonObject{
            {QStringLiteral("writeResults"), results}, {QStringLiteral("commitTime"), timeText(commitTime)}})};
}

} // namespace ravelin::fakes
