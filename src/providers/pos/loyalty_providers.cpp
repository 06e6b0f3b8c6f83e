/*
 * Loads a customer's loyalty account, awards and redeems points on it, keeps the list of accounts
 * live and values the points outstanding. Writes go through the loyalty repository, after which
 * the account notifier either shows the account read back or is invalidated to load again. The
 * liability is computed from the live list and the redemption rate, so it follows changes to
 * either.
 */
#include "providers/pos/loyalty_providers.h"

#include "models/pos/loyalty_rules.h"

#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_repositories.h"
#include "providers/pos/pos_settings.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "utils/pence.h"

namespace ravelin {

const state::Family<state::NotifierProvider<LoyaltyAccountNotifier>, QString> loyaltyAccountProvider(
    QStringLiteral("loyaltyAccountProvider"),
    [](state::Ref&, const QString& customerId) { return std::make_unique<LoyaltyAccountNotifier>(customerId); },
    state::Lifetime::Disposable);

QCoro::Task<std::optional<LoyaltyAccount>> LoyaltyAccountNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const std::shared_ptr<FirestoreLoyaltyRepository> repository = ref.watch(loyaltyRepositoryProvider);
    // A sale without a customer has an empty id: it shows no account and asks the repository
    // nothing.
    if (customerId_.isEmpty())
        co_return std::nullopt;
    co_return co_await repository->get(customerId_);
}

QCoro::Task<std::optional<LoyaltyAccount>> LoyaltyAccountNotifier::awardPoints(std::optional<QString> customerEmail,
    QString customerName, qint64 saleValuePence, QString saleStep, std::optional<qint64> earnRate)
{
    if (customerId_.isEmpty())
        co_return std::nullopt;
    // Everything the writes need is taken now: nothing may listen to this account, and
    // the notifier can be dropped while they run.
    const QPointer<LoyaltyAccountNotifier> self(this);
    const QString customerId = customerId_;
    const std::shared_ptr<FirestoreLoyaltyRepository> repository = container_->read(loyaltyRepositoryProvider);
    // A rate passed by the caller takes precedence over the setting, which is read only when none
    // is given.
    const qint64 points = loyalty_rules::pointsEarned(
        earnRate.value_or(container_->notifier(loyaltyEarnRateProvider).state()), saleValuePence);
    const QDateTime now = container_->read(clockProvider)();
    co_await repository->awardPoints(customerId, customerName, customerEmail, points, saleValuePence, now, saleStep);
    // The account is read back rather than worked out from the points, so what is shown and
    // returned is what the repository holds after the write.
    std::optional<LoyaltyAccount> account = co_await repository->get(customerId);
    // Null if the notifier was dropped during the awaits; the caller still gets the account.
    if (self) {
        self->supersedeLoad();
        self->setData(account);
    }
    co_return account;
}

QCoro::Task<> LoyaltyAccountNotifier::redeemPoints(qint64 points, QString saleStep)
{
    // Zero or negative points end here without a write or an error.
    if (customerId_.isEmpty() || points <= 0)
        co_return;
    const QPointer<LoyaltyAccountNotifier> self(this);
    // Copied to a local because the notifier, and its members with it, may be gone when the write
    // returns.
    state::ProviderContainer* container = container_;
    const QString customerId = customerId_;
    const std::shared_ptr<FirestoreLoyaltyRepository> repository = container->read(loyaltyRepositoryProvider);
    const QDateTime now = container->read(clockProvider)();
    co_await repository->redeemPoints(customerId, points, now, saleStep);
    if (self)
        container->invalidate(loyaltyAccountProvider(customerId));
}

QCoro::Task<bool> LoyaltyAccountNotifier::hasSaleStep(QString saleStep)
{
    const std::shared_ptr<FirestoreLoyaltyRepository> repository = container_->read(loyaltyRepositoryProvider);
    co_return co_await repository->hasSaleStep(customerId_, std::move(saleStep));
}

const state::NotifierProvider<AllLoyaltyAccountsNotifier> allLoyaltyAccountsProvider(
    QStringLiteral("allLoyaltyAccountsProvider"));

AllLoyaltyAccountsNotifier::AllLoyaltyAccountsNotifier() : StoreLiveListNotifier(loyaltyRepositoryProvider) {}

platform::ListenerRegistration AllLoyaltyAccountsNotifier::watch(const FirestoreLoyaltyRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
}

void AllLoyaltyAccountsNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("loyalty-accounts-stream"));
}

const state::Provider<double> loyaltyLiabilityProvider(QStringLiteral("loyaltyLiabilityProvider"), [](state::Ref& ref) {
    // Both inputs are watched before the early return, so the result stays tied to the accounts
    // even while the rate is zero.
    const double rate = ref.watch(accountingConfigProvider).config.loyaltyRedemptionRate;
    const QList<LoyaltyAccount> accounts = ref.watch(allLoyaltyAccountsProvider);
    // Written as a negation so that a rate that is not a number also gives 0; a test for rate <= 0
    // would let it through.
    if (!(rate > 0))
        return 0.0;
    qint64 points = 0;
    for (const LoyaltyAccount& account : accounts) {
        // Balances below 1 are left out, so one customer's negative balance does not reduce what
        // is owed to others: 500, -200 and 0 sum to 500, which at a rate of 0.01 gives 5.0.
        if (account.pointsBalance >= 1)
            points = pence::add(points, account.pointsBalance);
    }
    // The points are summed as integers and multiplied once, so rounding does not build up per
    // account.
    return double(points) * rate;
});

} // namespace ravelin
