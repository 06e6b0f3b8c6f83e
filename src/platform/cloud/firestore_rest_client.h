#pragma once

#include "platform/cloud/authorised_http.h"
#include "platform/cloud/firestore_names.h"
#include "platform/document_store/query.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace ravelin::platform {

// One document as the database gave it.
struct ServerDocument {
    QString path;
    std::optional<QVariantMap> data; // none: there is no such document
    QString updateTime; // as sent, for preconditions; empty when there is no document
};

// Documents read together, and the database time at which they were so.
struct ServerRead {
    std::vector<ServerDocument> documents;
    qint64 readTime = 0; // nanoseconds since 1970
};

struct CommitResult {
    // Per write: the update time (as sent) and the values its transforms gave.
    QStringList updateTimes;
    QList<QVariantList> transformResults;
    qint64 commitTime = 0;
};

// The calls of the database's REST interface (v1) that the store uses. Every failure
// is a CloudServiceError with a readable message (an expired sign-in that cannot be
// renewed: the AuthError of the sign-in service).
class FirestoreRestClient {
public:
    FirestoreRestClient(FirestoreNames names, QUrl baseUrl, int timeoutMs, AuthorisedHttp http);

    const FirestoreNames& names() const;

    // GET of one document.
    QCoro::Task<ServerDocument> getDocument(QString path) const;
    // batchGet: the documents in the order asked, with the read time.
    QCoro::Task<ServerRead> batchGet(QStringList paths) const;
    // runQuery of a checked query, optionally with another limit.
    QCoro::Task<ServerRead> runQuery(Query query, std::optional<int> limit) const;
    // commit of the writes, applied together or not at all.
    QCoro::Task<CommitResult> commit(QJsonArray writes) const;

    struct State;

private:
    std::shared_ptr<const State> state_;
};

} // namespace ravelin::platform
