/*
 * Works out lists of customer requests from the full list in customerRequestsProvider: the stale
 * ones, those needing contact with their count, and the open ones of a variant. The last three
 * follow that list alone. Staleness also moves with the clock, so its notifier has two ways in:
 * build, when something it watches changes, and recount, when its timer fires. Both end in
 * staleCustomerRequests and set the timer again.
 */
#include "providers/purchasing/customer_requests_providers.h"

#include "providers/device_providers.h"
#include "providers/purchasing/customer_requests_notifier.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

QList<CustomerRequest> staleCustomerRequests(const QList<CustomerRequest>& requests, const QDateTime& at)
{
    // An invalid time gives no day to count from, so nothing is called stale.
    if (!at.isValid())
        return {};
    const qint64 atMs = at.toMSecsSinceEpoch();
    // The bound is inclusive: a request at 13 days is left out, one at 14 is listed.
    const auto isStale = [atMs](const CustomerRequest& request) {
        return request.isOpen() && !request.longTerm && request.daysSinceUpdate(atMs) >= StaleRequestsNotifier::kStaleDays;
    };
    // Sized once: the requests are large, and a growing list moves them each time.
    QList<CustomerRequest> stale;
    stale.reserve(std::count_if(requests.cbegin(), requests.cend(), isStale));
    for (const CustomerRequest& request : requests) {
        if (isStale(request))
            stale.append(request);
    }
    return stale;
}

QList<CustomerRequest> StaleRequestsNotifier::build(state::Ref& ref)
{
    // Kept for recount, which the timer calls with no ref at hand.
    container_ = &ref.container();
    const QList<CustomerRequest> requests = ref.watch(customerRequestsProvider);
    const std::function<QDateTime()> clock = ref.watch(clockProvider);
    if (!timer_)
        timer_ = ref.watch(timerFactoryProvider)();
    // Should the callback outlive the notifier, the pointer is null and nothing runs.
    QPointer<StaleRequestsNotifier> self(this);
    timer_->start(kRecount, [self] {
        if (self)
            self->recount();
    });
    return staleCustomerRequests(requests, clock());
}

void StaleRequestsNotifier::recount()
{
    // Reads, not watches: build already holds the subscriptions, and this only replaces the value.
    setState(staleCustomerRequests(container_->read(customerRequestsProvider), container_->read(clockProvider)()));
    QPointer<StaleRequestsNotifier> self(this);
    // The timer fires once, so each recount has to start the next.
    timer_->start(kRecount, [self] {
        if (self)
            self->recount();
    });
}

const state::NotifierProvider<StaleRequestsNotifier> staleRequestsProvider(QStringLiteral("staleRequestsProvider"));

const state::Provider<QList<CustomerRequest>> requestsNeedingContactProvider(
    QStringLiteral("requestsNeedingContactProvider"), [](state::Ref& ref) {
        const QList<CustomerRequest>& requests = ref.watch(customerRequestsProvider);
        QList<CustomerRequest> waiting;
        waiting.reserve(std::count_if(requests.cbegin(), requests.cend(), [](const CustomerRequest& r) { return r.needsContact(); }));
        for (const CustomerRequest& request : requests) {
            if (request.needsContact())
                waiting.append(request);
        }
        return waiting;
    });

const state::Provider<int> requestsNeedingContactCountProvider(QStringLiteral("requestsNeedingContactCountProvider"),
    [](state::Ref& ref) { return int(ref.watch(requestsNeedingContactProvider).size()); });

const state::Family<state::Provider<QList<CustomerRequest>>, QString> requestsForVariantProvider(
    QStringLiteral("requestsForVariantProvider"), [](state::Ref& ref, const QString& variantId) {
        QList<CustomerRequest> open;
        for (const CustomerRequest& request : ref.watch(customerRequestsProvider)) {
            if (request.isOpen() && request.variantId == variantId)
                open.append(request);
        }
        return open;
    });

} // namespace ravelin
