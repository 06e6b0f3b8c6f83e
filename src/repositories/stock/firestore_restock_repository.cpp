/*
 * Keeps the restock session in one main document, or, when that would be too large, in a main
 * document without its entries plus run documents it names in order by id and hash. A save cuts
 * the entries into runs, writes the runs the stored document lacks and only then switches the main
 * document over; a read follows the names back and joins the entries. The run contents and the
 * last known version with its names are shared by reads, saves and the live listener through one
 * KnownRuns object. Claiming, completing and releasing a submission are loops of reading the
 * session with its version, checking it and replacing it under that version.
 */
#include "repositories/stock/firestore_restock_repository.h"

#include "models/stock/restock_session.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_size.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"

#include <QCborValue>
#include <QCryptographicHash>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>

namespace ravelin {

namespace {

using R = FirestoreRestockRepository;
using Runs = QList<std::pair<QString, QString>>;

// A run of entries closes past kRunLeastBytes after an entry whose variant id hashes to
// a multiple of kRunBoundary, so that an entry added or removed changes only the runs
// about it; it never passes kRunMostBytes, well inside a document.
constexpr qint64 kRunLeastBytes = 128 * 1024;
constexpr qint64 kRunMostBytes = 512 * 1024;
// Once a run is past the least size, about one variant id in 128 ends it.
constexpr quint32 kRunBoundary = 128;
// The runs one commit carries, well inside what one request to the cloud may hold.
constexpr qint64 kCommitBytes = 2 * 1024 * 1024;
// Reads of a session that a save replaced meanwhile, and writes that another write
// came before, before giving up.
constexpr int kTries = 5;
// The waits between reads grow by 50 ms: 50, 100 and so on up to 350, so about 1.4 seconds pass
// before the eighth read gives up.
constexpr int kVersionReads = 8;

// The same on every device and in every run (qHash is seeded per process).
quint32 stableHash(const QString& text)
{
    // Each UTF-16 unit is mixed in by xor and multiplication, and the unsigned product wraps at 32
    // bits by definition. Changing this function moves the ends of runs, so that the next save of
    // a split session would write many of them anew.
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

// Feeds the value as the store keeps it: an absent value as null, every integer as 64
// bits, so that entries made on the screen and entries read back hash alike.
void feed(QCryptographicHash& hash, const QVariant& value)
{
    // The tag keeps values of different types apart when their bytes agree: the integer 0 and the
    // double 0.0 are both eight zero bytes, but are fed as 'i' and 'd'.
    const auto tagged = [&](char tag, const void* data, qsizetype size) {
        hash.addData(QByteArrayView(&tag, 1));
        hash.addData(QByteArrayView(static_cast<const char*>(data), size));
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        tagged('n', nullptr, 0);
        return;
    case QMetaType::Bool: {
        const char on = value.toBool() ? 1 : 0;
        tagged('b', &on, 1);
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 number = value.toLongLong();
        tagged('i', &number, sizeof number);
        return;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        tagged('d', &number, sizeof number);
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        const qint64 size = text.size();
        // The length goes first, so that neighbouring texts cannot run together: "ab", "c" and
        // "a", "bc" hash differently. The size counts QChars, hence twice as many bytes for the
        // text.
        tagged('s', &size, sizeof size);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2));
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        const qint64 size = list.size();
        tagged('l', &size, sizeof size);
        for (const QVariant& element : list)
            feed(hash, element);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        const qint64 size = map.size();
        tagged('m', &size, sizeof size);
        // A QVariantMap iterates in key order, so two equal maps hash alike however they were
        // filled.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            feed(hash, it.key());
            feed(hash, it.value());
        }
        return;
    }
    default: {
        // Any other type goes through its CBOR form, which gives bytes to hash without a case of
        // its own.
        const QByteArray bytes = QCborValue::fromVariant(value).toCbor();
        tagged('x', bytes.constData(), bytes.size());
        return;
    }
    }
}

// Serves to recognise a run that is stored already; writeSession compares these hashes and never
// the entries themselves. A change in feed makes stored hashes stop matching, which costs a
// rewrite of the runs but loses no entries.
QString runHash(const QVariantList& entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    feed(hash, entries);
    return QString::fromLatin1(hash.result().toHex());
}

// A session as it is written: whole, or its other fields and its entries in runs.
struct PreparedSession {
    // The main document: the whole session when split is false, otherwise the session without its
    // items and still without the names of its runs, which writeSession adds once the ids are
    // known.
    QVariantMap single;
    bool split = false;
    // The three lists run in parallel: index i gives a run's entries, its hash and its size. They
    // stay empty when split is false.
    QList<QVariantList> runs;
    QStringList hashes;
    QList<qint64> bytes;
};

// Decides the stored form by size alone, so a session that shrinks below the limit goes back to a
// single document on its next save. It works on its arguments only, which lets writeSession run it
// in the background.
PreparedSession prepare(const QString& path, QVariantMap session)
{
    PreparedSession prepared;
    // The presence of this field is what marks a stored session as split, so a leftover value must
    // not reach a session written whole.
    session.remove(R::kLineChunks);
    if (platform::storedDocumentBytes(path, session) <= platform::kMaxDocumentBytes) {
        prepared.single = std::move(session);
        return prepared;
    }
    prepared.split = true;
    const QVariantList entries = session.take(RestockSession::kItems).toList();
    prepared.single = std::move(session);
    QVariantList run;
    qint64 runBytes = 0;
    // An empty run is passed over, so neither the last call nor a first entry that is large by
    // itself produces a run without entries.
    const auto close = [&] {
        if (run.isEmpty())
            return;
        prepared.hashes.append(runHash(run));
        prepared.bytes.append(runBytes);
        prepared.runs.append(std::exchange(run, {}));
        runBytes = 0;
    };
    for (const QVariant& entry : entries) {
        const qint64 bytes = platform::storedValueBytes(entry);
        // Checked before the entry is added: with 500 KiB gathered and an entry of 20 KiB, the run
        // closes at 500 and the entry starts the next one.
        if (runBytes + bytes > kRunMostBytes)
            close();
        run.append(entry);
        runBytes += bytes;
        // The end depends on the entry and not on a count. Past 128 KiB, an id hashing to 256
        // closes the run (256 % 128 is 0) while one hashing to 300 lets it grow. After an
        // insertion the cuts therefore soon fall on the same entries as before, and the later runs
        // keep their hashes.
        if (runBytes >= kRunLeastBytes
            && stableHash(entry.toMap().value(RestockSession::kVariantId).toString()) % kRunBoundary == 0)
            close();
    }
    close();
    return prepared;
}

// The order of the pairs is the order of the entries in the session and must be kept. A document
// without kLineChunks, or an empty map for a missing one, gives no runs.
Runs runsOf(const QVariantMap& head)
{
    Runs runs;
    for (const QVariant& value : head.value(R::kLineChunks).toList()) {
        const QVariantMap run = value.toMap();
        runs.append({run.value(R::kChunkId).toString(), run.value(R::kChunkHash).toString()});
    }
    return runs;
}

// Only the entries of the runs named last are kept.
void keepOnly(R::KnownRuns& known, const Runs& runs)
{
    // New runs get new ids, so without this the shared cache would grow with each save that
    // changes entries.
    QSet<QString> named;
    for (const auto& run : runs)
        named.insert(run.first);
    known.entries.removeIf(
        [&](const std::pair<const QString&, QVariantList&>& entry) { return !named.contains(entry.first); });
}

// The main document as stored, with its version: read again while a write of this
// store instance is on its way.
QCoro::Task<platform::DocumentSnapshot> readVersionedHead(std::shared_ptr<platform::DocumentStore> documents, QString path)
{
    for (int read = 1;; ++read) {
        // An existing document with an empty update time has no version a write could be tied to,
        // so it is read again; a missing document is an answer in itself and is returned at once.
        platform::DocumentSnapshot head = co_await documents->get(path);
        if (!head.exists || !head.updateTime.isEmpty())
            co_return head;
        if (read == kVersionReads)
            throw Error(QStringLiteral("The restock session is still being saved on this device; try again in a moment."));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50 * read));
    }
}

// The session with every entry in `items`; none when a run it names has gone (a save
// replaced the session after its main document was read).
QCoro::Task<std::optional<QVariantMap>> assembled(std::shared_ptr<platform::DocumentStore> documents, QString lines,
    std::shared_ptr<R::KnownRuns> known, QVariantMap head)
{
    const Runs runs = runsOf(head);
    QVariantList entries;
    for (const auto& [id, hash] : runs) {
        // An id is enough to trust the cache, since a changed run is stored under a new id and not
        // written over. The iterator is used up before the next co_await, because another read or
        // save may change the shared map while this one is suspended.
        const auto cached = known->entries.constFind(id);
        if (cached != known->entries.cend()) {
            entries.append(*cached);
            continue;
        }
        const QString runPath = lines + u'/' + id;
        const platform::DocumentSnapshot run = co_await documents->get(runPath);
        if (!run.exists)
            co_return std::nullopt;
        const QVariantList read = run.data.value(RestockSession::kItems).toList();
        known->entries.insert(id, read);
        entries.append(read);
    }
    // Done only after the last run is at hand; when a run is missing, the ones read so far stay
    // cached for the next attempt.
    keepOnly(*known, runs);
    // Callers get the session in its plain form and cannot tell whether it was stored split.
    head.remove(R::kLineChunks);
    head.insert(RestockSession::kItems, entries);
    co_return head;
}

// Gives none only when there is no main document. The update time returned may be empty while a
// write is on its way, so callers that need a version go through readWithVersion.
QCoro::Task<std::optional<R::VersionedSession>> readSession(
    std::shared_ptr<platform::DocumentStore> documents, QString path, QString lines, std::shared_ptr<R::KnownRuns> known)
{
    for (int attempt = 1;; ++attempt) {
        const platform::DocumentSnapshot head = co_await documents->get(path);
        if (!head.exists)
            co_return std::nullopt;
        if (!head.data.contains(R::kLineChunks)) {
            // Records that this version names no runs, which lets a replacement under the same
            // version skip reading the main document.
            if (!head.updateTime.isEmpty())
                *known = R::KnownRuns{head.updateTime, {}, {}};
            co_return R::VersionedSession{head.data, head.updateTime};
        }
        std::optional<QVariantMap> whole = co_await assembled(documents, lines, known, head.data);
        if (whole) {
            // The version and the names are recorded together, since writeSession relies on the
            // pair. Without a version the earlier pair is left as it is, still true for its own
            // version.
            if (!head.updateTime.isEmpty()) {
                known->updateTime = head.updateTime;
                known->runs = runsOf(head.data);
            }
            co_return R::VersionedSession{std::move(*whole), head.updateTime};
        }
        if (attempt == kTries)
            throw Error(QStringLiteral("The restock session kept changing while it was read; try again in a moment."));
    }
}

// Removes the runs, a batch at a time.
QCoro::Task<> removeRuns(std::shared_ptr<platform::DocumentStore> documents, QString lines, QStringList ids)
{
    while (!ids.isEmpty()) {
        platform::WriteBatch batch;
        while (!ids.isEmpty() && batch.size() < platform::WriteBatch::kMaxWrites)
            batch.remove(lines + u'/' + ids.takeLast());
        co_await documents->commit(std::move(batch));
    }
}

// Writes the session under the version given, or else under the version read first
// (tried again when another write comes between): the runs the stored document does
// not hold already, then the main document with the removal of the runs it no longer
// names. A failure removes the runs this attempt wrote.
QCoro::Task<> writeSession(std::shared_ptr<platform::DocumentStore> documents, QString path, QString lines,
    std::shared_ptr<R::KnownRuns> known, QVariantMap session, QString updateTime)
{
    // With a version given, the session was worked out from that version, so a conflict goes back
    // to the caller instead of being tried again here.
    const bool pinned = !updateTime.isEmpty();
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    auto preparing = [path, session = std::move(session)]() mutable { return prepare(path, std::move(session)); };
    // Cutting and hashing do not depend on what is stored, so they are done once and the result
    // serves all the attempts.
    const PreparedSession prepared = co_await platform::runInBackground(std::move(preparing));
    for (int attempt = 1;; ++attempt) {
        QStringList fresh;
        // A catch block cannot contain co_await, so the failure is kept here and the clean-up and
        // rethrow happen after the handlers.
        std::exception_ptr failure;
        bool changedMeanwhile = false;
        try {
            // What the stored document names, at the version the write goes under.
            bool exists = true;
            QString version = updateTime;
            Runs stored;
            // The names held in memory belong to exactly this version, so no read is needed.
            // Should the document have changed since, the condition on the last commit fails.
            if (pinned && known->updateTime == updateTime) {
                stored = known->runs;
            } else {
                const platform::DocumentSnapshot head = co_await readVersionedHead(documents, path);
                exists = head.exists;
                // Found out before any run is written, so this conflict leaves nothing to remove.
                if (pinned && head.updateTime != updateTime)
                    throw platform::WritePreconditionError(
                        QStringLiteral("The restock session was changed by another write"),
                        exists ? platform::WritePreconditionError::Reason::Changed
                               : platform::WritePreconditionError::Reason::NotFound);
                version = head.updateTime;
                stored = runsOf(head.data);
            }
            QHash<QString, QString> storedByHash;
            for (const auto& [id, hash] : stored)
                storedByHash.insert(hash, id);
            QVariantMap head = prepared.single;
            Runs written;
            if (prepared.split) {
                QVariantList names;
                platform::WriteBatch batch;
                qint64 batchBytes = 0;
                for (qsizetype i = 0; i < prepared.runs.size(); ++i) {
                    // Taking the id out of the map leaves in it just the runs that are no longer
                    // wanted. With A, B and C stored and A, D and C to write, A and C keep their
                    // ids, D is written and B remains to be dropped.
                    QString id = storedByHash.take(prepared.hashes[i]);
                    if (id.isEmpty()) {
                        // Four runs of 512 KiB fill a batch to exactly 2 MiB and still fit; a
                        // fifth sends them off first. A batch with nothing in it is never sent
                        // from here.
                        if (!batch.isEmpty()
                            && (batchBytes + prepared.bytes[i] > kCommitBytes || batch.size() == platform::WriteBatch::kMaxWrites)) {
                            platform::WriteBatch full = std::exchange(batch, platform::WriteBatch());
                            co_await documents->commit(std::move(full));
                            batchBytes = 0;
                        }
                        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                        batch.set(lines + u'/' + id, QVariantMap{{RestockSession::kItems, prepared.runs[i]}});
                        batchBytes += prepared.bytes[i];
                        // Noted before the commit that carries it, so a run whose commit fails is
                        // among those removed as well.
                        fresh.append(id);
                    }
                    names.append(QVariantMap{{R::kChunkId, id}, {R::kChunkHash, prepared.hashes[i]}});
                    written.append({id, prepared.hashes[i]});
                }
                if (!batch.isEmpty())
                    co_await documents->commit(std::move(batch));
                head.insert(R::kLineChunks, names);
            }
            // The runs the stored document named that this one does not.
            QStringList dropped = storedByHash.values();
            // The new runs are committed by now, so the main document does not name a run before
            // it exists. Replacing it and removing old runs in one commit means that a reader who
            // finds the new document does not need the old runs.
            platform::WriteBatch last;
            if (exists)
                last.set(path, head).requireUpdateTime(version);
            else
                last.create(path, head);
            // The main document takes one place in the batch, so at most kMaxWrites - 1 removals
            // go with it; the rest follow after the commit.
            while (!dropped.isEmpty() && last.size() < platform::WriteBatch::kMaxWrites)
                last.remove(lines + u'/' + dropped.takeLast());
            co_await documents->commit(std::move(last));
            // The version the commit produced is not known here, so the pair is emptied and the
            // next write under a version reads the main document. The entries are kept, which
            // spares the next read from fetching the runs just written.
            known->updateTime.clear();
            known->runs.clear();
            for (qsizetype i = 0; i < written.size(); ++i)
                known->entries.insert(written[i].first, prepared.runs[i]);
            keepOnly(*known, written);
            // Named by nothing any more.
            co_await removeRuns(documents, lines, dropped);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            changedMeanwhile = true;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!fresh.isEmpty()) {
            try {
                co_await removeRuns(documents, lines, fresh);
            } catch (...) {
                // Named by no session, so read by nobody; the write's own failure is
                // the one to tell.
            }
        }
        // Only a conflict on a save without a given version is worth another attempt, which then
        // reads the newer version and its runs. Any other failure, or a fifth conflict, goes to
        // the caller.
        if (!changedMeanwhile || pinned || attempt == kTries)
            std::rethrow_exception(failure);
    }
}

// Delivers each snapshot of the main document with every entry in `items`, in order:
// a snapshot superseded while its runs are read is not delivered.
struct SessionWatch {
    // Turned off by removal of the listener or by its first error; the callbacks look at it before
    // they report anything.
    bool live = true;
    // The number of the latest snapshot, by which a finished read of runs sees whether it is still
    // the newest.
    quint64 delivery = 0;
    platform::ListenerRegistration inner;
};

// Takes its arguments by value because they must outlast the suspension, and the watch weakly so
// that a slow read does not keep a removed listener alive.
QCoro::Task<> deliverAssembled(std::weak_ptr<SessionWatch> watch, quint64 delivery,
    std::shared_ptr<platform::DocumentStore> documents, QString lines, std::shared_ptr<R::KnownRuns> known,
    QVariantMap head, std::function<void(std::optional<QVariantMap>)> onSession,
    platform::DocumentStore::ErrorCallback onError)
{
    std::optional<QVariantMap> whole;
    QString failure;
    try {
        whole = co_await assembled(documents, lines, known, std::move(head));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // Looked up only after the read, since the listener may have been removed in the meantime.
    // Holding it from here on keeps it alive while it is ended or the callback runs.
    const std::shared_ptr<SessionWatch> self = watch.lock();
    if (!self || !self->live)
        co_return;
    if (!failure.isEmpty()) {
        // Like any listener's error, it ends the listener.
        self->live = false;
        self->inner.remove();
        onError(QStringLiteral("The restock list's lines could not be read: ") + failure);
        co_return;
    }
    // None: a later save replaced the session, and its snapshot follows.
    if (whole && delivery == self->delivery)
        onSession(std::move(whole));
}

} // namespace

FirestoreRestockRepository::FirestoreRestockRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
    : FirestoreRepository(std::move(store), std::move(storeId))
{
}

platform::ListenerRegistration FirestoreRestockRepository::watchSession(
    std::function<void(std::optional<QVariantMap>)> onSession, platform::DocumentStore::ErrorCallback onError) const
{
    // The registration returned below owns the watch; the store's callbacks hold it weakly, so
    // they do not prolong its life.
    auto watch = std::make_shared<SessionWatch>();
    std::weak_ptr<SessionWatch> weak = watch;
    watch->inner = store().listen(
        sessionPath(),
        [weak, documents = storeHandle(), lines = linesPath(), known = known_, onSession, onError](
            const platform::DocumentSnapshot& snapshot) {
            const std::shared_ptr<SessionWatch> self = weak.lock();
            if (!self || !self->live)
                return;
            // Counted before the kind of snapshot is looked at, so that a deletion or a session
            // stored whole also overtakes runs still being read.
            const quint64 delivery = ++self->delivery;
            if (!snapshot.exists) {
                onSession(std::nullopt);
                return;
            }
            if (!snapshot.data.contains(kLineChunks)) {
                onSession(snapshot.data);
                return;
            }
            platform::startDetached(
                deliverAssembled(weak, delivery, documents, lines, known, snapshot.data, onSession, onError),
                QStringLiteral("restock session lines"));
        },
        [weak, onError](const QString& message) {
            const std::shared_ptr<SessionWatch> self = weak.lock();
            if (!self || !self->live)
                return;
            self->live = false;
            onError(message);
        });
    // The flag is cleared as well as the inner listener removed, because a detached read of runs
    // may still be under way and must then stay silent.
    return platform::ListenerRegistration([watch] {
        watch->live = false;
        watch->inner.remove();
    });
}

QCoro::Task<std::optional<QVariantMap>> FirestoreRestockRepository::getSession() const
{
    // Everything needed is copied out of the repository before the first suspension, so the
    // coroutine does not touch this object afterwards. The other methods that read or write the
    // session directly do the same.
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const QString path = sessionPath();
    const QString lines = linesPath();
    const std::shared_ptr<KnownRuns> known = known_;
    std::optional<VersionedSession> read = co_await readSession(documents, path, lines, known);
    co_return read ? std::optional<QVariantMap>(std::move(read->data)) : std::nullopt;
}

QCoro::Task<> FirestoreRestockRepository::saveSession(QVariantMap session) const
{
    const auto documents = storeForWrite();
    const QString path = sessionPath();
    const QString lines = linesPath();
    const std::shared_ptr<KnownRuns> known = known_;
    // An empty version makes writeSession replace whatever is stored, trying again when another
    // write comes between.
    const QString anyVersion;
    co_await writeSession(documents, path, lines, known, std::move(session), anyVersion);
}

QCoro::Task<> FirestoreRestockRepository::clearSession() const
{
    const auto documents = storeForWrite();
    const QString path = sessionPath();
    const QString lines = linesPath();
    const std::shared_ptr<KnownRuns> known = known_;
    // Read only to learn which runs there are. The deletion carries no condition on the version,
    // and for a missing document it goes ahead with no runs to remove.
    const platform::DocumentSnapshot head = co_await documents->get(path);
    QStringList runs;
    for (const auto& run : runsOf(head.data))
        runs.append(run.first);
    platform::WriteBatch batch;
    // The main document goes in the first commit, together with as many runs as fit; runs beyond
    // that are removed afterwards, when no main document names them.
    batch.remove(path);
    while (!runs.isEmpty() && batch.size() < platform::WriteBatch::kMaxWrites)
        batch.remove(lines + u'/' + runs.takeLast());
    co_await documents->commit(std::move(batch));
    *known = KnownRuns();
    co_await removeRuns(documents, lines, runs);
}

QCoro::Task<> FirestoreRestockRepository::mergeSessionFields(QVariantMap fields) const
{
    const auto documents = storeForWrite();
    // The names are taken in a statement of their own, because the map is moved from in the call
    // below. Only these fields are merged, so the entries and the names of runs stay untouched
    // unless given here.
    const QStringList names = fields.keys();
    co_await documents->mergeFields(sessionPath(), std::move(fields), names);
}

QCoro::Task<std::optional<FirestoreRestockRepository::VersionedSession>> FirestoreRestockRepository::getVersionedSession()
    const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const QString path = sessionPath();
    const QString lines = linesPath();
    const std::shared_ptr<KnownRuns> known = known_;
    co_return co_await readSession(documents, path, lines, known);
}

// The update time must not be empty: writeSession takes an empty one as no version at all and
// would write over any stored session. A session changed or removed since fails with
// WritePreconditionError.
QCoro::Task<> FirestoreRestockRepository::replaceSessionIfUnchanged(QVariantMap session, QString updateTime) const
{
    const auto documents = storeForWrite();
    const QString path = sessionPath();
    const QString lines = linesPath();
    const std::shared_ptr<KnownRuns> known = known_;
    co_await writeSession(documents, path, lines, known, std::move(session), std::move(updateTime));
}

// A session without a submission, or a submission without the flag, reads as not completed.
bool FirestoreRestockRepository::isCompleted(const QVariantMap& session)
{
    return session.value(kSubmission).toMap().value(kCompleted).toBool();
}

QCoro::Task<std::optional<FirestoreRestockRepository::VersionedSession>> FirestoreRestockRepository::readWithVersion()
    const
{
    constexpr int kReads = 8;
    // Repeats the whole read until the version is known, since the entries and the version must
    // come from the same state of the session.
    for (int read = 1;; ++read) {
        std::optional<VersionedSession> found = co_await getVersionedSession();
        if (!found || !found->updateTime.isEmpty())
            co_return found;
        if (read == kReads)
            throw Error(QStringLiteral("The restock session is still being saved on this device; try again in a moment."));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50 * read));
    }
}

// The order of the checks matters: a submission of another device gives takenElsewhere even when
// it is completed, and completed is told only to the device that holds it. The same device may
// replace its own open claim with another transfer.
QCoro::Task<FirestoreRestockRepository::Claim> FirestoreRestockRepository::claimSession(
    QString deviceId, QString transferId, QDateTime at) const
{
    // Each try loses only to another write of the document in between.
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const std::optional<VersionedSession> read = co_await readWithVersion();
        if (!read)
            co_return Claim::absent;
        const QVariantMap submission = read->data.value(kSubmission).toMap();
        if (!submission.isEmpty() && submission.value(kDeviceId).toString() != deviceId)
            co_return Claim::takenElsewhere;
        if (isCompleted(read->data))
            co_return Claim::completed;
        // A repeated claim succeeds without a write. The transfer id must not be empty, since a
        // session without a submission also gives an empty text here.
        if (submission.value(kTransferId).toString() == transferId)
            co_return Claim::claimed;
        QVariantMap claimed = read->data;
        claimed.insert(kSubmission,
            QVariantMap{{kDeviceId, deviceId}, {kTransferId, transferId}, {kAt, at.toString(Qt::ISODateWithMs)}});
        try {
            // The session goes back whole, but for a split one its unchanged runs are recognised
            // by hash, so as a rule just the main document is written. After a conflict the checks
            // run again on the new state, and a claim made by another device in between is then
            // seen.
            co_await replaceSessionIfUnchanged(std::move(claimed), read->updateTime);
            co_return Claim::claimed;
        } catch (const platform::WritePreconditionError&) {
            if (attempt == kTries)
                throw;
        }
    }
}

// Does nothing when the session is gone, belongs to another transfer or is completed already, so a
// second call keeps the first completion time.
QCoro::Task<> FirestoreRestockRepository::markCompleted(QString transferId, QDateTime at) const
{
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const std::optional<VersionedSession> read = co_await readWithVersion();
        if (!read)
            co_return;
        QVariantMap submission = read->data.value(kSubmission).toMap();
        if (submission.value(kTransferId).toString() != transferId || isCompleted(read->data))
            co_return;
        // Added to the stored submission, which keeps its device and transfer ids; claimSession
        // needs them to tell the owner from other devices.
        submission.insert(kCompleted, true);
        submission.insert(kCompletedAt, at.toString(Qt::ISODateWithMs));
        QVariantMap marked = read->data;
        marked.insert(kSubmission, submission);
        try {
            co_await replaceSessionIfUnchanged(std::move(marked), read->updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            if (attempt == kTries)
                throw;
        }
    }
}

// Frees the session only for the transfer that holds it. A completed submission stays, so that
// finished work cannot be claimed again.
QCoro::Task<> FirestoreRestockRepository::releaseSubmission(QString transferId) const
{
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const std::optional<VersionedSession> read = co_await readWithVersion();
        if (!read)
            co_return;
        const QVariantMap submission = read->data.value(kSubmission).toMap();
        if (submission.value(kTransferId).toString() != transferId || isCompleted(read->data))
            co_return;
        QVariantMap released = read->data;
        // The whole field goes, since claimSession treats any submission that is not empty as held
        // by its device.
        released.remove(kSubmission);
        try {
            co_await replaceSessionIfUnchanged(std::move(released), read->updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            if (attempt == kTries)
                throw;
        }
    }
}

} // namespace ravelin
