#include "providers/people/people_logic.h"

#include "models/store_configuration.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/full_sync_lists.h"
#include "providers/people/employees_provider.h"
#include "providers/people/payroll_config_provider.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "providers/people/shop_hours_provider.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "repositories/record_references.h"

namespace ravelin {

void registerPeopleLogic(AreaRegistry& registry)
{
    addPeopleRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(employeesProvider);
    fullSync.add(payrollRunsProvider);
    fullSync.add(payrollConfigProvider);
    // Worked time, shifts and absences name their employee, which is deleted only
    // while none of them does.
    RecordReferences& references = registry.references();
    references.add(FirestorePayrollRepository::kEmployees, FirestoreStaffRepository::kTimeEntries, TimeEntry::kEmployeeId);
    references.add(FirestorePayrollRepository::kEmployees, FirestoreStaffRepository::kRosterShifts, RosterShift::kEmployeeId);
    references.add(FirestorePayrollRepository::kEmployees, FirestoreStaffRepository::kAbsences, Absence::kEmployeeId);
    // The shop hours travel with the store configuration, kept by the mirror under
    // their own keys.
    registry.settings().addPart(StoreConfiguration::kShopHours, reloadHolder<shopHoursConfigProvider>);
}

} // namespace ravelin
