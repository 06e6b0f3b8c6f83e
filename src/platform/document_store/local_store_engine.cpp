/*
 * Keeps documents, a numbered log of commits and a trim mark in one SQLite file, and answers
 * reads, queries and change requests from it. Each commit takes the next number, stamps it on the
 * documents it writes and logs their paths; another instance compares its last seen number with
 * that log to learn what changed. Reads that must agree with each other share one transaction, and
 * matching and sorting happen in memory on decoded documents. The public operations open the file
 * on first use. The connection, prepared statements and last seen positions are unlocked members,
 * so calls on one engine must not overlap.
 */
#include "platform/document_store/local_store_engine.h"

#include "platform/document_store/document_codec.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/document_size.h"
#include "platform/document_store/value_order.h"
#include "platform/document_store/write_applier.h"
#include "platform/error.h"
#include "platform/private_files.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QThread>
#include <QUuid>

#include <algorithm>

using namespace std::chrono_literals;

namespace ravelin::platform {

namespace {

// Kept in the file's user_version. 0 is a file with no tables yet, 1 has documents without the
// `updated` column, 2 is the present layout; openOnce() brings the first two up to it and refuses
// a higher number.
constexpr int kSchemaVersion = 2;
// Long enough for another installation's largest commit to finish.
constexpr auto kBusyTimeout = 10s;

// RAII use of a prepared statement: it is reset, with its bindings, when done.
class Use {
public:
    explicit Use(SqliteStatement& s) : s_(s) {}
    // Not copyable, since two of these on one statement would let the first to go reset it while
    // the other is still stepping through its rows.
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() { s_.reset(); }
    SqliteStatement* operator->() { return &s_; }

private:
    SqliteStatement& s_;
};

// Refuses a document over the size limit, computing its exact size only when a cheap upper bound
// does not settle the matter. A path of 20 characters counts for at most 16 + 60 + 1 = 77 bytes,
// as a UTF-16 unit takes at most three in UTF-8; with 1000 encoded bytes the bound is 77 + 32 +
// 8000 = 8109.
void checkSize(const QString& path, const QVariantMap& data, qsizetype encodedBytes)
{
    const qint64 nameBytes = 16 + path.size() * 3 + 1;
    // No stored item counts for more than eight times its encoded size.
    if (nameBytes + 32 + 8 * qint64(encodedBytes) <= kMaxDocumentBytes)
        return;
    const qint64 size = storedDocumentBytes(path, data);
    if (size > kMaxDocumentBytes)
        throw Error(QStringLiteral("The document %1 would take %2 bytes; a document can take at most %3")
                        .arg(path)
                        .arg(size)
                        .arg(kMaxDocumentBytes));
}

// The paths a commit changed, kept as the ids of each collection.
QByteArray encodeChangedPaths(const QStringList& paths)
{
    // "a/1", "b/7" and "a/2" become "a" with 1 and 2, then "b" with 7, so a collection's name is
    // stored once per commit. The views point into `paths`, so the encoding has to be finished
    // before the function returns.
    DocumentCodec::TextLists ids;
    QHash<QStringView, size_t> byCollection;
    for (const QString& path : paths) {
        // The last slash is the one that counts, since collections nest: "a/1/b/2" is document "2"
        // of collection "a/1/b".
        const qsizetype slash = path.lastIndexOf(u'/');
        const QStringView collection = QStringView(path).left(slash);
        auto it = byCollection.constFind(collection);
        if (it == byCollection.cend()) {
            // The hash holds a position in `ids` rather than a pointer, because adding a
            // collection may move the earlier ones in memory.
            it = byCollection.insert(collection, ids.size());
            ids.emplace_back(collection, std::vector<QStringView>());
        }
        ids[*it].second.push_back(QStringView(path).mid(slash + 1));
    }
    return DocumentCodec::encode(ids);
}

// A commit's changed paths as logged: the ids by collection.
QVariantMap loggedIds(const QByteArray& bytes)
{
    try {
        return DocumentCodec::decode(bytes);
    } catch (const Error& e) {
        throw Error(QStringLiteral("The change log of the local document store is unreadable: %1").arg(e.message()));
    }
}

// The inverse of encodeChangedPaths() but for the order: a QVariantMap iterates by key, so paths
// come out by collection name and not in the order they were written.
QStringList changedPaths(const QByteArray& bytes)
{
    const QVariantMap byCollection = loggedIds(bytes);
    QStringList paths;
    for (auto it = byCollection.cbegin(); it != byCollection.cend(); ++it) {
        for (const QVariant& id : it.value().toList())
            paths.append(DocumentPath::join(it.key(), id.toString()));
    }
    return paths;
}

Error storeFailure(const QString& action, const QString& filePath, const SqliteError& e)
{
    return Error(QStringLiteral("%1 the local document store %2 failed: %3")
                     .arg(action, QDir::toNativeSeparators(filePath), e.message()));
}

// The document's order keys, each text copied into a block of its own: made one after
// another, the keys of all documents lie close together, where the texts within the
// documents lie scattered over all their data.
QVariantList compactOrderKeys(const QueryMatcher& matcher, const QVariantMap& data)
{
    // Assigning a new QString built from the characters forces a deep copy; a plain assignment
    // would share the document's own text block.
    QVariantList keys = matcher.orderKeys(data);
    for (QVariant& key : keys) {
        if (key.typeId() == QMetaType::QString) {
            const QString& text = *static_cast<const QString*>(key.constData());
            key = QString(text.constData(), text.size());
        }
    }
    return keys;
}

// The documents in the query's order, the first `limit` of them. Each document's id and
// order keys are taken out once, as a sort compares every document many times.
std::vector<StoredDocument> inQueryOrder(
    const QueryMatcher& matcher, std::vector<StoredDocument> found, std::optional<int> limit)
{
    // What the sort moves about in place of whole documents. `at` is the document's position in
    // `found`, through which it is fetched once the order is settled. Every document in `found`
    // must have data, as it is dereferenced for the keys.
    struct Keyed {
        QString id;
        QVariantList keys;
        size_t at;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        keyed.push_back({DocumentPath::idOf(found[i].path), compactOrderKeys(matcher, *found[i].data), i});
    const auto before
        = [&](const Keyed& a, const Keyed& b) { return matcher.compareKeys(a.id, a.keys, b.id, b.keys) < 0; };
    // A limit above the number found is cut down to it, so the iterators below stay in range. With
    // 5000 found and a limit of 10, only the first ten are put in order and the other 4990 are
    // dropped.
    const size_t kept = limit ? std::min(found.size(), size_t(*limit)) : found.size();
    if (kept < keyed.size())
        std::partial_sort(keyed.begin(), keyed.begin() + std::ptrdiff_t(kept), keyed.end(), before);
    else
        std::sort(keyed.begin(), keyed.end(), before);
    std::vector<StoredDocument> ordered;
    ordered.reserve(kept);
    // Each `at` occurs once, so no document is moved from twice.
    for (size_t i = 0; i < kept; ++i)
        ordered.push_back(std::move(found[keyed[i].at]));
    return ordered;
}

} // namespace

// Commit 42 with 3 documents of the collection not matching reads "42:3"; "42:-1" means that the
// number outside the query was not established.
QString ReadPoint::text() const { return QStringLiteral("%1:%2").arg(seq).arg(outside); }

// Accepts just what text() can produce: "42:0" and "42:-1" parse, while "42", "-1:0", "42:-2" and
// "1:2:3" give nothing. The caller then has to read in full.
std::optional<ReadPoint> ReadPoint::fromText(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    bool seqOk = false;
    bool outsideOk = false;
    const ReadPoint point{text.left(colon).toLongLong(&seqOk), text.mid(colon + 1).toLongLong(&outsideOk)};
    if (!seqOk || !outsideOk || point.seq < 0 || point.outside < -1)
        return std::nullopt;
    return point;
}

// A watched collection covers its direct documents only; one in a collection nested below is
// covered when that collection or the document itself is watched.
bool WatchSet::covers(const QString& documentPath) const
{
    return documents.contains(documentPath) || collections.contains(DocumentPath::parentOf(documentPath));
}

// The statements of one connection, prepared once and reused. Preparing needs the tables and the
// `updated` column to exist, so this is built after the schema step. As each statement is shared,
// a Use of it must end before the same one is used again.
struct LocalStoreEngine::Statements {
    explicit Statements(SqliteDatabase& db)
        : select(db.prepare(QStringLiteral("SELECT data, updated FROM documents WHERE collection = ?1 AND id = ?2"))),
          selectCollection(db.prepare(
              QStringLiteral("SELECT id, data, updated FROM documents WHERE collection = ?1 ORDER BY id"))),
          selectChanged(db.prepare(
              QStringLiteral("SELECT id, data, updated FROM documents WHERE collection = ?1 AND updated > ?2"))),
          countCollection(db.prepare(QStringLiteral("SELECT COUNT(*) FROM documents WHERE collection = ?1"))),
          upsert(db.prepare(QStringLiteral(
              "INSERT INTO documents (collection, id, data, updated) VALUES (?1, ?2, ?3, ?4) "
              "ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data, updated = excluded.updated"))),
          remove(db.prepare(QStringLiteral("DELETE FROM documents WHERE collection = ?1 AND id = ?2"))),
          logCommit(
              db.prepare(QStringLiteral("INSERT INTO commits (seq, origin, at, paths) VALUES (?1, ?2, ?3, ?4)"))),
          commitsSince(db.prepare(QStringLiteral("SELECT seq, origin, paths FROM commits WHERE seq > ?1 ORDER BY seq"))),
          oldestCommit(db.prepare(QStringLiteral("SELECT at FROM commits ORDER BY seq LIMIT 1"))),
          lastTrimmable(db.prepare(QStringLiteral("SELECT MAX(seq) FROM commits WHERE at <= ?1 AND seq < ?2"))),
          trim(db.prepare(QStringLiteral("DELETE FROM commits WHERE seq <= ?1"))),
          setTrimmed(db.prepare(QStringLiteral(
              "INSERT INTO meta (key, value) VALUES ('trimmed_through', ?1) "
              "ON CONFLICT (key) DO UPDATE SET value = excluded.value"))),
          trimmed(db.prepare(QStringLiteral("SELECT value FROM meta WHERE key = 'trimmed_through'"))),
          newestSeq(db.prepare(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM commits"))),
          dataVersion(db.prepare(QStringLiteral("PRAGMA data_version")))
    {
    }

    SqliteStatement select;
    SqliteStatement selectCollection;
    // Finds changes by the number stamped on each document, without the log. Removed documents
    // leave no row and so cannot be found this way.
    SqliteStatement selectChanged;
    SqliteStatement countCollection;
    SqliteStatement upsert;
    SqliteStatement remove;
    SqliteStatement logCommit;
    SqliteStatement commitsSince;
    SqliteStatement oldestCommit;
    SqliteStatement lastTrimmable;
    SqliteStatement trim;
    SqliteStatement setTrimmed;
    // The highest commit number dropped from the log, or no row while nothing has been trimmed. A
    // reader who has seen at least that number can still follow the log without a gap.
    SqliteStatement trimmed;
    SqliteStatement newestSeq;
    // SQLite changes this value when another connection commits to the file, but not for commits
    // made on this connection, which makes it a cheap test for foreign work.
    SqliteStatement dataVersion;
};

// Touches no file yet. The random origin marks this instance's entries in the log, so that
// absorbForeign() can pass over them.
LocalStoreEngine::LocalStoreEngine(QString filePath, std::chrono::milliseconds changeLogRetention)
    : filePath_(std::move(filePath)), retention_(changeLogRetention),
      origin_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// The statements are finalised before the connection closes.
LocalStoreEngine::~LocalStoreEngine() { statements_.reset(); }

// Called at the start of every operation and done at once when the file is open. A failed attempt
// leaves nothing behind, so the next call starts afresh.
void LocalStoreEngine::open()
{
    if (db_)
        return;
    if (filePath_.isEmpty())
        throw Error(QStringLiteral("The local document store has no file: the application support folder could not be found"));
    makePrivateDatabase(filePath_);
    // Switching a new file to write-ahead logging can fail busy at once, without
    // waiting, while another connection sets the same file up; that is tried again.
    QDeadlineTimer deadline(kBusyTimeout);
    for (;;) {
        try {
            openOnce();
            return;
        } catch (const SqliteError& e) {
            // Only a busy file is tried again, every 20 ms until the deadline. The refusal of a
            // newer schema is an Error of its own and goes straight to the caller.
            if (!e.isBusy() || deadline.hasExpired())
                throw storeFailure(QStringLiteral("Opening"), filePath_, e);
        }
        QThread::msleep(20);
    }
}

void LocalStoreEngine::openOnce()
{
    try {
        SqliteDatabase db(filePath_, SqliteDatabase::Access::ReadWrite);
        // Set before the first statement that may meet another connection's lock, so that those
        // after it wait rather than fail at once.
        db.setBusyTimeout(kBusyTimeout);
        db.enableWriteAheadLog();
        db.setSynchronous(SqliteDatabase::Synchronous::Full);
        db.exec(QStringLiteral("PRAGMA journal_size_limit = 16777216"));
        {
            // The version is read and raised in the same transaction as the tables are changed, so
            // no other instance sees a half-made schema or a version that does not fit it.
            SqliteTransaction schema(db);
            SqliteStatement version = db.prepare(QStringLiteral("PRAGMA user_version"));
            const qint64 found = version.step() ? version.columnInt64(0) : 0;
            version.reset();
            if (found > kSchemaVersion)
                throw Error(QStringLiteral("The local document store %1 was written by a newer version of Ravelin")
                                .arg(QDir::toNativeSeparators(filePath_)));
            if (found == 0) {
                // A commit's seq is one above the highest in the log; trimming always
                // keeps the newest entry, so seqs only ever grow.
                db.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id TEXT NOT NULL, "
                    "data BLOB NOT NULL, updated INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (collection, id)) "
                    "WITHOUT ROWID;"
                    "CREATE TABLE IF NOT EXISTS commits (seq INTEGER PRIMARY KEY, "
                    "origin TEXT NOT NULL, at INTEGER NOT NULL, paths BLOB NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"));
            } else if (found == 1) {
                // Documents written before update times were kept read as written by
                // commit 0, which no later commit is.
                db.exec(QStringLiteral("ALTER TABLE documents ADD COLUMN updated INTEGER NOT NULL DEFAULT 0"));
            }
            if (found < kSchemaVersion)
                db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            schema.commit();
        }
        // Built while the connection is still local: db_ being set is what open() takes as proof
        // that all is ready, so it must not be set before preparing has succeeded.
        auto statements = std::make_unique<Statements>(db);
        db_.emplace(std::move(db));
        statements_ = std::move(statements);
        // The version is taken before the number on purpose. A commit landing between the two
        // leaves an old version here, and the next look merely finds no new entries; the other way
        // round, that commit would be taken as seen and never reported.
        dataVersion_ = dataVersion();
        lastSeq_ = newestSeq();
    } catch (...) {
        // Statements go before their connection here too, and both are cleared so that a retry
        // from open() begins with neither.
        statements_.reset();
        db_.reset();
        throw;
    }
}

qint64 LocalStoreEngine::dataVersion()
{
    Use s(statements_->dataVersion);
    return s->step() ? s->columnInt64(0) : 0;
}

// An empty log gives 0, so the first commit on a new file is number 1.
qint64 LocalStoreEngine::newestSeq()
{
    Use s(statements_->newestSeq);
    return s->step() ? s->columnInt64(0) : 0;
}

std::optional<QVariantMap> LocalStoreEngine::readStored(
    const QString& collection, const QString& id, qint64* updatedBy, DocumentCodec::KeyTexts* keys)
{
    // Returns nothing when the document does not exist, and then leaves `updatedBy` untouched:
    // requireUpdateTime() relies on that to tell a missing document by the -1 it put there. Bytes
    // that do not decode are an error naming the document, never a missing document.
    Use s(statements_->select);
    s->bindText(1, collection).bindText(2, id);
    if (!s->step())
        return std::nullopt;
    if (updatedBy)
        *updatedBy = s->columnInt64(1);
    try {
        return keys ? DocumentCodec::decode(s->columnBlob(0), *keys) : DocumentCodec::decode(s->columnBlob(0));
    } catch (const Error& e) {
        throw Error(QStringLiteral("The document %1/%2 in the local document store is unreadable: %3")
                        .arg(collection, id, e.message()));
    }
}

// A missing document is a normal result, with its path and no data. The path is checked before the
// file is opened.
StoredDocument LocalStoreEngine::read(const QString& documentPath)
{
    DocumentPath::requireDocument(documentPath);
    open();
    try {
        StoredDocument found{documentPath, std::nullopt};
        found.data = readStored(DocumentPath::parentOf(documentPath), DocumentPath::idOf(documentPath), &found.updatedBy);
        return found;
    } catch (const SqliteError& e) {
        throw storeFailure(QStringLiteral("Reading"), filePath_, e);
    }
}

std::vector<StoredDocument> LocalStoreEngine::query(
    const QueryMatcher& matcher, std::optional<int> limit, ReadPoint* point)
{
    // Collects every match first, by id when the query allows it and otherwise by walking the
    // collection, and leaves order and limit to inQueryOrder(). An invalid query is refused before
    // the file is touched.
    matcher.query().validate();
    open();
    const QString& collection = matcher.query().collection();
    std::vector<StoredDocument> found;
    try {
        // One moment of the file for the documents and the commit they are as of.
        SqliteTransaction snapshot(*db_, SqliteTransaction::Mode::Deferred);
        // The number is read inside the transaction, so it fits the documents exactly. The count
        // outside starts as unknown and stays so for a lookup by ids, which never sees the rest of
        // the collection.
        if (point)
            *point = ReadPoint{newestSeq(), -1};
        if (const std::optional<QStringList> ids = matcher.onlyIds()) {
            for (const QString& id : *ids) {
                qint64 updatedBy = 0;
                std::optional<QVariantMap> data = readStored(collection, id, &updatedBy);
                // The ids only narrow down what to read; the query's other conditions still have
                // to be met.
                if (data && matcher.matches(id, *data))
                    found.push_back({DocumentPath::join(collection, id), std::move(data), updatedBy});
            }
        } else {
            // A filtered query first reads only the fields it matches on, so that the
            // documents it leaves out (most, for a follow of recent changes) are not
            // built whole.
            const QStringList matched = matcher.query().filters().isEmpty() ? QStringList() : matcher.fieldsMatched();
            DocumentCodec::KeyTexts keys;
            qint64 looked = 0;
            Use s(statements_->selectCollection);
            s->bindText(1, collection);
            while (s->step()) {
                // Counted before anything is filtered out, for the subtraction after the loop.
                ++looked;
                const QString id = s->columnText(0);
                QVariantMap data;
                try {
                    const QByteArray stored = s->columnBlob(1);
                    if (!matched.isEmpty() && !matcher.matches(id, DocumentCodec::decodeFields(stored, matched)))
                        continue;
                    data = DocumentCodec::decode(stored, keys);
                } catch (const Error& e) {
                    throw Error(QStringLiteral("The document %1/%2 in the local document store is unreadable: %3")
                                    .arg(collection, id, e.message()));
                }
                // This test on the whole document decides in every case; the one on selected
                // fields above only saves building documents that cannot pass.
                if (matcher.matches(id, data))
                    found.push_back({DocumentPath::join(collection, id), std::move(data), s->columnInt64(2)});
            }
            // With 5000 documents walked and 40 matching, 4960 are outside. The limit has not been
            // applied yet, so documents it cuts off do not count as outside.
            if (point)
                point->outside = looked - qint64(found.size());
        }
        snapshot.commit();
    } catch (const SqliteError& e) {
        throw storeFailure(QStringLiteral("Reading"), filePath_, e);
    }
    return inQueryOrder(matcher, std::move(found), limit);
}

std::optional<QStringList> LocalStoreEngine::loggedSince(const QString& collection, qint64 sinceSeq)
{
    {
        // The log must hold every commit after `sinceSeq`. Trimmed through 30, a reader at 30
        // needs 31 onwards and is served; one at 29 would miss commit 30, so there is no answer
        // rather than an incomplete one.
        Use s(statements_->trimmed);
        if (s->step() && s->columnInt64(0) > sinceSeq)
            return std::nullopt;
    }
    QStringList ids;
    QSet<QString> seen;
    Use s(statements_->commitsSince);
    s->bindInt64(1, sinceSeq);
    while (s->step()) {
        const QVariantMap byCollection = loggedIds(s->columnBlob(2));
        const auto logged = byCollection.constFind(collection);
        if (logged == byCollection.cend())
            continue;
        for (const QVariant& id : logged->toList()) {
            QString text = id.toString();
            // A document changed by several commits is listed once, where it first appears.
            if (!seen.contains(text)) {
                seen.insert(text);
                ids.append(std::move(text));
            }
        }
    }
    return ids;
}

void LocalStoreEngine::sortOut(const QueryMatcher& matcher, StoredDocument document, StoredChanges& into)
{
    const QString id = DocumentPath::idOf(document.path);
    // A removed document and one that no longer matches are the same to the query's reader: both
    // are reported by id as left out.
    if (document.data && matcher.matches(id, *document.data))
        into.documents.push_back(std::move(document));
    else
        into.leftOut.append(id);
}

std::optional<StoredChanges> LocalStoreEngine::changedSince(
    const QueryMatcher& matcher, ReadPoint since, const QStringList& ids)
{
    // Answers from the log while it reaches back far enough. Once it is trimmed, the stamped
    // numbers serve instead, but only if the earlier read had no document outside the query;
    // failing both, nothing is returned and a full read is needed.
    matcher.query().validate();
    open();
    const QString& collection = matcher.query().collection();
    StoredChanges changes;
    try {
        SqliteTransaction snapshot(*db_, SqliteTransaction::Mode::Deferred);
        changes.point.seq = newestSeq();
        // Numbers only grow on one file: fewer means another file's history.
        if (changes.point.seq < since.seq)
            return std::nullopt;
        if (const std::optional<QStringList> logged = loggedSince(collection, since.seq)) {
            // The log names every document changed or removed since: those and the ones
            // asked for are read, each by its id.
            QSet<QString> read;
            DocumentCodec::KeyTexts keys;
            for (const QStringList* list : {&*logged, &ids}) {
                for (const QString& id : *list) {
                    if (read.contains(id))
                        continue;
                    read.insert(id);
                    StoredDocument document{DocumentPath::join(collection, id)};
                    document.data = readStored(collection, id, &document.updatedBy, &keys);
                    // With none outside at the earlier point, any document outside now must have
                    // changed since and is therefore in the log, so counting here finds them all.
                    // Removed ones are in no count. If some were outside before, the total cannot
                    // be known from the changes, hence the -1 below.
                    if (document.data && since.outside == 0 && !matcher.matches(id, *document.data))
                        ++changes.point.outside;
                    sortOut(matcher, std::move(document), changes);
                }
            }
            if (since.outside != 0)
                changes.point.outside = -1;
        } else if (since.outside == 0) {
            // Every document matched then, so every one unchanged since still does: the
            // others are found by the number of their last change, and all are counted.
            qint64 stored = 0;
            {
                Use count(statements_->countCollection);
                count->bindText(1, collection);
                if (count->step())
                    stored = count->columnInt64(0);
            }
            // What is still in this set after the walk was asked for but not met among the changed
            // documents.
            QSet<QString> asked(ids.cbegin(), ids.cend());
            DocumentCodec::KeyTexts keys;
            qint64 changed = 0;
            Use s(statements_->selectChanged);
            s->bindText(1, collection).bindInt64(2, since.seq);
            while (s->step()) {
                ++changed;
                const QString id = s->columnText(0);
                asked.remove(id);
                StoredDocument document{DocumentPath::join(collection, id), std::nullopt, s->columnInt64(2)};
                try {
                    document.data = DocumentCodec::decode(s->columnBlob(1), keys);
                } catch (const Error& e) {
                    throw Error(QStringLiteral("The document %1/%2 in the local document store is unreadable: %3")
                                    .arg(collection, id, e.message()));
                }
                sortOut(matcher, std::move(document), changes);
            }
            // With 100 stored and 8 changed, of which 6 match, the size is 92 + 6 = 98 and 2 are
            // outside. Both figures must be taken before the loop below, which adds further
            // documents to the same two lists.
            changes.size = qsizetype(stored - changed) + qsizetype(changes.documents.size());
            changes.point.outside = qint64(changes.leftOut.size());
            for (const QString& id : ids) {
                // The removal fails for an id already read among the changed ones and for a repeat
                // within `ids`, so neither is reported twice. An id with no document ends up in
                // leftOut.
                if (!asked.remove(id))
                    continue;
                // Unchanged since, so counted already.
                StoredDocument document{DocumentPath::join(collection, id)};
                document.data = readStored(collection, id, &document.updatedBy);
                sortOut(matcher, std::move(document), changes);
            }
        } else {
            return std::nullopt;
        }
        snapshot.commit();
    } catch (const SqliteError& e) {
        throw storeFailure(QStringLiteral("Reading"), filePath_, e);
    }
    changes.documents = inQueryOrder(matcher, std::move(changes.documents), std::nullopt);
    return changes;
}

// Gathers the watched documents other instances changed since lastSeq_, and moves lastSeq_ and
// dataVersion_ forward. The caller must hold a transaction, so that version, log and documents are
// of one moment.
void LocalStoreEngine::absorbForeign(const WatchSet& watched, ForeignChanges& out)
{
    const qint64 version = dataVersion();
    if (version == dataVersion_)
        return;
    dataVersion_ = version;
    qint64 trimmedThrough = 0;
    {
        Use s(statements_->trimmed);
        if (s->step())
            trimmedThrough = s->columnInt64(0);
    }
    // Having seen 40 with the log trimmed through 45, commits 41 to 45 can no longer be followed.
    // The gap is reported without documents, and the position jumps to the newest commit, since
    // the receiver reads its data whole anyway.
    if (lastSeq_ < trimmedThrough) {
        out.gap = true;
        lastSeq_ = newestSeq();
        return;
    }
    QStringList paths;
    QSet<QString> seen;
    {
        Use s(statements_->commitsSince);
        s->bindInt64(1, lastSeq_);
        while (s->step()) {
            // Moved forward before the origin is tested, so this instance's own commits are
            // stepped over for good as well.
            lastSeq_ = s->columnInt64(0);
            if (s->columnText(1) == origin_)
                continue;
            for (const QString& path : changedPaths(s->columnBlob(2))) {
                if (watched.covers(path) && !seen.contains(path)) {
                    seen.insert(path);
                    paths.append(path);
                }
            }
        }
    }
    // Documents are read once, after the log has been walked, and so carry their present state
    // rather than one per commit. A removed one is passed on without data.
    for (const QString& path : paths)
        out.documents.push_back({path, readStored(DocumentPath::parentOf(path), DocumentPath::idOf(path))});
}

ForeignChanges LocalStoreEngine::poll(const WatchSet& watched)
{
    open();
    ForeignChanges changes;
    try {
        SqliteTransaction snapshot(*db_, SqliteTransaction::Mode::Deferred);
        absorbForeign(watched, changes);
        snapshot.commit();
    } catch (const SqliteError& e) {
        throw storeFailure(QStringLiteral("Reading"), filePath_, e);
    }
    return changes;
}

// Stores or, without data, removes one document. It opens no transaction of its own; commit()
// calls it within one, so a document refused for its size undoes the whole batch. Removing a
// document that does not exist does nothing.
void LocalStoreEngine::writeDocument(const QString& path, const std::optional<QVariantMap>& data, qint64 commitSeq)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView collection = QStringView(path).left(slash);
    const QStringView id = QStringView(path).mid(slash + 1);
    if (!data) {
        Use s(statements_->remove);
        s->bindText(1, collection).bindText(2, id);
        s->step();
        return;
    }
    const QByteArray encoded = DocumentCodec::encode(*data);
    checkSize(path, *data, encoded.size());
    Use s(statements_->upsert);
    s->bindText(1, collection).bindText(2, id).bindBlob(3, encoded).bindInt64(4, commitSeq);
    s->step();
}

void LocalStoreEngine::requireUpdateTime(const Write& write, std::optional<qint64>& storedUpdate)
{
    // Against the document as it stood before the batch, as the cloud checks it.
    if (!storedUpdate) {
        // Stays -1 when the document does not exist. Since a negative wanted number is refused
        // below, a missing document can never satisfy the condition.
        qint64 updatedBy = -1;
        readStored(DocumentPath::parentOf(write.path), DocumentPath::idOf(write.path), &updatedBy);
        // Remembered for further writes to the same document in the batch. The file still holds
        // the state before the batch, as commit() writes nothing until all writes have been
        // applied in memory.
        storedUpdate = updatedBy;
    }
    bool ok = false;
    const qint64 wanted = write.updateTime.toLongLong(&ok);
    // A document read with update time "17" passes while its stamp is 17; once commit 18 has
    // written it, the write is refused, as is text that is not a number.
    if (!ok || wanted < 0 || wanted != *storedUpdate)
        throw WritePreconditionError(
            QStringLiteral("The document %1 was changed or removed since it was read, so it was not written")
                .arg(write.path),
            WritePreconditionError::Reason::Changed);
}

void LocalStoreEngine::trimChangeLog(qint64 newestSeq, qint64 nowMs)
{
    const qint64 cutoff = nowMs - retention_.count();
    {
        // Looking at the oldest entry first lets most commits stop after one row. With a retention
        // of 600000 ms, nothing is trimmed until that entry is at least ten minutes old.
        Use s(statements_->oldestCommit);
        if (!s->step() || s->columnInt64(0) > cutoff)
            return;
    }
    qint64 through = 0;
    {
        Use s(statements_->lastTrimmable);
        // The newest commit is excluded even when it is old: with 50 the newest and all expired,
        // 49 is the last to go. newestSeq() then still gives 50 and the next commit 51; an emptied
        // log would start again at 1.
        s->bindInt64(1, cutoff).bindInt64(2, newestSeq);
        if (!s->step() || s->columnType(0) == SqliteStatement::Type::Null)
            return;
        through = s->columnInt64(0);
    }
    Use trim(statements_->trim);
    trim->bindInt64(1, through);
    trim->step();
    // Deletion and mark belong to the caller's transaction, so no reader finds entries gone
    // without the mark that tells it so.
    Use mark(statements_->setTrimmed);
    mark->bindInt64(1, through);
    mark->step();
}

CommitOutcome LocalStoreEngine::commit(const WriteBatch& batch, const WatchSet& watched)
{
    // Works in stages: absorb other instances' commits, apply the batch in memory, apply it again
    // for the pending view if needed, then write, log and trim. All file changes are in one
    // transaction, so a refused write leaves none of the batch behind.
    batch.validate();
    open();
    struct Working {
        QString path;
        // A document whose first write replaces or deletes it is not read first.
        bool read = false;
        std::optional<QVariantMap> before;
        std::optional<QVariantMap> after;
        // With server timestamps still null, for documents that got one.
        std::optional<QVariantMap> pending;
        bool serverTime = false;
        // As stored before the batch, read for a write that requires an update time.
        std::optional<qint64> storedUpdate;
    };
    CommitOutcome outcome;
    // A refused or failed commit hands back nothing, so what it looked at of other
    // instances' commits is looked at again by the next poll or commit.
    const qint64 seqBefore = lastSeq_;
    const qint64 versionBefore = dataVersion_;
    const auto forgetForeign = [&] {
        lastSeq_ = seqBefore;
        dataVersion_ = versionBefore;
    };
    try {
        SqliteTransaction transaction(*db_);
        // Comes before any write of this batch, so foreign changes are handed out as they stood
        // before it; the store applies them first and its own after.
        absorbForeign(watched, outcome.foreign);
        // Holding the write lock, so no other commit can take this number.
        const qint64 seq = newestSeq() + 1;

        // One moment for the whole batch: all its server timestamps are equal, and the log entry
        // bears the same time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QVariant serverTime(now);
        bool withPending = false;
        // The documents in the order the batch first touches them; each write's
        // document by its index there.
        std::vector<Working> documents;
        documents.reserve(size_t(batch.size()));
        std::vector<size_t> documentOf;
        documentOf.reserve(size_t(batch.size()));
        QHash<QStringView, size_t> indexOf;
        indexOf.reserve(batch.size());
        for (const Write& w : batch.writes()) {
            auto found = indexOf.constFind(QStringView(w.path));
            if (found == indexOf.cend()) {
                found = indexOf.insert(QStringView(w.path), documents.size());
                Working working{w.path};
                // Only the first write to a document decides whether it is read. A later update
                // after a Set in the same batch builds on what the Set left in `after`.
                if (w.kind != Write::Kind::Set && w.kind != Write::Kind::Delete) {
                    working.read = true;
                    working.before =
                        readStored(DocumentPath::parentOf(w.path), DocumentPath::idOf(w.path));
                    working.after = working.before;
                    working.pending = working.before;
                }
                documents.push_back(std::move(working));
            }
            documentOf.push_back(*found);
            // Taken only after a possible push_back, which would otherwise risk leaving the
            // reference pointing at moved storage.
            Working& d = documents[*found];
            if (!w.updateTime.isEmpty())
                requireUpdateTime(w, d.storedUpdate);
            if (applyWrite(w, d.after, serverTime)) {
                d.serverTime = true;
                withPending = true;
            }
        }
        // Replays the writes in batch order with null for the time, for just the documents that
        // got one. Adding a server time `t` to {n: 1} commits {n: 1, t: now}, while the pending
        // state is {n: 1, t: null}.
        if (withPending) {
            for (qsizetype i = 0; i < batch.size(); ++i) {
                Working& d = documents[documentOf[size_t(i)]];
                if (d.serverTime)
                    applyWrite(batch.writes()[i], d.pending, QVariant());
            }
        }

        QStringList changed;
        changed.reserve(qsizetype(documents.size()));
        outcome.committed.reserve(documents.size());
        // Skipping applies only to documents that were read; one first replaced or deleted has no
        // earlier state to compare and is always written and logged.
        for (const Working& d : documents) {
            // A write that leaves the document as it was changes nothing anyone can see.
            if (d.read && d.before.has_value() == d.after.has_value() && (!d.before || sameData(*d.before, *d.after)))
                continue;
            writeDocument(d.path, d.after, seq);
            changed.append(d.path);
            outcome.committed.push_back({d.path, d.after});
            // When any document got a server timestamp, the pending list names all changed ones,
            // with the final data for those that got none. Otherwise it stays empty and the
            // receiver uses the committed list for both steps.
            if (withPending)
                outcome.pending.push_back({d.path, d.serverTime ? d.pending : d.after});
        }
        // A batch that changes nothing leaves no log entry and uses up no number, so other
        // instances have nothing to follow.
        if (!changed.isEmpty()) {
            const qint64 nowMs = now.toMSecsSinceEpoch();
            Use log(statements_->logCommit);
            log->bindInt64(1, seq).bindText(2, origin_).bindInt64(3, nowMs).bindBlob(4, encodeChangedPaths(changed));
            log->step();
            // Holding the write lock, this instance has now seen every commit before its own.
            lastSeq_ = seq;
            trimChangeLog(lastSeq_, nowMs);
        }
        transaction.commit();
    } catch (const SqliteError& e) {
        forgetForeign();
        throw storeFailure(QStringLiteral("Writing to"), filePath_, e);
    } catch (...) {
        // Reached by a failed update time condition or an oversized document, among others. These
        // errors keep their own type for the caller, while SQLite's are reworded above.
        forgetForeign();
        throw;
    }
    return outcome;
}

} // namespace ravelin::platform
