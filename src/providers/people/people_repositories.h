#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestorePayrollConfigRepository;
class FirestorePayrollRepository;
class FirestoreStaffRepository;

// The people area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreStaffRepository>> staffRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePayrollRepository>> payrollRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePayrollConfigRepository>> payrollConfigRepositoryProvider;

// Adds each of them to the areas' repositories.
void addPeopleRepositories(AreaRepositories& repositories);

} // namespace ravelin
