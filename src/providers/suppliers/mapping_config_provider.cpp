#include "providers/suppliers/mapping_config_provider.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<MappingConfigNotifier> mappingConfigProvider(QStringLiteral("mappingConfigProvider"));

const state::Provider<bool> mappingConfigReadProvider(QStringLiteral("mappingConfigReadProvider"), [](state::Ref& ref) {
    ref.watch(mappingConfigProvider);
    return ref.readNotifier(mappingConfigProvider).isRead();
});

namespace {

const QString kSubstitutionFailed = QStringLiteral("Could not save the substitution: ");
const QString kVocabularyFailed = QStringLiteral("Could not save the matching vocabulary: ");
// Reads of a document another device keeps changing before this device's edit lands.
constexpr int kWriteRounds = 5;

MappingConfig withEntry(MappingConfig config, const QString& supplierId, const NameSubstitutions& entries)
{
    if (entries.isEmpty())
        config.supplierSubstitutions.remove(supplierId);
    else
        config.supplierSubstitutions.insert(supplierId, entries);
    return config;
}

bool anotherWriteCameFirst(const platform::WritePreconditionError& e)
{
    return e.reason() == platform::WritePreconditionError::Reason::Changed
        || e.reason() == platform::WritePreconditionError::Reason::AlreadyExists;
}

} // namespace

MappingConfig MappingConfigNotifier::build(state::Ref& ref)
{
    ++generation_;
    ref.onDispose([this] { ++generation_; });
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(mappingConfigRepositoryProvider);
    stored_ = {};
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
    } else {
        self->stored_ = std::move(*read);
        self->load_ = Load::loaded;
    }
    self->showRead();
}

void MappingConfigNotifier::showRead()
{
    editState([shown = withPending()](MappingConfig& state) { state = shown; });
}

QCoro::Task<> MappingConfigNotifier::addCanonical(QString canonical)
{
    // Each edit's change is named before it is awaited: g++ 12 destroys a lambda
    // written inside a co_await operand twice.
    const Change apply = [canonical](const MappingConfig& config) { return config.withCanonical(canonical); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::removeCanonical(QString canonical)
{
    const Change apply = [canonical](const MappingConfig& config) { return config.withoutCanonical(canonical); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::addDistilleryAlias(QString canonical, QString alias)
{
    const Change apply = [canonical, alias](const MappingConfig& config) { return config.withDistilleryAlias(canonical, alias); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::removeDistilleryAlias(QString canonical, QString alias)
{
    const Change apply = [canonical, alias](const MappingConfig& config) { return config.removeDistilleryAlias(canonical, alias); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::addKnownDistillery(QString name)
{
    const Change apply = [name](const MappingConfig& config) { return config.withKnownDistillery(name); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::removeKnownDistillery(QString name)
{
    const Change apply = [name](const MappingConfig& config) { return config.removeKnownDistillery(name); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::addIndependentBottler(QString name)
{
    const Change apply = [name](const MappingConfig& config) { return config.withIndependentBottler(name); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::removeIndependentBottler(QString name)
{
    const Change apply = [name](const MappingConfig& config) { return config.removeIndependentBottler(name); };
    co_await change(apply, std::nullopt);
}

QCoro::Task<> MappingConfigNotifier::addSupplierSubstitution(QString supplierId, QString from, QString to)
{
    const Change apply = [supplierId, from, to](const MappingConfig& config) { return config.withSupplierSubstitution(supplierId, from, to); };
    co_await change(apply, supplierId);
}

QCoro::Task<> MappingConfigNotifier::removeSupplierSubstitution(QString supplierId, QString from)
{
    const Change apply = [supplierId, from](const MappingConfig& config) { return config.removeSupplierSubstitution(supplierId, from); };
    co_await change(apply, supplierId);
}

MappingConfig MappingConfigNotifier::withPending() const
{
    MappingConfig shown = stored_;
    for (const Pending& pending : pending_)
        shown = pending.apply(shown);
    return shown;
}

void MappingConfigNotifier::showWithPending() { setState(withPending()); }

QCoro::Task<MappingConfig> MappingConfigNotifier::writeWhole(
    std::shared_ptr<FirestoreMappingConfigRepository> repository, Change apply)
{
    for (int round = 0; round < kWriteRounds; ++round) {
        const FirestoreMappingConfigRepository::Stored read = co_await repository->read();
        // A document this device still has a write of on its way has no version to
        // hold the next write to: read again.
        if (read.exists && read.updateTime.isEmpty())
            continue;
        // Written also when the edit changes nothing, as every edit is.
        MappingConfig next = apply(read.config);
        try {
            co_await repository->save(next, read);
            co_return next;
        } catch (const platform::WritePreconditionError& e) {
            // Another device wrote it since it was read: apply the edit to theirs.
            if (!anotherWriteCameFirst(e))
                throw;
        }
    }
    throw Error(QStringLiteral("the stored vocabulary kept changing while this change was saved."));
}

QCoro::Task<> MappingConfigNotifier::change(Change apply, std::optional<QString> supplierId)
{
    const QString& failed = supplierId ? kSubstitutionFailed : kVocabularyFailed;
    if (load_ == Load::loading && !storeId_.isEmpty())
        throw Error(failed + QStringLiteral("the matching vocabulary is still loading; try again in a moment."));
    if (load_ == Load::failed) {
        const QString problem = problem_;
        startLoad();
        throw Error(failed + QStringLiteral("the matching vocabulary could not be read: ") + problem);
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
    std::optional<MappingConfig> written;
    QString failure;
    try {
        if (supplierId) {
            const NameSubstitutions entries = apply(stored_).substitutionsOf(*supplierId);
            co_await repository->saveSupplierSubstitutions(*supplierId, entries);
            if (self)
                written = withEntry(self->stored_, *supplierId, entries);
        } else {
            written = co_await writeWhole(repository, apply);
        }
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    turns_.release();
    pending_.removeIf([id](const Pending& pending) { return pending.id == id; });
    if (generation == generation_) {
        if (written)
            stored_ = std::move(*written);
        showWithPending();
    }
    if (!failure.isEmpty())
        throw Error(failed + failure);
}

} // namespace ravelin
