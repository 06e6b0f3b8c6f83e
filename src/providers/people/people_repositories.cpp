/*
 * Defines the providers that give the people area its staff, payroll and payroll settings
 * repositories, and hands them to the areas' collection. Other code reads a repository through its
 * provider, so a change of store id reaches it there.
 */
#include "providers/people/people_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/people/firestore_staff_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreStaffRepository>> staffRepositoryProvider =
    repositoryProvider<FirestoreStaffRepository>("staffRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePayrollRepository>> payrollRepositoryProvider =
    repositoryProvider<FirestorePayrollRepository>("payrollRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePayrollConfigRepository>> payrollConfigRepositoryProvider =
    repositoryProvider<FirestorePayrollConfigRepository>("payrollConfigRepositoryProvider");

// A people repository provider defined above must also be added here to join the areas'
// collection.
void addPeopleRepositories(AreaRepositories& repositories)
{
    repositories.add(staffRepositoryProvider);
    repositories.add(payrollRepositoryProvider);
    repositories.add(payrollConfigRepositoryProvider);
}

} // namespace ravelin
