/*
 * Reads the stored bar menus in a detached task and takes edits through change(), which shows each
 * at once and saves it in its turn. What is shown is stored_, the menus last read or written, with
 * the edits in pending_ applied to it in order. Loads and saves can outlive a build, so both note
 * generation_ at the start and leave the state alone if it has moved on when they resume.
 */
#include "providers/bar/bar_menu_config_provider.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/bar/firestore_bar_menu_config_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<BarMenuConfigNotifier> barMenuConfigProvider(QStringLiteral("barMenuConfigProvider"));

namespace {

// A document that keeps changing under this device's writes is given up on.
constexpr int kWriteRounds = 5;

QString trimmedOrNone(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// The heading of the menu's section whose heading is the given one, trimmed and
// ignoring case; the heading itself when the menu has none such.
QString sectionHeadingIn(const BarMenuConfig& config, const QString& menuId, const QString& heading)
{
    for (const BarMenuDef& menu : config.menus) {
        if (menu.id != menuId)
            continue;
        for (const BarMenuSection& section : menu.sections) {
            // Only the stored heading is trimmed here; the one given must be trimmed already, as
            // newSection leaves it. For "gin" a stored " Gin " matches and goes back with its own
            // case and spaces.
            if (section.heading.trimmed().compare(heading, Qt::CaseInsensitive) == 0)
                return section.heading;
        }
    }
    return heading;
}

BarMenuSection newSection(const std::optional<QString>& groupHeading, const QString& heading)
{
    const QString group = trimmedOrNone(groupHeading);
    return {group.isEmpty() ? std::nullopt : std::optional<QString>(group), heading.trimmed(), {}};
}

} // namespace

BarMenuConfigState BarMenuConfigNotifier::build(state::Ref& ref)
{
    // Counted up here and on disposal, so work begun under the former build is already stale once
    // that build is disposed of, whether or not another follows.
    ++generation_;
    ref.onDispose([this] { ++generation_; });
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(barMenuConfigRepositoryProvider);
    stored_ = BarMenuConfig::defaults();
    // Edits of the former build stop being shown, though their saves may still be running.
    // lastChange_ is not reset, so when such a save ends, the id it removes cannot belong to a new
    // edit.
    pending_.clear();
    // Without a store there is nothing to read; a change then fails to save, saying so.
    return {stored_, storeId_.isEmpty() ? BarMenuConfigState::Load::loaded : BarMenuConfigState::Load::loading, QString()};
}

void BarMenuConfigNotifier::didBuild(state::Ref&)
{
    if (!storeId_.isEmpty())
        startLoad();
}

void BarMenuConfigNotifier::startLoad()
{
    platform::startDetached(load(QPointer(this), generation_, repository_), QStringLiteral("bar-menu-config-load"));
}

QCoro::Task<> BarMenuConfigNotifier::load(
    QPointer<BarMenuConfigNotifier> self, int generation, std::shared_ptr<FirestoreBarMenuConfigRepository> repository)
{
    BarMenuConfigState next;
    try {
        // Named: GCC 12 destroys a co_await's result twice inside a braced list.
        const FirestoreBarMenuConfigRepository::Stored read = co_await repository->get();
        next = {read.config, BarMenuConfigState::Load::loaded, QString()};
    } catch (const std::exception& e) {
        // Kept as a state instead of thrown: a failed load is what makes the next change() start
        // another.
        next = {BarMenuConfig::defaults(), BarMenuConfigState::Load::failed, errorMessage(e)};
        platform::CrashLog::record(QStringLiteral("The bar menu settings could not be read: ") + next.problem, QString(),
            QStringLiteral("bar-menu-config-load"));
    }
    if (!self || self->generation_ != generation)
        co_return;
    self->stored_ = next.config;
    self->setState(std::move(next));
}

QCoro::Task<> BarMenuConfigNotifier::addSection(QString menuId, std::optional<QString> groupHeading, QString heading)
{
    if (heading.trimmed().isEmpty())
        co_return;
    const BarMenuSection section = newSection(groupHeading, heading);
    // Named first: GCC 12 destroys a lambda with captures inside a co_await twice.
    const Change apply = [menuId, section](const BarMenuConfig& config) { return config.withSectionAdded(menuId, section); };
    co_await change(apply);
}

QCoro::Task<> BarMenuConfigNotifier::assignType(QString type, std::optional<QString> heading, std::optional<QString> menuId)
{
    const Change apply = [type, heading, menuId](const BarMenuConfig& config) {
        return config.withTypeAssignedTo(type, heading, menuId);
    };
    co_await change(apply);
}

QCoro::Task<> BarMenuConfigNotifier::addSectionAndAssign(
    QString menuId, std::optional<QString> groupHeading, QString heading, QString type)
{
    if (heading.trimmed().isEmpty())
        co_return;
    const BarMenuSection section = newSection(groupHeading, heading);
    const Change apply = [menuId, section, type](const BarMenuConfig& config) {
        const BarMenuConfig added = config.withSectionAdded(menuId, section);
        // Looked up on each run in the menus being changed, as another device may have added the
        // section since. Adding "GIN" where "Gin" already stands first assigns the type to "Gin".
        return added.withTypeAssignedTo(type, sectionHeadingIn(added, menuId, section.heading), menuId);
    };
    co_await change(apply);
}

void BarMenuConfigNotifier::showWithPending()
{
    BarMenuConfig shown = stored_;
    for (const Pending& pending : pending_)
        shown = pending.apply(shown);
    setState({std::move(shown), BarMenuConfigState::Load::loaded, QString()});
}

QCoro::Task<> BarMenuConfigNotifier::change(Change apply)
{
    if (state().load == BarMenuConfigState::Load::loading)
        throw Error(QStringLiteral("The menu settings are still loading; try again in a moment."));
    if (state().load == BarMenuConfigState::Load::failed) {
        const QString problem = state().problem;
        // Set to loading before the load starts, so a further edit meanwhile is refused and starts
        // no second load.
        setState({state().config, BarMenuConfigState::Load::loading, QString()});
        startLoad();
        throw Error(QStringLiteral("The menu settings could not be read: ") + problem);
    }
    QPointer self(this);
    const int generation = generation_;
    const int id = ++lastChange_;
    // Held for the whole save, so an edit goes to the repository it was made for even if a rebuild
    // swaps repository_ during the wait.
    const std::shared_ptr<FirestoreBarMenuConfigRepository> repository = repository_;
    pending_.append({id, apply});
    showWithPending();

    auto turn = turns_.take();
    co_await turn;
    std::optional<BarMenuConfig> written;
    QString failure;
    try {
        // Each round reads, applies and saves afresh. If another device writes between the read
        // and the save of round 1, round 2 applies the edit to what that device wrote; a read
        // skipped below uses up a round too.
        for (int round = 0; round < kWriteRounds && !written; ++round) {
            const FirestoreBarMenuConfigRepository::Stored read = co_await repository->get();
            // A document this device still has a write of on its way has no version
            // to hold the next write to: read again.
            if (read.exists && read.updateTime.isEmpty())
                continue;
            const BarMenuConfig next = apply(read.config);
            // A change that changes nothing writes nothing.
            if (next == read.config) {
                // Counted as written, so stored_ still takes up what was read, other devices'
                // edits included.
                written = next;
                break;
            }
            try {
                co_await repository->save(next, read);
                written = next;
            } catch (const platform::WritePreconditionError& e) {
                // Another device wrote it since it was read: apply the change to theirs.
                if (e.reason() == platform::WritePreconditionError::Reason::NotFound)
                    throw;
            }
        }
        if (!written)
            failure = QStringLiteral("the stored menus kept changing while this change was saved.");
    } catch (const std::exception& e) {
        // A failed read, a failed save and the NotFound thrown on above end here. The text is kept
        // for later, as the turn must be released and the edit taken off pending_ before the
        // throw.
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    // Done before the generation check: turns_ and its waiting edits carry over from build to
    // build, so a stale edit must let the next one go.
    turns_.release();
    pending_.removeIf([id](const Pending& pending) { return pending.id == id; });
    if (generation != generation_)
        co_return;
    if (written)
        stored_ = *written;
    // Reached after a failure too: with edits A and B waiting and A failed, stored_ is unchanged
    // and B alone is shown on it.
    showWithPending();
    if (!failure.isEmpty())
        throw Error(QStringLiteral("Could not save the menu settings: ") + failure);
}

} // namespace ravelin
