/*
 * Loads the online store's customers, keeps the list in step with deletions, and feeds it to a
 * search index built in the background. The client found by the last load serves refreshes and
 * deletions; each call holds its own share of it, so a change of client does not end the life of
 * one in use. The notifier may be gone after a wait, so refresh and the deletions check for that
 * before they touch the state.
 */
#include "providers/orders/customers_provider.h"

#include "platform/background.h"
#include "providers/orders/shopify_customers_api_provider.h"
#include "services/orders/shopify_customers_api.h"
#include "state/provider_container.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace ravelin {

const state::NotifierProvider<CustomersNotifier> customersProvider(QStringLiteral("customersProvider"));

QCoro::Task<QList<ShopifyCustomer>> CustomersNotifier::load(state::Ref& ref)
{
    api_ = ref.watch(shopifyCustomersApiProvider);
    const std::shared_ptr<ShopifyCustomersApi> customers = api_;
    if (!customers)
        co_return QList<ShopifyCustomer>();
    co_return co_await customers->getCustomers();
}

QCoro::Task<> CustomersNotifier::refresh()
{
    supersedeLoad();
    // Read after supersedeLoad, so that it stands for this refresh; a different number after the
    // wait means a later load has taken over.
    const int generation = loadGeneration();
    setLoading();
    const QPointer<CustomersNotifier> self(this);
    const std::shared_ptr<ShopifyCustomersApi> api = api_;
    // Stays unset only on failure, which keeps a store without customers apart from a load that
    // failed.
    std::optional<QList<ShopifyCustomer>> customers;
    QString failure;
    try {
        if (api)
            customers = co_await api->getCustomers();
        else
            customers = QList<ShopifyCustomer>();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The pointer is tested first, since the generation cannot be read from a notifier that is
    // gone. An outdated answer is dropped, whether it is a list or a failure.
    if (!self || self->loadGeneration() != generation)
        co_return;
    if (customers)
        self->setData(std::move(*customers));
    else
        self->setError(failure);
}

void CustomersNotifier::dropCustomers(const QSet<QString>& ids)
{
    const QList<ShopifyCustomer>* current = state().valueOrNull();
    if (!current || ids.isEmpty())
        return;
    // Built apart from the state, because current points into it until setData replaces it. The
    // store's order is kept.
    QList<ShopifyCustomer> kept;
    kept.reserve(current->size());
    std::copy_if(current->begin(), current->end(), std::back_inserter(kept),
        [&](const ShopifyCustomer& customer) { return !ids.contains(customer.id); });
    setData(std::move(kept));
}

QCoro::Task<> CustomersNotifier::deleteCustomer(QString customerId)
{
    const std::shared_ptr<ShopifyCustomersApi> api = api_;
    if (!api)
        co_return;
    const QPointer<CustomersNotifier> self(this);
    // A refusal throws from here, past the removal below.
    co_await api->deleteCustomer(customerId);
    if (self)
        self->dropCustomers({customerId});
}

QCoro::Task<> CustomersNotifier::bulkDeleteCustomers(
    QList<QString> customerIds, std::function<void(int done, int total)> progress)
{
    const std::shared_ptr<ShopifyCustomersApi> api = api_;
    if (!api || customerIds.isEmpty())
        co_return;
    const QPointer<CustomersNotifier> self(this);
    QSet<QString> deleted;
    QSet<QString> failedIds;
    QStringList failures;
    const int total = int(customerIds.size());
    // A few at a time: hundreds at once would leave most of them throttled.
    for (int start = 0; start < total; start += kDeletionsAtOnce) {
        // Ten customers go as 4, 4 and 2, and progress hears 4, 8 and 10.
        const int end = std::min(total, start + kDeletionsAtOnce);
        std::vector<QCoro::Task<>> running;
        // A task starts when it is created, so the whole group is with the store before the first
        // wait.
        for (int i = start; i < end; ++i)
            running.push_back(api->deleteCustomer(customerIds[i]));
        for (int i = start; i < end; ++i) {
            try {
                // Each failure is caught on its own, so the rest of the group is still waited for
                // and the next group starts only when this one has ended.
                co_await std::move(running[size_t(i - start)]);
                deleted.insert(customerIds[i]);
            } catch (...) {
                failedIds.insert(customerIds[i]);
                failures.append(errorMessage(std::current_exception()));
            }
        }
        // Progress counts failed deletions as finished too, and is no longer called once the
        // notifier is gone; the remaining deletions still run.
        if (progress && self)
            progress(end, total);
    }
    if (!self)
        co_return;
    // Done before the throw, so the list is right even when some failed. With two refusals out of
    // ten, eight customers leave the list, the message starts with "2 deletion(s) failed: ", and
    // failedIds holds the two.
    self->dropCustomers(deleted);
    if (!failures.isEmpty())
        throw BulkDeleteError(
            QString::number(failures.size()) + QStringLiteral(" deletion(s) failed: ") + failures.first(), failedIds);
}

namespace {

// The list alone, so that a change of only the loading state builds no index.
const state::Provider<std::optional<QList<ShopifyCustomer>>> loadedCustomersProvider(
    QStringLiteral("loadedCustomersProvider"), [](state::Ref& ref) { return ref.watch(customersProvider).value(); });

} // namespace

const state::FutureProvider<std::shared_ptr<const CustomerListIndex>> customerListIndexProvider(
    QStringLiteral("customerListIndexProvider"), [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const CustomerListIndex>> {
        // The watch at the end is evaluated before this inner coroutine starts, so ref is not used
        // after a wait. The list comes in as a parameter, not a capture, because a coroutine's
        // parameters live in its frame while the lambda itself is gone after the call.
        return [](std::optional<QList<ShopifyCustomer>> list) -> QCoro::Task<std::shared_ptr<const CustomerListIndex>> {
            if (!list)
                co_return std::shared_ptr<const CustomerListIndex>();
            // The job owns its list, so the background thread reads nothing of the provider's
            // state.
            auto build = [list = std::move(*list)] { return std::make_shared<const CustomerListIndex>(list); };
            co_return co_await platform::runInBackground(std::move(build));
        }(ref.watch(loadedCustomersProvider));
    });

} // namespace ravelin
