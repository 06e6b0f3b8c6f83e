/*
 * Holds the accounting settings in memory and keeps them in step with the stored document. A build
 * gives the defaults at once, then didBuild() starts a detached read whose outcome apply() puts
 * into the state. Builds, disposal, reloads and saves raise generation_, and a read begun under an
 * older number drops its result, so the latest request wins. loaded() builds on this by waiting
 * for the state to leave loading.
 */
#include "providers/accounting_config_provider.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/repository_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_accounting_config_repository.h"
#include "state/provider_container.h"

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreAccountingConfigRepository>> accountingConfigRepositoryProvider =
    repositoryProvider<FirestoreAccountingConfigRepository>("accountingConfigRepositoryProvider");

const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider(
    QStringLiteral("accountingConfigProvider"));

namespace {

constexpr std::chrono::seconds kLoadWait(60);

QString unreadable(const QString& reason)
{
    return QStringLiteral("The accounting settings could not be read: ") + reason;
}

} // namespace

AccountingConfigState AccountingConfigNotifier::build(state::Ref& ref)
{
    ++generation_;
    ref.onDispose([this] { ++generation_; });
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(accountingConfigRepositoryProvider);
    // Without a store id there is no document to read, so the defaults count as loaded and
    // loaded() returns them without waiting.
    return {AccountingConfig(), storeId_.isEmpty() ? AccountingConfigState::Load::loaded : AccountingConfigState::Load::loading,
        QString()};
}

void AccountingConfigNotifier::didBuild(state::Ref&)
{
    if (storeId_.isEmpty())
        return;
    platform::startDetached(apply(QPointer(this), generation_, repository_), QStringLiteral("accounting-config-load"));
}

// Static and given its own copies because the notifier can be destroyed while the read is
// suspended: self is checked before use, and the shared pointer keeps the repository alive.
QCoro::Task<> AccountingConfigNotifier::apply(
    QPointer<AccountingConfigNotifier> self, int generation, std::shared_ptr<FirestoreAccountingConfigRepository> repository)
{
    AccountingConfigState next;
    try {
        AccountingConfig::Reading reading = co_await repository->read();
        next = {std::move(reading.config), AccountingConfigState::Load::loaded, std::move(reading.problem)};
    } catch (const std::exception& e) {
        next = {AccountingConfig(), AccountingConfigState::Load::failed, errorMessage(e)};
    }
    // Comes before the generation check, so a problem met by an outdated read is still recorded.
    if (!next.problem.isEmpty())
        platform::CrashLog::record(unreadable(next.problem), QString(), QStringLiteral("accounting-config-load"));
    // A read started at generation 3 is dropped if a save has since made it 4.
    if (self && self->generation_ == generation)
        self->setState(std::move(next));
}

void AccountingConfigNotifier::reload()
{
    if (storeId_.isEmpty())
        return;
    const int generation = ++generation_;
    // The settings held so far stay readable during the new read.
    setState({state().config, AccountingConfigState::Load::loading, QString()});
    platform::startDetached(apply(QPointer(this), generation, repository_), QStringLiteral("accounting-config-load"));
}

QCoro::Task<> AccountingConfigNotifier::save(AccountingConfig config)
{
    // A load still under way would put back what this replaces.
    ++generation_;
    setState({config, AccountingConfigState::Load::loaded, QString()});
    // This copy keeps the repository alive until the write ends, even if a rebuild replaces the
    // member.
    const std::shared_ptr<FirestoreAccountingConfigRepository> repository = repository_;
    co_await repository->save(std::move(config));
}

QCoro::Task<AccountingConfig> AccountingConfigNotifier::loaded()
{
    QPointer self(this);
    if (!state().isLoading() && !state().isWhole())
        reload();
    // The time limit covers one wait for a change; a change that leaves the state loading starts
    // another.
    while (self && self->state().isLoading()) {
        if (!co_await qCoro(self.data(), &AccountingConfigNotifier::changed, kLoadWait))
            throw Error(unreadable(QStringLiteral("the store did not answer in time.")));
    }
    if (!self)
        throw Error(unreadable(QStringLiteral("the program is closing.")));
    const AccountingConfigState& held = self->state();
    if (!held.isWhole())
        throw Error(unreadable(held.problem));
    co_return held.config;
}

} // namespace ravelin
