#pragma once

#include "models/purchasing/customer_request.h"
#include "platform/one_shot_timer.h"
#include "state/notifier.h"
#include "state/provider_container.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {

// Open, not long-term requests untouched for 14 days or more, counted against the
// time the list was last worked out: whenever the requests change, and every hour.
class StaleRequestsNotifier : public state::Notifier<QList<CustomerRequest>> {
    Q_OBJECT
public:
    static constexpr int kStaleDays = 14;
    static constexpr std::chrono::hours kRecount{1};

    QList<CustomerRequest> build(state::Ref& ref) override;

private:
    void recount();

    state::ProviderContainer* container_ = nullptr;
    std::unique_ptr<platform::OneShotTimer> timer_;
};

// The requests stale at the time given, in the list's order.
QList<CustomerRequest> staleCustomerRequests(const QList<CustomerRequest>& requests, const QDateTime& at);

extern const state::NotifierProvider<StaleRequestsNotifier> staleRequestsProvider;
// Arrived requests whose customer has not been contacted, long-term ones included.
extern const state::Provider<QList<CustomerRequest>> requestsNeedingContactProvider;
// Their number: the navigation's badge of the requests.
extern const state::Provider<int> requestsNeedingContactCountProvider;
// The open requests of a shop variant, by its id.
extern const state::Family<state::Provider<QList<CustomerRequest>>, QString> requestsForVariantProvider;

} // namespace ravelin
