/*
 * Loads the payroll settings from the current store's repository and writes them back. Both ways
 * of saving put the settings in the store first and hold them second, through one step that also
 * supersedes a running read, so a slower load cannot bring older settings back.
 */
#include "providers/people/payroll_config_provider.h"

#include "providers/people/people_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_payroll_config_repository.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<PayrollConfigNotifier> payrollConfigProvider(QStringLiteral("payrollConfigProvider"));

PayrollConfigNotifier::PayrollConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, payrollConfigRepositoryProvider, QStringLiteral("payroll-config-load"))
{
}

QCoro::Task<PayrollConfig> PayrollConfigNotifier::load(const FirestorePayrollConfigRepository& repository) const
{
    return repository.getPayrollConfig();
}

void PayrollConfigNotifier::hold(PayrollConfig config)
{
    supersedeLoad();
    setState(std::move(config));
}

QCoro::Task<> PayrollConfigNotifier::save(PayrollConfig config)
{
    const std::shared_ptr<FirestorePayrollConfigRepository> settings = repository();
    // The notifier may be destroyed while the write is awaited; the guarded pointer is then null
    // and the stored settings are not held.
    const QPointer<PayrollConfigNotifier> self(this);
    co_await settings->savePayrollConfig(config);
    if (self)
        self->hold(std::move(config));
}

QCoro::Task<> PayrollConfigNotifier::saveChanged(PayrollConfig config)
{
    const std::shared_ptr<FirestorePayrollConfigRepository> settings = repository();
    const QPointer<PayrollConfigNotifier> self(this);
    co_await settings->saveChanged(state(), config);
    if (self)
        self->hold(std::move(config));
}

} // namespace ravelin
