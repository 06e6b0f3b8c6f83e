/*
 * Keeps the bank statements, ledger lines, category rules, custom categories and account
 * configuration in memory, each in a holder that loads from the bank repository. Outside the
 * ledger, an edit supersedes the load, changes the held state and then writes to the store. The
 * ledger instead takes changes as patches by line id, and keeps those made during a load to lay
 * them again over what it read. Its load reads either the whole ledger or what changed since the
 * last read, leaves the outcome in the shared caches, and land merges it into the held lines.
 */
#include "providers/payables/bank_providers.h"

#include "platform/crash_log.h"
#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "utils/payables/ledger_timeline.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<BankStatementsNotifier> bankStatementsProvider(QStringLiteral("bankStatementsProvider"));
const state::NotifierProvider<BankLedgerNotifier> bankLedgerProvider(QStringLiteral("bankLedgerProvider"));
const state::NotifierProvider<BankCategoryRulesNotifier> bankCategoryRulesProvider(
    QStringLiteral("bankCategoryRulesProvider"));
const state::NotifierProvider<BankCustomCategoriesNotifier> bankCustomCategoriesProvider(
    QStringLiteral("bankCustomCategoriesProvider"));
const state::NotifierProvider<BankAccountConfigNotifier> bankAccountConfigProvider(
    QStringLiteral("bankAccountConfigProvider"));

BankStatementsNotifier::BankStatementsNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-statements-load"))
{
}

// Picks the statement with the latest end date, and among equal end dates the one imported last:
// of two ending 31 March, the one imported on 5 April beats the one of 2 April. Statements without
// a valid end date are passed over, and if both dates are equal the earlier in the list stays.
std::optional<BankStatement> BankStatementsNotifier::latestStatement() const
{
    // Points into the held list, so it is good only while that list is unchanged; the result is
    // copied out before returning.
    const BankStatement* latest = nullptr;
    for (const BankStatement& statement : state()) {
        if (!statement.endDate.isValid())
            continue;
        if (!latest || statement.endDate > latest->endDate
            || (statement.endDate == latest->endDate && statement.importDate > latest->importDate))
            latest = &statement;
    }
    return latest ? std::optional(*latest) : std::nullopt;
}

std::optional<QDateTime> BankStatementsNotifier::latestStatementDate() const
{
    const std::optional<BankStatement> latest = latestStatement();
    return latest ? std::optional(latest->endDate) : std::nullopt;
}

// Empty when there is no dated statement, and also when the latest one has no closing balance; an
// older statement's balance is not used in its place.
std::optional<double> BankStatementsNotifier::latestClosingBalance() const
{
    const std::optional<BankStatement> latest = latestStatement();
    return latest ? latest->closingBalance : std::nullopt;
}

// Changes the held list and writes nothing to the store. A statement held under the same id is
// replaced and moves to the front, so an id appears once.
void BankStatementsNotifier::showImported(const BankStatement& statement)
{
    QList<BankStatement> statements = state();
    statements.removeIf([&](const BankStatement& held) { return held.id == statement.id; });
    statements.prepend(statement);
    // A load begun earlier may have read the store before this statement was there, and landing it
    // would drop the statement from the list again.
    supersedeLoad();
    setState(std::move(statements));
}

// The statement leaves the held list before the store is asked. An id that is not held is still
// deleted from the store, without a change of state.
QCoro::Task<> BankStatementsNotifier::deleteStatement(QString statementId)
{
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    QList<BankStatement> statements = state();
    if (statements.removeIf([&](const BankStatement& held) { return held.id == statementId; }) > 0) {
        supersedeLoad();
        setState(std::move(statements));
    }
    co_await repository->deleteStatement(std::move(statementId));
}

QCoro::Task<QList<BankStatement>> BankStatementsNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getStatements();
}

BankLedgerNotifier::BankLedgerNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-ledger-load"))
{
}

// Built at the first call and shared by later ones until land drops it. A caller that still has
// the old timeline keeps it alive through its pointer.
std::shared_ptr<const LedgerTimeline> BankLedgerNotifier::timeline() const
{
    if (!caches_->timeline)
        caches_->timeline = std::make_shared<const LedgerTimeline>(state());
    return caches_->timeline;
}

// The positions fit this list only, and only while no line is added, removed or moved. Should an
// id occur twice, the last position counts.
QHash<QString, qsizetype> BankLedgerNotifier::positionsOf(const QList<BankLedgerEntry>& lines)
{
    QHash<QString, qsizetype> positions;
    positions.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        positions.insert(lines[i].id, i);
    return positions;
}

// The positions must come from the same list as the lines, since they are used as indexes without
// a check. Ids not in the list are skipped; the result tells whether at least one line was
// changed.
bool BankLedgerNotifier::applyPatch(
    QList<BankLedgerEntry>& lines, const QHash<QString, qsizetype>& positions, const Patch& patch)
{
    bool changed = false;
    for (const QString& id : patch.lineIds) {
        const auto at = positions.constFind(id);
        if (at == positions.cend())
            continue;
        patch.change(lines[*at]);
        changed = true;
    }
    return changed;
}

// Applies a change to the held lines with these ids. The change can run twice, now and again when
// a load lands, so it must set values rather than add to them, and it must leave the line's id
// alone because the positions are kept.
void BankLedgerNotifier::patchLines(QStringList lineIds, LineChange change)
{
    if (lineIds.isEmpty())
        return;
    Patch patch{std::move(lineIds), std::move(change)};
    // Built at the first patch after a landing and reused, so a series of small patches does not
    // index the whole ledger each time.
    if (caches_->positions.isEmpty())
        caches_->positions = positionsOf(state());
    const QHash<QString, qsizetype>& positions = caches_->positions;
    bool held = false;
    for (const QString& id : std::as_const(patch.lineIds)) {
        if (positions.contains(id)) {
            held = true;
            // The next read of changes asks for these lines by id, whatever the store reports as
            // changed.
            caches_->patchedSinceRead.insert(id);
        }
    }
    // With no such line held, the state is left alone.
    if (held)
        editState([&](QList<BankLedgerEntry>& lines) { applyPatch(lines, positions, patch); });
    // Kept whole, with the ids not held now, as the running load may bring those lines in. It is
    // moved last because the edit above still uses it.
    if (caches_->loading)
        caches_->sinceLoad.push_back(std::move(patch));
}

// Sets the invoice of each linked line and drops its suggestions, which a link makes pointless. If
// a line appears twice in the links, the later invoice wins.
void BankLedgerNotifier::applyLinks(const QList<LedgerInvoiceLink>& links)
{
    QHash<QString, QString> invoiceOf;
    QStringList ids;
    for (const LedgerInvoiceLink& link : links) {
        invoiceOf.insert(link.lineId, link.invoiceId);
        ids.append(link.lineId);
    }
    // The map is captured by copy, since the patch may be kept until a load lands, long after this
    // call.
    patchLines(std::move(ids), [invoiceOf](BankLedgerEntry& line) {
        line.matchedInvoiceId = invoiceOf.value(line.id);
        line.suggestedSupplierId.reset();
        line.suggestedPayeeId.reset();
    });
}

void BankLedgerNotifier::applyRuleCategory(const QStringList& lineIds, const CategorySelection& selection)
{
    patchLines(lineIds, [selection](BankLedgerEntry& line) {
        line.categoryId = selection.category;
        line.customCategoryId = selection.customCategoryId;
        line.autoAssigned = true;
    });
}

void BankLedgerNotifier::applySuggestions(const QMap<QString, QString>& supplierOf, const QMap<QString, QString>& payeeOf)
{
    // A line in both maps receives both suggestions; an empty map makes an empty patch, which
    // patchLines ignores.
    patchLines(supplierOf.keys(), [supplierOf](BankLedgerEntry& line) { line.suggestedSupplierId = supplierOf.value(line.id); });
    patchLines(payeeOf.keys(), [payeeOf](BankLedgerEntry& line) { line.suggestedPayeeId = payeeOf.value(line.id); });
}

QCoro::Task<QList<BankLedgerEntry>> BankLedgerNotifier::load(const FirestoreBankRepository& repository) const
{
    // What is written from now on may be missing from what this load reads.
    caches_->loading = true;
    // Patches kept for an earlier load are dropped: the ledger operations patch after their store
    // write, so this new read can see those writes.
    caches_->sinceLoad.clear();
    // Numbers the load, so that an older one finishing late cannot pass its result off as the
    // newest.
    const quint64 number = ++caches_->loadsStarted;
    // A build reads the whole ledger; a read again of this build what changed since.
    if (!hasLoaded() || !caches_->held)
        return readWhole(repository.getPlacedLedger(), caches_, number);
    // Copied out, because patches made during the read go on adding to the set.
    const QStringList patched(caches_->patchedSinceRead.cbegin(), caches_->patchedSinceRead.cend());
    return readChanges(this->repository(), state().size(), caches_, number, caches_->held->places.readTime, patched);
}

// Leaves one breadcrumb for each pair of id and message, however often the ledger is read. A line
// that fails with a new message is reported again.
void BankLedgerNotifier::report(const QList<repository::UnreadableDocument>& documents, Unreadable& unreadable)
{
    for (const repository::UnreadableDocument& document : documents) {
        const QString key = document.id + u'\n' + document.message;
        if (unreadable.reported.contains(key))
            continue;
        unreadable.reported.insert(key);
        platform::CrashLog::breadcrumb(
            QStringLiteral("FIRESTORE bank ledger: the line %1 is left out: %2").arg(document.id, document.message));
    }
}

QCoro::Task<QList<BankLedgerEntry>> BankLedgerNotifier::readWhole(
    QCoro::Task<repository::PlacedList<BankLedgerEntry>> reading, std::shared_ptr<Caches> caches, quint64 load)
{
    repository::PlacedList<BankLedgerEntry> read = co_await std::move(reading);
    report(read.list.unreadable, caches->unreadable);
    caches->unreadable.count = int(read.list.unreadable.size());
    // An overtaken load leaves no places behind, as they would not fit the lines that land.
    if (load == caches->loadsStarted)
        caches->finished = Finished{load, HeldRead{std::move(read.places), read.list.unreadable}, std::nullopt};
    co_return std::move(read.list.records);
}

// Reads what changed since readTime, together with the patched lines. It falls back to reading the
// whole ledger when the repository gives no changes, when the held read is gone or its size
// differs from the lines held at the start (500 ids against 499 lines), or when the changes cannot
// be placed.
QCoro::Task<QList<BankLedgerEntry>> BankLedgerNotifier::readChanges(std::shared_ptr<FirestoreBankRepository> repository,
    qsizetype held, std::shared_ptr<Caches> caches, quint64 load, QString readTime, QStringList patched)
{
    std::optional<repository::ListChanges<BankLedgerEntry>> changes
        = co_await repository->getLedgerChanges(std::move(readTime), std::move(patched));
    // Placed against the read the held lines come from, which only a landing replaces.
    const bool placed = changes && caches->held && caches->held->places.ids.size() == held
        && repository::placeChanges(caches->held->places, caches->held->unreadable, *changes);
    if (!placed)
        co_return co_await readWhole(repository->getPlacedLedger(), caches, load);
    report(changes->fresh.list.unreadable, caches->unreadable);
    // Unreadable lines from the held read still count unless this read touched them: with 3 held,
    // 1 of them touched and now readable, and none new, the count is 2.
    const qsizetype kept = std::count_if(caches->held->unreadable.cbegin(), caches->held->unreadable.cend(),
        [&](const repository::UnreadableDocument& document) { return !changes->touched.contains(document.id); });
    caches->unreadable.count = int(kept + changes->fresh.list.unreadable.size());
    if (load == caches->loadsStarted)
        caches->finished = Finished{load, std::nullopt, std::move(changes)};
    // Empty does not mean an empty ledger here: land takes the changes from the caches and ignores
    // this list.
    co_return {};
}

// Lays the patches over freshly read lines in the order they were made, so the later of two
// changes to a line wins. Positions are worked out anew, since the read may have moved lines.
void BankLedgerNotifier::relayPatches(QList<BankLedgerEntry>& lines, const std::vector<Patch>& patches) const
{
    if (patches.empty())
        return;
    const QHash<QString, qsizetype> positions = positionsOf(lines);
    for (const Patch& patch : patches) {
        // The read may predate these writes, so the lines are marked to be asked for again next
        // time.
        if (applyPatch(lines, positions, patch))
            caches_->patchedSinceRead.unite(QSet<QString>(patch.lineIds.cbegin(), patch.lineIds.cend()));
    }
}

// Puts a finished load into the held state. Changes are merged into the held lines in place; a
// whole read replaces them. Either way the patches made during the load go on top, or the landing
// would undo them on screen.
void BankLedgerNotifier::land(QList<BankLedgerEntry> read)
{
    caches_->timeline.reset();
    caches_->positions.clear();
    // The landing load is the last one started, so what finished last is what it read.
    std::optional<Finished> finished = std::exchange(caches_->finished, std::nullopt);
    if (finished && finished->load != caches_->loadsStarted)
        finished.reset();
    const std::vector<Patch> sinceLoad = std::exchange(caches_->sinceLoad, {});
    caches_->loading = false;
    // Must come before the patches are laid again, which puts back the lines patched during this
    // load.
    caches_->patchedSinceRead.clear();
    if (finished && finished->changes) {
        // Placed against the held read, which only a landing replaces.
        HeldRead& held = *caches_->held;
        editState([&](QList<BankLedgerEntry>& lines) {
            repository::applyChanges(lines, held.places, held.unreadable, std::move(*finished->changes));
            relayPatches(lines, sinceLoad);
        });
        return;
    }
    // Without a finished read of this load nothing is held to place changes against, so the next
    // load reads the whole ledger.
    caches_->held = finished ? std::move(finished->whole) : std::nullopt;
    relayPatches(read, sinceLoad);
    setState(std::move(read));
}

BankCategoryRulesNotifier::BankCategoryRulesNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-category-rules-load"))
{
}

// Lines the rule has booked keep their category: neither the ledger nor its holder is touched.
QCoro::Task<> BankCategoryRulesNotifier::remove(QString id)
{
    QList<BankCategoryRule> rules = state();
    if (rules.removeIf([&](const BankCategoryRule& held) { return held.id == id; }) > 0) {
        supersedeLoad();
        setState(std::move(rules));
    }
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->deleteCategoryRule(std::move(id));
}

// Gives the first active rule, in held order, that matches the text. The prepared matcher is kept
// between calls, so testing many texts prepares the rules once.
std::optional<BankCategoryRule> BankCategoryRulesNotifier::firstMatching(const QString& text) const
{
    const QList<BankCategoryRule>& held = state();
    // A list replaced since is another list: the rules are prepared again.
    if (!prepared_ || prepared_->held.constData() != held.constData() || prepared_->held.size() != held.size()) {
        QList<BankCategoryRule> active = held;
        active.removeIf([](const BankCategoryRule& rule) { return !rule.active; });
        // Built before the active rules are moved away below; its matches are indexes into that
        // filtered list, not into the held one.
        BankRuleMatcher matcher(active);
        // Keeping a copy of the held list keeps its shared data alive, so no other list can turn
        // up at the same address and pass for this one.
        prepared_ = std::make_shared<const Prepared>(Prepared{held, std::move(active), std::move(matcher)});
    }
    const std::optional<qsizetype> first = prepared_->matcher.firstMatch(text);
    if (!first)
        return std::nullopt;
    return prepared_->active[*first];
}

QCoro::Task<QList<BankCategoryRule>> BankCategoryRulesNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getCategoryRules();
}

BankCustomCategoriesNotifier::BankCustomCategoriesNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-custom-categories-load"))
{
}

// A category with a known id is replaced where it stands, so the order stays; a new one goes to
// the end.
QCoro::Task<> BankCustomCategoriesNotifier::save(BankCustomCategory category)
{
    QList<BankCustomCategory> categories = state();
    const auto held = std::find_if(
        categories.begin(), categories.end(), [&](const BankCustomCategory& c) { return c.id == category.id; });
    if (held != categories.end())
        *held = category;
    else
        categories.append(category);
    supersedeLoad();
    setState(std::move(categories));
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->saveCustomCategory(std::move(category));
}

// Rules and lines that carry this category's id are not changed here.
QCoro::Task<> BankCustomCategoriesNotifier::remove(QString id)
{
    QList<BankCustomCategory> categories = state();
    if (categories.removeIf([&](const BankCustomCategory& held) { return held.id == id; }) > 0) {
        supersedeLoad();
        setState(std::move(categories));
    }
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->deleteCustomCategory(std::move(id));
}

QCoro::Task<QList<BankCustomCategory>> BankCustomCategoriesNotifier::load(
    const FirestoreBankRepository& repository) const
{
    return repository.getCustomCategories();
}

BankAccountConfigNotifier::BankAccountConfigNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-account-config-load"))
{
}

QCoro::Task<BankAccountConfig> BankAccountConfigNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getBankAccountConfig();
}

QCoro::Task<> BankAccountConfigNotifier::save(BankAccountConfig config)
{
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    // Taken before the state is replaced, because the repository is given both the previous and
    // the new configuration.
    BankAccountConfig held = state();
    supersedeLoad();
    setState(config);
    co_await repository->saveBankAccountConfig(std::move(held), std::move(config));
}

// Sends just the mapping to the store, while the held configuration keeps its other fields. The
// mapping is copied into the state first, as the store call then moves it away.
QCoro::Task<> BankAccountConfigNotifier::saveInvoiceCsvMapping(QMap<QString, QString> mapping)
{
    const std::shared_ptr<FirestoreBankRepository> held = repository();
    BankAccountConfig next = state();
    next.invoiceCsvMapping = mapping;
    supersedeLoad();
    setState(std::move(next));
    co_await held->saveInvoiceCsvMapping(std::move(mapping));
}

} // namespace ravelin
