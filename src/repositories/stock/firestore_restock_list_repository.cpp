/*
 * Maintains the restock list while several devices may change it. The refresh, quantity and move
 * writes follow one pattern: read what is stored, build a batch against it, commit on condition
 * that it is unchanged, and after a conflict read and build again until kTries attempts are used
 * up. A refresh brings in new suggestions but respects quantities set by hand, which the qtyEdited
 * flag marks. Deletes read nothing first and carry no such condition.
 */
#include "repositories/stock/firestore_restock_list_repository.h"

#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "repositories/record_reads.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

namespace {

// A stored line as read just before a write: its update time (empty while a write of
// this device is pending on it) and its record, none when it cannot be read.
struct StoredLine {
    // A default-made value means "no such document"; the bulk refresh relies on this when its
    // lookup finds no entry for a line.
    bool exists = false;
    QString updateTime;
    std::optional<RestockItem> line;
};

// Tells three cases apart: missing, readable, and existing but unreadable. The decoding error is
// kept as a state rather than thrown, so one damaged document does not stop a bulk refresh;
// setting a quantity turns it into an error itself.
StoredLine storedFrom(const platform::DocumentSnapshot& snapshot)
{
    StoredLine stored{snapshot.exists, snapshot.updateTime, std::nullopt};
    if (snapshot.exists) {
        try {
            stored.line = RestockItem::fromMap(snapshot.data);
        } catch (const std::exception&) {
            // Replaced whole by the write that follows.
        }
    }
    return stored;
}

// Puts the condition on the write just added, so it is called straight after each set, update or
// remove. An empty update time gives nothing to compare with, and the write then goes without a
// condition.
void requireUnchanged(platform::WriteBatch& batch, const StoredLine& stored)
{
    if (!stored.updateTime.isEmpty())
        batch.requireUpdateTime(stored.updateTime);
}

// Adds the write of an add-or-refresh of the line against what is stored.
void addRefresh(platform::WriteBatch& batch, const QString& path, const RestockItem& line, const StoredLine& stored,
    const QStringList& refreshed, bool refreshOnly = false)
{
    // A refresh-only line that is gone adds nothing, so refreshing does not bring back a line
    // deleted elsewhere. Other lines use create, which fails if another device adds the same line
    // first; the next attempt then treats it as stored.
    if (!stored.exists) {
        if (refreshOnly)
            return;
        batch.create(path, line.toMap());
        return;
    }
    // With no readable record there is no edited flag to respect, so the new line replaces
    // everything, its quantity included.
    if (!stored.line) {
        batch.set(path, line.toMap());
        requireUnchanged(batch, stored);
        return;
    }
    const QVariantMap whole = line.toMap();
    QVariantMap fields;
    // Only the named fields are sent, so the other stored fields keep their values.
    for (const QString& key : refreshed)
        fields.insert(key, whole.value(key));
    // An unedited quantity follows the suggestion: 12 stored and 8 suggested gives 8. With the
    // flag set, this step adds nothing and 12 stays, unless the caller's field names include the
    // quantity.
    if (!stored.line->qtyEdited)
        fields.insert(RestockItem::kQty, line.suggestedQty);
    // Leaves the batch empty when there is nothing to change, which callers check in order to skip
    // the commit.
    if (fields.isEmpty())
        return;
    batch.update(path, fields);
    requireUnchanged(batch, stored);
}

} // namespace

platform::Query FirestoreRestockListRepository::listQuery() const { return platform::Query(collection(kCollection)); }

platform::Query FirestoreRestockListRepository::variantQuery(const QString& variantId) const
{
    platform::Query query(collection(kCollection));
    query.where(RestockItem::kVariantId, platform::Query::Op::Equal, variantId);
    return query;
}

QList<RepositoryQuery> FirestoreRestockListRepository::queries() const
{
    return {{QStringLiteral("restock list"), listQuery()},
        {QStringLiteral("restock lines of a variant"), variantQuery(QStringLiteral("gid://shopify/ProductVariant/1"))}};
}

platform::ListenerRegistration FirestoreRestockListRepository::watch(std::function<void(QList<RestockItem>)> onLines,
    std::function<void(const QString& id, const QString& message)> onUnreadable,
    platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<RestockItem>(
        store(), listQuery(),
        [onLines = std::move(onLines), onUnreadable = std::move(onUnreadable)](
            repository::ReadableList<RestockItem> list) {
            // Only a document new or changed in this snapshot is reported, so each
            // problem is told once.
            for (const repository::UnreadableDocument& bad : list.unreadable) {
                if (bad.changed)
                    onUnreadable(bad.id, bad.message);
            }
            onLines(std::move(list.records));
        },
        std::move(onError));
}

QCoro::Task<> FirestoreRestockListRepository::upsert(RestockItem line, QStringList refreshed) const
{
    const auto documents = storeForWrite();
    const QString path = document(kCollection, line.id);
    // Every attempt reads the document again, because the merge depends on what is stored and the
    // old update time would only fail again. The conflict on attempt kTries is passed on to the
    // caller.
    for (int attempt = 1;; ++attempt) {
        const platform::DocumentSnapshot snapshot = co_await documents->get(path);
        platform::WriteBatch batch;
        addRefresh(batch, path, line, storedFrom(snapshot), refreshed);
        if (batch.isEmpty())
            co_return;
        try {
            co_await documents->commit(std::move(batch));
            co_return;
        } catch (const platform::WritePreconditionError&) {
            if (attempt >= kTries)
                throw;
        }
    }
}

QCoro::Task<> FirestoreRestockListRepository::bulkUpsert(
    QList<RestockItem> lines, QStringList refreshed, QSet<QString> refreshOnly) const
{
    if (lines.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    const platform::Query all = listQuery();
    QHash<QString, StoredLine> stored;
    // Reads the whole list in one query instead of one read per line. The map is cleared before
    // filling, so a line deleted since the last read no longer counts as stored. The lambda uses
    // this coroutine's locals by reference and must be awaited within it.
    const auto readStored = [&]() -> QCoro::Task<> {
        const platform::QuerySnapshot snapshot = co_await documents->get(all);
        stored.clear();
        for (const auto& doc : snapshot.documents)
            stored.insert(doc.id, storedFrom(doc));
    };
    co_await readStored();
    // Each line adds at most one write, so a slice of kMaxWrites lines fits one batch. With a
    // limit of 500, 1201 lines go as 0 to 499, 500 to 999 and 1000 to 1200. Slices commit
    // separately, each with its own attempts, so a slice that fails for good leaves the earlier
    // ones written.
    for (qsizetype start = 0; start < lines.size(); start += platform::WriteBatch::kMaxWrites) {
        const qsizetype end = std::min(lines.size(), start + platform::WriteBatch::kMaxWrites);
        for (int attempt = 1;; ++attempt) {
            platform::WriteBatch batch;
            for (qsizetype i = start; i < end; ++i)
                addRefresh(batch, document(kCollection, lines[i].id), lines[i], stored.value(lines[i].id), refreshed,
                    refreshOnly.contains(lines[i].id));
            // Ends the attempts for this slice only; the next slice still runs.
            if (batch.isEmpty())
                break;
            try {
                co_await documents->commit(std::move(batch));
                break;
            } catch (const platform::WritePreconditionError&) {
                if (attempt >= kTries)
                    throw;
            }
            // Reached only after a conflict. The read stands outside the handler because C++ does
            // not allow co_await inside a catch block. Later slices work from this newer read as
            // well.
            co_await readStored();
        }
    }
}

QCoro::Task<RestockItem> FirestoreRestockListRepository::setQty(QString id, QString variantId, qint64 qty) const
{
    const auto documents = storeForWrite();
    for (int attempt = 1;; ++attempt) {
        // Set again on every attempt, because the fallback below may have pointed it at another
        // document.
        QString path = document(kCollection, id);
        const platform::DocumentSnapshot snapshot = co_await documents->get(path);
        StoredLine stored = storedFrom(snapshot);
        if (!stored.exists) {
            // Moved to another supplier on another device: the quantity follows the
            // variant's one line.
            platform::Query lines = variantQuery(variantId);
            const platform::QuerySnapshot ofVariant = co_await documents->get(std::move(lines));
            // With no line, or with several, it is unclear which one the quantity belongs to, so
            // nothing is written.
            if (ofVariant.documents.size() != 1)
                throw Error(QStringLiteral("This line is no longer on the restock list."));
            path = ofVariant.documents.front().path;
            stored = storedFrom(ofVariant.documents.front());
        }
        if (!stored.line)
            throw Error(QStringLiteral("This restock line cannot be read."));
        // Entering the suggested quantity clears the edited mark. With 8 suggested, setting 8
        // stores false and later refreshes may change it, while setting 10 stores true and
        // protects it.
        RestockItem line = stored.line->copyWith({.qty = qty, .qtyEdited = qty != stored.line->suggestedQty});
        platform::WriteBatch batch;
        // Only the two quantity fields are written, but the whole stored record is returned with
        // them applied. After the fallback that is the moved line, not the one the caller named.
        batch.update(path, {{RestockItem::kQty, line.qty}, {RestockItem::kQtyEdited, line.qtyEdited}});
        requireUnchanged(batch, stored);
        try {
            co_await documents->commit(std::move(batch));
            co_return line;
        } catch (const platform::WritePreconditionError&) {
            if (attempt >= kTries)
                throw;
        }
    }
}

QCoro::Task<RestockItem> FirestoreRestockListRepository::move(RestockItem line, QString oldId) const
{
    const auto documents = storeForWrite();
    const QString oldPath = document(kCollection, oldId);
    const QString newPath = document(kCollection, line.id);
    // When the id stays the same, both paths are one document, and removing the old one would
    // delete the line just written.
    const bool renamed = oldId != line.id;
    for (int attempt = 1;; ++attempt) {
        const platform::DocumentSnapshot oldSnapshot = co_await documents->get(oldPath);
        const StoredLine old = storedFrom(oldSnapshot);
        // The stored line is preferred to the caller's copy, so changes made since that copy was
        // read survive the move. The caller's line is used when the old document is missing or
        // unreadable.
        RestockItem moved = old.line ? old.line->movedToSupplier(line.moveTarget()) : line;
        platform::WriteBatch batch;
        if (renamed) {
            const platform::DocumentSnapshot targetSnapshot = co_await documents->get(newPath);
            const StoredLine target = storedFrom(targetSnapshot);
            // The target already has a readable line, so the two become one. The larger quantity
            // wins rather than the sum: 5 and 8 give 8. Marking it as edited keeps a later refresh
            // from putting the suggestion in its place.
            if (target.line) {
                moved.qty = std::max(moved.qty, target.line->qty);
                moved.qtyEdited = true;
            }
            if (target.exists) {
                batch.set(newPath, moved.toMap());
                requireUnchanged(batch, target);
            } else {
                batch.create(newPath, moved.toMap());
            }
            // The removal shares a batch with the write of the new line, so both happen or neither
            // does. Each write has its own condition, and a change to either document starts
            // another attempt.
            if (old.exists) {
                batch.remove(oldPath);
                requireUnchanged(batch, old);
            }
        } else if (old.exists) {
            batch.set(newPath, moved.toMap());
            requireUnchanged(batch, old);
        } else {
            batch.create(newPath, moved.toMap());
        }
        try {
            co_await documents->commit(std::move(batch));
            co_return moved;
        } catch (const platform::WritePreconditionError&) {
            if (attempt >= kTries)
                throw;
        }
    }
}

QCoro::Task<> FirestoreRestockListRepository::bulkDelete(QStringList ids) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    // Each builder owns its path, since it runs after this loop has moved past the id.
    for (const QString& id : ids)
        builders.append([path = document(kCollection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestoreRestockListRepository::remove(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kCollection, id));
}

} // namespace ravelin
