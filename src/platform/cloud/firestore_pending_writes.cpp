/*
 * Keeps the write batches that await confirmation and replays them, in the order they were added,
 * over a document's server state. FirestorePendingWrites::apply gives the view while they are
 * pending; committedState replays a single confirmed batch with the commit time and the database's
 * transform values. Both rely on applyOne, and both keep a document known not to exist (an empty
 * inner optional) apart from one whose state is not known (an empty outer one).
 */
#include "platform/cloud/firestore_pending_writes.h"

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_path.h"
#include "platform/document_store/write_applier.h"

#include <algorithm>

namespace ravelin::platform {

namespace {

// The kinds that build on the fields already there. The other kinds are taken to settle the state
// even when the earlier one is not known.
bool needsData(Write::Kind kind)
{
    return kind == Write::Kind::Merge || kind == Write::Kind::MergeFields || kind == Write::Kind::Update;
}

// Applies one write; a write whose condition fails leaves the state as it was.
void applyOne(const Write& write, std::optional<DocumentState>& state, const QVariant& serverTime)
{
    if (!state) {
        if (needsData(write.kind))
            return;
        // This fills the outer optional with an empty inner one: the write starts from a document
        // that does not exist.
        state.emplace();
    }
    DocumentState next = *state;
    try {
        applyWrite(write, next, serverTime);
    } catch (const WritePreconditionError&) {
        return;
    }
    *state = std::move(next);
}

} // namespace

void FirestorePendingWrites::add(quint64 id, WriteBatch batch)
{
    batches_.push_back({id, std::move(batch)});
}

void FirestorePendingWrites::remove(quint64 id)
{
    batches_.erase(
        std::remove_if(batches_.begin(), batches_.end(), [id](const Batch& b) { return b.id == id; }), batches_.end());
}

bool FirestorePendingWrites::touches(const QString& path) const
{
    return std::any_of(batches_.cbegin(), batches_.cend(), [&](const Batch& b) {
        return std::any_of(
            b.batch.writes().cbegin(), b.batch.writes().cend(), [&](const Write& w) { return w.path == path; });
    });
}

QSet<QString> FirestorePendingWrites::pathsIn(const QString& collection) const
{
    QSet<QString> out;
    for (const Batch& b : batches_) {
        for (const Write& w : b.batch.writes()) {
            if (DocumentPath::parentOf(w.path) == collection)
                out.insert(w.path);
        }
    }
    return out;
}

std::optional<DocumentState> FirestorePendingWrites::apply(
    const QString& path, const std::optional<DocumentState>& base) const
{
    std::optional<DocumentState> state = base;
    bool unknown = !base.has_value();
    for (const Batch& b : batches_) {
        for (const Write& w : b.batch.writes()) {
            if (w.path != path)
                continue;
            // With an unknown base, a Merge alone is skipped and the result is nullopt. Once a
            // write of a kind that needs no data has settled the state, later Merges to the same
            // path are applied on top of it.
            if (unknown && needsData(w.kind))
                continue;
            unknown = false;
            applyOne(w, state, QVariant());
        }
    }
    if (unknown)
        return std::nullopt;
    return state;
}

std::optional<DocumentState> committedState(const WriteBatch& batch, const QList<EncodedWrite>& encoded,
    const CommitResult& result, const QDateTime& commitTime, const QString& path,
    const std::optional<DocumentState>& base)
{
    std::optional<DocumentState> state = base;
    const QList<Write>& writes = batch.writes();
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const Write& w = writes.at(i);
        if (w.path != path)
            continue;
        if (!state && needsData(w.kind))
            return std::nullopt;
        applyOne(w, state, commitTime);
        // A document that the write deleted, or that its failed condition left missing, has no
        // fields to take transform values.
        if (!state || !*state)
            continue;
        // encoded must have one entry for each write of the batch, in the same order. Missing
        // results read as an empty list, and the shorter of the two lists ends the loop.
        const QList<QStringList>& paths = encoded.at(i).transformPaths;
        const QVariantList& values = result.transformResults.value(i);
        for (qsizetype t = 0; t < std::min(paths.size(), values.size()); ++t)
            FieldPath::assign(**state, paths.at(t), values.at(t));
    }
    return state;
}

} // namespace ravelin::platform
