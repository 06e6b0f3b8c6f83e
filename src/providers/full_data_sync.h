#pragma once

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Makes the finance and supplier lists load again from the store: each of the 18
// shared lists and settings is discarded in a fixed order and starts again from its
// empty or default value; a list something listens to reloads at once, any other one
// when it is next read. Returns at once; each reload reports its own failure.
void syncAllFirestoreData(state::ProviderContainer& container);

} // namespace ravelin
