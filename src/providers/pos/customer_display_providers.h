#pragma once

#include "models/pos/pos_live_models.h"
#include "state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace ravelin {

class FirestorePosLiveRepository;

// The display device's side of the customer display. The store the paired till's
// document is in: the paired store when set, else this device's own store (empty when
// it has none).
extern const state::Provider<QString> customerDisplayStoreIdProvider;
// The live documents of that store; none while the store id is empty.
extern const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> customerDisplayLiveRepositoryProvider;
// The paired till's document, live, while a till is paired and the repository exists;
// otherwise a single none. A document that cannot be decoded leaves the last one.
extern const state::StreamProvider<std::optional<PosLiveSession>> customerDisplaySessionProvider;

} // namespace ravelin
