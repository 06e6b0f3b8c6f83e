#include "screens/shell/nav_badges.h"

#include "design/widgets/material_icon.h"
#include "providers/bar/bar_tab_providers.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/orders/orders_providers.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/sales/sales_monitor_providers.h"
#include "state/provider_container.h"

namespace ravelin::shell {

namespace {

struct CountSource {
    const char* path;
    const state::Provider<int>* count;
    bool orange;
    bool onTabStrip;
};

const CountSource kSources[] = {
    {"/sales-monitor", &unreadAlertCountProvider, false, true},
    {"/price-labels", &pendingPriceLabelCountProvider, true, true},
    {"/orders", &unfulfilledOrdersCountProvider, false, true},
    {"/bar-tabs", &openBarTabsCountProvider, false, true},
    {"/suppliers/due-diligence", &complianceActionCountProvider, true, false},
    {"/suppliers/requests", &requestsNeedingContactCountProvider, true, false},
};

// Keeps the badge's subscription for as long as the badge lives.
class CountFollower : public QObject {
public:
    CountFollower(ui::IconBadge* badge, const state::Provider<int>& count, state::ProviderContainer& container)
        : QObject(badge)
    {
        watch_ = container.listen(
            count, [badge](const auto&, const int& n) { badge->setCount(n); }, true, this);
    }

private:
    state::Subscription watch_;
};

} // namespace

void followCount(ui::IconBadge* badge, const QString& path, BadgePlace place, state::ProviderContainer& container)
{
    for (const CountSource& source : kSources) {
        if (path != QLatin1String(source.path) || (place == BadgePlace::TabStrip && !source.onTabStrip))
            continue;
        if (source.orange)
            badge->setBadgeColor(kOrangeBadge);
        new CountFollower(badge, *source.count, container);
        return;
    }
}

} // namespace ravelin::shell
