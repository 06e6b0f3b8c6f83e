/*
 * Saves the restock session to the store and to a local draft, and clears both when the restock
 * ends. A full save reads the stored document, merges it with this device's data and writes the
 * result only if the document is still at the version read, trying again when it is not. The draft
 * follows the store write, because it records both the map written and whether the store took it.
 */
#include "providers/stock/restock_session_writes.h"

#include "models/stock/restock_session.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/background_failures.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/stock_repositories.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "state/provider_container.h"
#include "utils/stock/restock_session_data.h"


#include <exception>

namespace ravelin::restock {

namespace {

// Tries before the document is written whatever it holds.
constexpr int kTries = 5;

// Tries one to four write on condition of the version read; a refused write starts again with a
// new read. The fifth writes without the condition, so the loop ends even when another device
// keeps writing. Other errors leave at once.
QCoro::Task<QVariantMap> writeSession(
    std::shared_ptr<FirestoreRestockRepository> repository, QVariantMap data, QSet<QString> changedHere, bool continuing)
{
    using R = FirestoreRestockRepository;
    for (int attempt = 1;; ++attempt) {
        const std::optional<R::VersionedSession> stored = co_await repository->readWithVersion();
        if (continuing && (!stored || R::isCompleted(stored->data)))
            throw RestockSessionGone();
        // Each attempt merges from the caller's data, not from the last merge, so figures taken
        // from an outdated read do not carry over.
        QVariantMap merged = stored ? withStoredPickedFigures(data, stored->data, changedHere) : data;
        // A claim of a transfer under way stays with the session; one whose transfer is
        // done goes with the restock it belonged to.
        if (stored && stored->data.contains(R::kSubmission) && !R::isCompleted(stored->data))
            merged.insert(R::kSubmission, stored->data.value(R::kSubmission));
        const QString version = stored ? stored->updateTime : QString();
        if (attempt == kTries) {
            co_await repository->saveSession(merged);
            co_return merged;
        }
        try {
            co_await repository->replaceSessionIfUnchanged(merged, version);
            co_return merged;
        } catch (const platform::WritePreconditionError&) {
            // Another device wrote in between: read again.
        }
    }
}

} // namespace

bool restockGoneFor(const std::optional<QVariantMap>& session, const QString& deviceId)
{
    using R = FirestoreRestockRepository;
    if (!session)
        return true;
    // A transfer completed by this device does not count as gone; one completed under another
    // device id does.
    return R::isCompleted(*session) && session->value(R::kSubmission).toMap().value(R::kDeviceId).toString() != deviceId;
}

QCoro::Task<QVariantMap> persistRestockSession(
    state::ProviderContainer& container, QVariantMap data, QSet<QString> changedHere, bool continuing)
{
    const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
    std::exception_ptr storeFailure;
    // Starts as the caller's data so that the draft still gets the restock when the store write
    // fails.
    QVariantMap written = data;
    try {
        written = co_await writeSession(repository, data, changedHere, continuing);
    } catch (const RestockSessionGone&) {
        clearRestockDraft(container);
        throw;
    } catch (...) {
        // The failure is kept rather than handled here because the draft write below is awaited,
        // and C++ allows no co_await inside a catch handler.
        storeFailure = std::current_exception();
    }
    QVariantMap draft = written;
    // The draft notes whether the store holds this map: false after a failed write.
    draft.insert(RestockSession::kInStore, !storeFailure);
    co_await writeRestockDraft(container, std::move(draft));
    if (storeFailure)
        std::rethrow_exception(storeFailure);
    co_return written;
}

QCoro::Task<> writeRestockSinceDate(state::ProviderContainer& container, QVariantMap fields)
{
    const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
    co_await repository->mergeSessionFields(std::move(fields));
}

QCoro::Task<> dropRestockSession(state::ProviderContainer& container)
{
    const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
    try {
        co_await repository->clearSession();
    } catch (...) {
        // Not retried: a later full save replaces the document.
        reportCurrentFailure(container, QStringLiteral("The restock session could not be cleared from the store"),
            QStringLiteral("restock-session"));
    }
    // Runs after a failed clear as well, so the draft does not bring the ended restock back.
    clearRestockDraft(container);
}

} // namespace ravelin::restock
