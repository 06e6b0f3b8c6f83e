#pragma once

#include "platform/document_store/document_store.h"

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <map>
#include <memory>

class QTimer;

namespace ravelin::platform {

class LocalStoreEngine;
struct CommitOutcome;
struct ForeignChanges;
struct WatchSet;

struct LocalDocumentStoreOptions {
    // How often listeners look for commits by other instances on the file.
    std::chrono::milliseconds pollInterval{250};
    // How long the file keeps the list of what each commit changed. An instance
    // that has not looked for longer reads every listener's data afresh.
    std::chrono::milliseconds changeLogRetention{std::chrono::minutes(10)};
};

// The embedded document store: one SQLite file (write-ahead log, full sync) that
// several instances, in this process or others, may share. Each instance is one
// device: its writes are pending for itself only, so its own listeners get the new
// snapshot with hasPendingWrites as soon as the commit is done (before the commit's
// task completes; a server timestamp reads as null there and comes in a second
// snapshot without pending writes), while listeners of other instances get it
// without hasPendingWrites, within about the poll interval. fromCache is always
// false: the file is the data.
//
// The file is opened on first use, or by ready(). All SQLite work runs on a worker
// thread of the instance, in the order the calls were made; queries are evaluated
// there in process. Create and use the store on the UI thread only.
//
// Callbacks run on the UI thread from its event loop, never inside a call into the
// store: a listener's first snapshot, and an error for a listener that cannot run
// (a bad path or query, an unreadable file), are delivered after listen() has
// returned. An error ends its listener.
class LocalDocumentStore final : public QObject, public DocumentStore {
    Q_OBJECT

public:
    // "document_store.sqlite" in the application support folder; empty when that
    // folder cannot be found.
    static QString defaultFilePath();

    explicit LocalDocumentStore(QString filePath, LocalDocumentStoreOptions options = {});
    // Waits for the running work to finish; listeners stop, and tasks still awaited
    // complete without delivering to them.
    ~LocalDocumentStore() override;

    const QString& filePath() const { return filePath_; }
    // Opens the file if it is not open yet; throws ravelin::Error when it cannot be.
    QCoro::Task<> ready();

    QString databaseId() const override;
    bool isThisComputersOwn() const override { return true; }
    QCoro::Task<DocumentSnapshot> get(QString documentPath) override;
    QCoro::Task<QuerySnapshot> get(Query query) override;
    // From the number of the commit that last changed each document: said for any query
    // without a limit, reading in full only the documents changed or asked for.
    QCoro::Task<std::optional<QueryChanges>> changesSince(Query query, QString readTime, QStringList ids) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration listen(QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError) override;
    ListenerRegistration listen(Query query, QueryCallback onSnapshot, ErrorCallback onError) override;

private:
    struct Listener;

    ListenerRegistration addListener(std::unique_ptr<Listener> listener);
    bool seedFromWider(Listener& listener);
    void removeListener(quint64 id);
    void failListener(quint64 id, const QString& message);
    void updateWatchSet();
    QCoro::Task<> readListener(quint64 id);
    QCoro::Task<> poll();
    void applyForeign(const ForeignChanges& changes);
    void applyOwn(const CommitOutcome& outcome);
    void applyDocument(const QString& path, const std::optional<QVariantMap>& data, bool pending);
    void deliver();

    QString filePath_;
    LocalDocumentStoreOptions options_;
    std::shared_ptr<LocalStoreEngine> engine_;
    std::map<quint64, std::unique_ptr<Listener>> listeners_;
    quint64 nextListenerId_ = 1;
    std::shared_ptr<const WatchSet> watched_;
    QTimer* pollTimer_ = nullptr;
    bool pollRunning_ = false;
    QString lastPollFailure_;
    // Last, so that it is destroyed first: it waits for its jobs.
    QThreadPool pool_;
};

} // namespace ravelin::platform
