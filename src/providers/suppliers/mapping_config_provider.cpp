#include "providers/suppliers/mapping_config_provider.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<MappingConfigNotifier> mappingConfigProvider(QStringLiteral("mappingConfigProvider"));

namespace {

const QString kSaveFailed = QStringLiteral("Could not save the substitution: ");

MappingConfig withEntry(MappingConfig config, const QString& supplierId, const NameSubstitutions& entries)
{
    if (entries.isEmpty())
        config.supplierSubstitutions.remove(supplierId);
    else
        config.supplierSubstitutions.insert(supplierId, entries);
    return config;
}

} // namespace

MappingConfig MappingConfigNotifier::build(state::Ref& ref)
{
    ++generation_;
    ref.onDispose([this] { ++generation_; });
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(mappingConfigRepositoryProvider);
    stored_ = {};
    savedDuringLoad_.clear();
    pending_.clear();
    problem_.clear();
    load_ = storeId_.isEmpty() ? Load::loaded : Load::loading;
    return {};
}

void MappingConfigNotifier::didBuild(state::Ref&)
{
    if (!storeId_.isEmpty())
        startLoad();
}

void MappingConfigNotifier::startLoad()
{
    load_ = Load::loading;
    savedDuringLoad_.clear();
    platform::startDetached(load(QPointer(this), generation_, repository_), QStringLiteral("mapping-config-load"));
}

QCoro::Task<> MappingConfigNotifier::load(
    QPointer<MappingConfigNotifier> self, int generation, std::shared_ptr<FirestoreMappingConfigRepository> repository)
{
    std::optional<MappingConfig> read;
    QString problem;
    try {
        read = co_await repository->get();
    } catch (const std::exception& e) {
        problem = errorMessage(e);
        platform::CrashLog::record(QStringLiteral("The matching vocabulary could not be read: ") + problem, QString(),
            QStringLiteral("mapping-config-load"));
    }
    if (!self || self->generation_ != generation)
        co_return;
    if (!read) {
        self->load_ = Load::failed;
        self->problem_ = problem;
        co_return;
    }
    MappingConfig stored = *read;
    for (auto it = self->savedDuringLoad_.cbegin(); it != self->savedDuringLoad_.cend(); ++it)
        stored = withEntry(std::move(stored), it.key(), it.value());
    self->stored_ = std::move(stored);
    self->load_ = Load::loaded;
    self->showWithPending();
}

QCoro::Task<> MappingConfigNotifier::addSupplierSubstitution(QString supplierId, QString from, QString to)
{
    const Change apply = [supplierId, from, to](const MappingConfig& config) {
        return config.withSubstitution(supplierId, from, to);
    };
    co_await change(supplierId, apply);
}

QCoro::Task<> MappingConfigNotifier::removeSupplierSubstitution(QString supplierId, QString from)
{
    const Change apply = [supplierId, from](const MappingConfig& config) {
        return config.withoutSubstitution(supplierId, from);
    };
    co_await change(supplierId, apply);
}

void MappingConfigNotifier::showWithPending()
{
    MappingConfig shown = stored_;
    for (const Pending& pending : pending_)
        shown = pending.apply(shown);
    setState(std::move(shown));
}

QCoro::Task<> MappingConfigNotifier::change(QString supplierId, Change apply)
{
    if (load_ == Load::loading && !storeId_.isEmpty())
        throw Error(kSaveFailed + QStringLiteral("the word substitutions are still loading; try again in a moment."));
    if (load_ == Load::failed) {
        const QString problem = problem_;
        startLoad();
        throw Error(kSaveFailed + QStringLiteral("the word substitutions could not be read: ") + problem);
    }
    QPointer self(this);
    const int generation = generation_;
    const int id = ++lastChange_;
    const std::shared_ptr<FirestoreMappingConfigRepository> repository = repository_;
    pending_.append({id, apply});
    showWithPending();

    auto turn = turns_.take();
    co_await turn;
    if (!self)
        co_return;
    // Every change before this one has been saved or taken back by now.
    const NameSubstitutions entries = apply(stored_).substitutionsOf(supplierId);
    QString failure;
    try {
        co_await repository->saveSupplierSubstitutions(supplierId, entries);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    turns_.release();
    pending_.removeIf([id](const Pending& pending) { return pending.id == id; });
    if (generation == generation_) {
        if (failure.isEmpty()) {
            stored_ = withEntry(stored_, supplierId, entries);
            if (load_ == Load::loading)
                savedDuringLoad_.insert(supplierId, entries);
        }
        showWithPending();
    }
    if (!failure.isEmpty())
        throw Error(kSaveFailed + failure);
}

} // namespace ravelin
