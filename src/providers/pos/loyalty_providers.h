#pragma once

#include "models/pos/loyalty_account.h"
#include "providers/store_live_list_notifier.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreLoyaltyRepository;

// The loyalty account of one customer: none for an empty customer id or a customer
// without an account, else the repository's read; read again when the store changes.
class LoyaltyAccountNotifier : public state::AsyncNotifier<std::optional<LoyaltyAccount>> {
    Q_OBJECT
public:
    explicit LoyaltyAccountNotifier(QString customerId) : customerId_(std::move(customerId)) {}

    // Points at the earn rate per whole pound of the sale value, with the spend, in one
    // merge write; gives the account as read after it (none for an empty customer id).
    // A failed write reaches the caller. With a sale step the write counts once for it
    // (see FirestoreLoyaltyRepository). The earn rate is the sale's, as set when it was
    // paid; without one, the rate set now.
    QCoro::Task<std::optional<LoyaltyAccount>> awardPoints(std::optional<QString> customerEmail, QString customerName,
        qint64 saleValuePence, QString saleStep = {}, std::optional<qint64> earnRate = std::nullopt);
    // Deducts the points, whatever the balance (the redemption dialog bounds them), and
    // reads the account again; nothing for an empty id or points of 0 or less.
    QCoro::Task<> redeemPoints(qint64 points, QString saleStep = {});
    // Whether the sale step was written to this account.
    QCoro::Task<bool> hasSaleStep(QString saleStep);

protected:
    QCoro::Task<std::optional<LoyaltyAccount>> load(state::Ref& ref) override;

private:
    QString customerId_;
    state::ProviderContainer* container_ = nullptr;
};

// One member per customer id text, dropped once nothing listens to it, so attaching a
// customer again reads a fresh account.
extern const state::Family<state::NotifierProvider<LoyaltyAccountNotifier>, QString> loyaltyAccountProvider;

// Every loyalty account of the store, kept live while signed in.
class AllLoyaltyAccountsNotifier : public StoreLiveListNotifier<LoyaltyAccount, FirestoreLoyaltyRepository> {
    Q_OBJECT
public:
    AllLoyaltyAccountsNotifier();

protected:
    platform::ListenerRegistration watch(const FirestoreLoyaltyRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<AllLoyaltyAccountsNotifier> allLoyaltyAccountsProvider;

// The outstanding points in pounds: the positive balances × the accounting settings'
// redemption rate; 0 while the rate is 0 or less.
extern const state::Provider<double> loyaltyLiabilityProvider;

} // namespace ravelin
