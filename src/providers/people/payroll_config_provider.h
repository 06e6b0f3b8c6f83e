#pragma once

#include "models/people/payroll_config.h"
#include "providers/store_loaded_notifier.h"

namespace ravelin {

class FirestorePayrollConfigRepository;

// The payroll settings: the defaults at once, then the stored document, read once per
// build while the store id is set. A failed read leaves the defaults and goes to the
// crash log.
class PayrollConfigNotifier : public StoreLoadedNotifier<PayrollConfig, FirestorePayrollConfigRepository> {
    Q_OBJECT
public:
    PayrollConfigNotifier();

    // Writes the whole document, then holds the settings; a failed write reaches the
    // caller and the held settings stay as they were.
    QCoro::Task<> save(PayrollConfig config);
    // As save, writing only the settings that differ from those held, so that another
    // device's change of other settings survives.
    QCoro::Task<> saveChanged(PayrollConfig config);

protected:
    QCoro::Task<PayrollConfig> load(const FirestorePayrollConfigRepository& repository) const override;

private:
    // Holds the settings once stored, over any read still under way.
    void hold(PayrollConfig config);
};

extern const state::NotifierProvider<PayrollConfigNotifier> payrollConfigProvider;

} // namespace ravelin
