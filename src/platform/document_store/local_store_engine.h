#pragma once

#include "platform/document_store/document_codec.h"
#include "platform/document_store/query_matcher.h"
#include "platform/document_store/write_batch.h"
#include "platform/sqlite_database.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin::platform {

// One document as the file holds it; no data means there is no document.
struct StoredDocument {
    QString path;
    std::optional<QVariantMap> data;
    // The number of the commit that last changed it (0: before numbers were kept);
    // given by reads, not by the changes reported to listeners.
    qint64 updatedBy = 0;
};

// The documents and collections that an instance's listeners cover, so that only
// their changes by other instances are read back.
struct WatchSet {
    QSet<QString> collections;
    QSet<QString> documents;
    bool covers(const QString& documentPath) const;
};

// What other instances changed since this one last looked. `gap` says the change log
// no longer reaches back that far, so every listener must read its data afresh.
struct ForeignChanges {
    std::vector<StoredDocument> documents;
    bool gap = false;
};

// Where a read of a query stood in the file's history: the newest commit it saw, and how
// many documents of the query's collection the query did not match then (-1: not
// known, as not every document was looked at).
struct ReadPoint {
    qint64 seq = 0;
    qint64 outside = -1;
    QString text() const;
    // None for a text that is not one of these.
    static std::optional<ReadPoint> fromText(const QString& text);
};

// What became of a query's documents since an earlier read of it.
struct StoredChanges {
    // The documents changed since, or asked for, that the query matches now, in its order.
    std::vector<StoredDocument> documents;
    // The ids of those it does not match now, or that are not stored (asked for).
    QStringList leftOut;
    // How many documents the query matches now; none when `leftOut` names every document
    // removed since.
    std::optional<qsizetype> size;
    ReadPoint point;
};

struct CommitOutcome {
    // Changes by other instances, as they stood just before this commit.
    ForeignChanges foreign;
    // The documents the batch changed, as committed.
    std::vector<StoredDocument> committed;
    // The same documents with server timestamps still null; empty when the batch has
    // none, as they are then the committed documents.
    std::vector<StoredDocument> pending;
};

// The SQLite side of the local document store: one connection to the file, used by
// one thread at a time. The table `documents` holds each document's data in its
// stored form under its collection path and id, with the number of the commit that
// last changed it (its update time); the table `commits` logs the paths each commit
// changed and the instance that made it, which is how other instances on the file
// learn what changed when the file's data version moves.
class LocalStoreEngine {
public:
    LocalStoreEngine(QString filePath, std::chrono::milliseconds changeLogRetention);
    LocalStoreEngine(const LocalStoreEngine&) = delete;
    LocalStoreEngine& operator=(const LocalStoreEngine&) = delete;
    ~LocalStoreEngine();

    const QString& filePath() const { return filePath_; }

    // Opens the file (created readable by its owner only when new) unless it is open.
    // Every call below opens it first. Failures are ravelin::Error.
    void open();

    StoredDocument read(const QString& documentPath);
    // The matching documents in the query's order, at most `limit` of them, with where
    // the read stood in `point` when given.
    std::vector<StoredDocument> query(const QueryMatcher& matcher, std::optional<int> limit, ReadPoint* point = nullptr);
    // The documents of the query's collection changed by commits after the read at
    // `since`, or named in `ids`. While the change log reaches back that far, it names
    // them, removed ones included; after that, when the query matched every document of
    // the collection then (so each unchanged one still does), they are found by the
    // number of their last change, and the documents counted. None otherwise, or when the
    // file's history does not reach that read.
    std::optional<StoredChanges> changedSince(const QueryMatcher& matcher, ReadPoint since, const QStringList& ids);
    // Checks and applies the batch in one transaction.
    CommitOutcome commit(const WriteBatch& batch, const WatchSet& watched);
    ForeignChanges poll(const WatchSet& watched);

private:
    struct Statements;

    void openOnce();
    // The document's data; with `keys`, sharing its keys' texts with other documents read.
    std::optional<QVariantMap> readStored(const QString& collection, const QString& id, qint64* updatedBy = nullptr,
        DocumentCodec::KeyTexts* keys = nullptr);
    // The ids of the collection's documents that commits after `sinceSeq` changed, none
    // when the change log no longer reaches back that far.
    std::optional<QStringList> loggedSince(const QString& collection, qint64 sinceSeq);
    // Puts the document in `into` when the query matches it, else its id in `leftOut`.
    static void sortOut(const QueryMatcher& matcher, StoredDocument document, StoredChanges& into);
    void absorbForeign(const WatchSet& watched, ForeignChanges& out);
    qint64 dataVersion();
    qint64 newestSeq();
    void trimChangeLog(qint64 newestSeq, qint64 nowMs);
    // Throws WritePreconditionError unless the document exists with the write's update
    // time; `storedUpdate` caches its stored number (-1: absent) for the batch.
    void requireUpdateTime(const Write& write, std::optional<qint64>& storedUpdate);
    void writeDocument(const QString& path, const std::optional<QVariantMap>& data, qint64 commitSeq);

    QString filePath_;
    std::chrono::milliseconds retention_;
    QString origin_;
    std::optional<SqliteDatabase> db_;
    std::unique_ptr<Statements> statements_;
    qint64 dataVersion_ = 0;
    qint64 lastSeq_ = 0;
};

} // namespace ravelin::platform
