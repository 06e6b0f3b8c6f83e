/*
 * Defines the one provider object through which the chosen period is shared.
 */
#include "providers/accounting/accounting_period_provider.h"

namespace ravelin {

const state::NotifierProvider<AccountingPeriodNotifier> accountingPeriodProvider(QStringLiteral("accountingPeriodProvider"));

} // namespace ravelin
