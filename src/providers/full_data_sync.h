#pragma once

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Makes the shared lists and settings the areas registered for it load again from the
// store (see FullSyncLists): each is discarded in the order of the areas' registration
// and starts again from its empty or default value; a list something listens to reloads
// at once, any other one when it is next read. Returns at once; each reload reports its
// own failure.
void syncAllFirestoreData(state::ProviderContainer& container);

} // namespace ravelin
