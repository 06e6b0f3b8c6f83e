#pragma once

#include "fakes/async_http_server.h"
#include "fakes/firestore_indexes.h"
#include "platform/cloud/firestore_names.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <deque>
#include <map>
#include <functional>
#include <memory>

namespace ravelin::platform {
class LocalDocumentStore;
}

namespace ravelin::fakes {

struct WireWrite;

// A stand-in for the cloud database's REST interface (v1) over loopback, keeping its
// documents in a LocalDocumentStore file: GET of a document, batchGet, runQuery and
// commit, with the documented JSON shapes, error bodies ({"error": {code, message,
// status}}), update and read times, preconditions, field transforms, and the refusal
// of a query that needs a composite index it was not given. It can check each call's
// bearer token, inject faults, and records every call it answered.
class FakeFirestore : public QObject {
    Q_OBJECT
public:
    enum class Call { Get, BatchGet, RunQuery, Commit };
    enum class Fault {
        Status500,
        Status503,
        Status429, // RESOURCE_EXHAUSTED: the database's quota or rate limit
        Timeout, // never answers
        MalformedBody, // 200 with a body that is not JSON; a commit is not applied
        AppliedReplyLost, // a commit is applied, then the connection drops mid-answer
    };
    struct Received {
        Call call;
        QByteArray body;
        qint64 atMs; // when it arrived, on the steady clock
        int status; // what was answered; 0 when nothing was
    };

    FakeFirestore(QString dataFile, QString projectId, QString databaseId, QObject* parent = nullptr);
    ~FakeFirestore() override;

    QUrl baseUrl() const { return server_->baseUrl(); }
    const QString& projectId() const { return projectId_; }
    const QString& databaseId() const { return names_.databaseId(); }
    platform::LocalDocumentStore& data() { return *data_; }

    FirestoreIndexes& indexes() { return indexes_; }
    // Called with each call's bearer token; false answers 401. Without a check any
    // token, and none, is accepted.
    void setTokenCheck(std::function<bool(const QString& token)> check) { tokenCheck_ = std::move(check); }
    // The next `times` calls of that kind meet the fault.
    void failNext(Call call, Fault fault, int times = 1);

    const QList<Received>& received() const { return received_; }
    QList<Received> received(Call call) const;
    // The update time of a document, as sent, or empty when there is none.
    QString updateTimeOf(const QString& path) const;

private:
    struct Times {
        qint64 created = 0;
        qint64 updated = 0;
    };
    struct Answer {
        int status = 200;
        QJsonDocument body;
    };
    // What a request asks for: the call, the document path (a get) or resource name
    // (a query's parent), and the JSON body.
    struct Route {
        Call call = Call::Get;
        QString target;
        QJsonObject body;
    };

    QCoro::Task<ScriptedReply> handle(ReceivedRequest request);
    Route route(const ReceivedRequest& request) const;
    QCoro::Task<Answer> execute(Route route);
    QCoro::Task<Answer> getDocument(QString path);
    QCoro::Task<Answer> batchGet(QJsonObject body);
    QCoro::Task<Answer> runQuery(QJsonObject body, QString parent);
    QCoro::Task<Answer> commit(QJsonObject body);
    QJsonObject documentJson(const QString& path, const QVariantMap& data) const;
    qint64 tick();
    QString timeText(qint64 nanos) const;

    QString projectId_;
    platform::FirestoreNames names_;
    std::unique_ptr<platform::LocalDocumentStore> data_;
    AsyncHttpServer* server_;
    FirestoreIndexes indexes_;
    std::function<bool(const QString&)> tokenCheck_;
    std::map<Call, std::deque<Fault>> faults_;
    QHash<QString, Times> times_;
    QList<Received> received_;
    qint64 lastTick_ = 0;
};

} // namespace ravelin::fakes
