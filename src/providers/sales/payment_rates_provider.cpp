/*
 * Holds the current store's card-fee rates and writes changes back to the stored document. A build
 * takes the store id, repository and clock and answers at once with no rates; a detached load then
 * reads the document and sets the state. Saving and removing a rate share one routine, which waits
 * its turn and then reads, applies and saves in a bounded loop. Load and change both remember the
 * generation they began under and publish only while it still stands.
 */
#include "providers/sales/payment_rates_provider.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/sales/sales_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<PaymentRatesNotifier> paymentRatesProvider(QStringLiteral("paymentRatesProvider"));

namespace {

// Reads of a document another device keeps changing before this device's change lands.
constexpr int kPaymentRatesWriteRounds = 5;

bool paymentRatesWrittenMeanwhile(const platform::WritePreconditionError& e)
{
    // Either reason means another writer came first, so change() goes round again; it rethrows a
    // failure with any other reason.
    return e.reason() == platform::WritePreconditionError::Reason::Changed
        || e.reason() == platform::WritePreconditionError::Reason::AlreadyExists;
}

// Ends a turn of the queue however the turn's work ends.
struct PaymentRatesTurn {
    std::shared_ptr<TurnQueue> queue;
    // Runs on a normal end and on an exception alike; without it one failed save would leave the
    // later changes waiting.
    ~PaymentRatesTurn() { queue->release(); }
};

} // namespace

PaymentRates PaymentRatesNotifier::build(state::Ref& ref)
{
    ++generation_;
    // Counted up on disposal as well as on build, so work begun for an earlier store cannot set
    // its rates here.
    ref.onDispose([this] { ++generation_; });
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(paymentRatesRepositoryProvider);
    clock_ = ref.watch(clockProvider);
    // With no store id there is nothing to read, so the state counts as loaded from the start.
    return PaymentRates{std::nullopt, storeId_.isEmpty()};
}

void PaymentRatesNotifier::didBuild(state::Ref&)
{
    if (!storeId_.isEmpty())
        platform::startDetached(load(QPointer(this), generation_, repository_), QStringLiteral("payment-rates-load"));
}

QCoro::Task<> PaymentRatesNotifier::load(
    QPointer<PaymentRatesNotifier> self, int generation, std::shared_ptr<FirestorePaymentRatesRepository> repository)
{
    std::optional<PaymentRateConfig> config;
    try {
        config = (co_await repository->get()).config;
    } catch (...) {
        platform::CrashLog::record(QStringLiteral("The card-fee rates could not be read: ")
                + errorMessage(std::current_exception()),
            QString(), QStringLiteral("payment-rates-load"));
    }
    // After a failed read this still sets loaded, with no configuration, so the wait ends either
    // way.
    if (self && self->generation_ == generation)
        self->setState(PaymentRates{std::move(config), true});
}

QCoro::Task<> PaymentRatesNotifier::saveRate(PaymentMethodRate rate)
{
    const Change apply = [rate](const PaymentRateConfig& config, const QDateTime& now) { return config.withRate(rate, now); };
    co_await change(apply);
}

QCoro::Task<> PaymentRatesNotifier::removeRate(QString method)
{
    if (!state().config)
        co_return;
    const Change apply = [method](const PaymentRateConfig& config, const QDateTime& now) {
        return config.withoutRate(method, now);
    };
    co_await change(apply);
}

QCoro::Task<> PaymentRatesNotifier::change(Change apply)
{
    if (storeId_.isEmpty())
        throw Error(FirestoreRepository::kNoStoreError);
    // Copied before the first wait: the notifier may be gone or rebuilt for another store by the
    // time the turn comes.
    QPointer self(this);
    const int generation = generation_;
    const std::shared_ptr<FirestorePaymentRatesRepository> repository = repository_;
    const std::function<QDateTime()> clock = clock_;
    const std::shared_ptr<TurnQueue> turns = turns_;
    auto turn = turns->take();
    co_await turn;
    const PaymentRatesTurn ending{turns};
    std::optional<PaymentRateConfig> written;
    // A round skipped for want of a version counts too: two such rounds leave three tries at
    // saving.
    for (int round = 0; round < kPaymentRatesWriteRounds && !written; ++round) {
        const FirestorePaymentRatesRepository::Stored read = co_await repository->get();
        // A document this device still has a write of on its way has no version to hold
        // the next write to: read again.
        if (read.exists && read.updateTime.isEmpty())
            continue;
        // Applied afresh each round to what was just read; a missing configuration starts from an
        // empty one.
        PaymentRateConfig next = apply(read.config.value_or(PaymentRateConfig{}), clock());
        try {
            co_await repository->save(next, read);
            written = std::move(next);
        } catch (const platform::WritePreconditionError& e) {
            // Another device wrote it since it was read: apply the change to theirs.
            if (!paymentRatesWrittenMeanwhile(e))
                throw;
        }
    }
    if (!written)
        throw Error(QStringLiteral("the stored rates kept changing while this change was saved."));
    // If the store changed meanwhile, the write has still landed in the earlier store's document,
    // and only the state is left alone.
    if (self && self->generation_ == generation)
        self->setState(PaymentRates{std::move(written), true});
}

} // namespace ravelin
