#pragma once

#include "models/online_store/shopify_payout.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDate>
#include <QMap>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifyPayoutsApi;

// An asynchronous list read from the online store, read again on request.
template <typename T>
class RefreshableStoreRead : public state::AsyncNotifier<T> {
public:
    // Loading, with the previous data kept, then a fresh read or its error. A read
    // overtaken by a later refresh or a rebuild is dropped.
    QCoro::Task<> refresh()
    {
        this->supersedeLoad();
        const int generation = this->loadGeneration();
        this->setLoading();
        QPointer<RefreshableStoreRead> self(this);
        std::optional<T> value;
        QString failure;
        try {
            value = co_await fetch(*container_);
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
        if (!self || self->loadGeneration() != generation)
            co_return;
        if (value)
            self->setData(std::move(*value));
        else
            self->setError(failure);
    }

protected:
    // The read outside a build, taking what it needs from the container.
    virtual QCoro::Task<T> fetch(state::ProviderContainer& container) = 0;

    state::ProviderContainer* container_ = nullptr;
};

// The card-payment payouts of the connected store, the failed ones left out; an empty
// list while the store is not connected. Read again whenever the client changes.
class ShopifyPayoutsNotifier : public RefreshableStoreRead<QList<ShopifyPayout>> {
    Q_OBJECT
public:
    // The current list by day; empty while loading or after an error.
    QMap<QDate, ShopifyPayout> payoutsMap() const;
    // Each local calendar day with its payout of the largest net sales, the first of
    // equals.
    static QMap<QDate, ShopifyPayout> buildPayoutsMap(const QList<ShopifyPayout>& payouts);

protected:
    QCoro::Task<QList<ShopifyPayout>> load(state::Ref& ref) override;
    QCoro::Task<QList<ShopifyPayout>> fetch(state::ProviderContainer& container) override;

private:
    static QCoro::Task<QList<ShopifyPayout>> read(std::shared_ptr<ShopifyPayoutsApi> api);
};
extern const state::NotifierProvider<ShopifyPayoutsNotifier> shopifyPayoutsProvider;

// The charges and refunds of the latest paid payouts (the first ten of the payouts
// list). Read when first asked and then only on refresh: it follows neither the
// client nor the payouts list. A payout whose transactions cannot be read is skipped.
class ShopifyPayoutTransactionsNotifier : public RefreshableStoreRead<QList<ShopifyPayoutTransaction>> {
    Q_OBJECT
public:
    static constexpr int kPaidPayoutsRead = 10;

    // Totals per payment method of the current list, largest sales first; empty while
    // loading or after an error.
    QList<MethodStats> methodStats() const;

protected:
    QCoro::Task<QList<ShopifyPayoutTransaction>> load(state::Ref& ref) override;
    QCoro::Task<QList<ShopifyPayoutTransaction>> fetch(state::ProviderContainer& container) override;
};
extern const state::NotifierProvider<ShopifyPayoutTransactionsNotifier> shopifyPayoutTransactionsProvider;

} // namespace ravelin
