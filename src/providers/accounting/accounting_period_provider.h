#pragma once

#include "models/accounting/accounting_period.h"
#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin {

// The period chosen with the accounting screen's chips; "This Month" at each start of
// the program, never stored.
class AccountingPeriodNotifier : public state::Notifier<AccountingPeriod> {
    Q_OBJECT
public:
    AccountingPeriod build(state::Ref&) override { return AccountingPeriod::thisMonth; }
    void set(AccountingPeriod period) { setState(period); }
};
extern const state::NotifierProvider<AccountingPeriodNotifier> accountingPeriodProvider;

} // namespace ravelin
