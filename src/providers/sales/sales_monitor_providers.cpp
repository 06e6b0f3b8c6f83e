#include "providers/sales/sales_monitor_providers.h"

namespace ravelin {

const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider(QStringLiteral("salesMonitorProvider"));

const state::Provider<int> unreadAlertCountProvider(
    QStringLiteral("unreadAlertCountProvider"), [](state::Ref&) { return 0; });

const state::Provider<QStringList> salesAlertBannerProvider(
    QStringLiteral("salesAlertBannerProvider"), [](state::Ref&) { return QStringList(); });

} // namespace ravelin
