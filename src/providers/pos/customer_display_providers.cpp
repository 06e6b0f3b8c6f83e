/*
 * Works out which store and till this display device follows and turns that till's document into a
 * live stream. The pairing settings feed the store id, the store id feeds the repository, and the
 * stream joins the repository with the paired till. Each step watches the one before it, so a
 * changed pairing runs through the whole chain and replaces the listener.
 */
#include "providers/pos/customer_display_providers.h"

#include "models/pos/customer_display_pairing.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/store_id_provider.h"
#include "repositories/pos/firestore_pos_live_repository.h"

namespace ravelin {

const state::Provider<QString> customerDisplayStoreIdProvider(
    QStringLiteral("customerDisplayStoreIdProvider"), [](state::Ref& ref) {
        const std::optional<QString> paired = ref.watch(customerDisplayPairedStoreProvider);
        // A paired id that is set but empty counts as unpaired: "" with an own store "s1" gives
        // "s1".
        if (paired && !paired->isEmpty())
            return *paired;
        return ref.watch(storeIdProvider);
    });

const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> customerDisplayLiveRepositoryProvider(
    QStringLiteral("customerDisplayLiveRepositoryProvider"), [](state::Ref& ref) {
        const QString storeId = ref.watch(customerDisplayStoreIdProvider);
        // An id that cannot be a path segment yields a null repository, which readers must test
        // for.
        if (!CustomerDisplayPairing::isPathSegment(storeId))
            return std::shared_ptr<FirestorePosLiveRepository>();
        return std::make_shared<FirestorePosLiveRepository>(ref.read(documentStoreProvider), storeId);
    });

const state::StreamProvider<std::optional<PosLiveSession>> customerDisplaySessionProvider(
    QStringLiteral("customerDisplaySessionProvider"),
    [](state::Ref& ref, state::Emitter<std::optional<PosLiveSession>> sink) {
        const std::optional<QString> tillId = ref.watch(customerDisplayPairedTillProvider);
        const auto repository = ref.watch(customerDisplayLiveRepositoryProvider);
        if (!tillId || !CustomerDisplayPairing::isPathSegment(*tillId) || !repository) {
            sink.data(std::nullopt);
            return;
        }
        // The dispose callback shares the registration, keeping it alive after this function
        // returns.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
            *tillId, [sink](const std::optional<PosLiveSession>& session) { sink.data(session); },
            [](const QString& message) {
                platform::CrashLog::breadcrumb(QStringLiteral("The paired till's document was skipped: ") + message);
            }));
        ref.onDispose([registration] { registration->remove(); });
    },
    state::Lifetime::Disposable);

} // namespace ravelin
