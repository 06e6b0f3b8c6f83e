/*
 * Carries a parsed bank statement into the store under a journal entry, so that an import cut
 * short goes on from the step where it stopped. An import starts with a key made from the
 * statement's content; an open entry with that key or id is taken up, otherwise a new one is
 * built, and both go through the same step runner, as do the entries left open. The runner works
 * from the inputs frozen in the entry and not from what its caller holds. The order of the steps
 * matters: linking needs the ledger lines written and read again first.
 */
#include "providers/payables/bank_statement_import.h"

#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "state/provider_container.h"
#include "utils/payables/ledger_twins.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ravelin {

namespace {

using ImportOutcome = OperationStep::Outcome;

// An entry left open holds its steps under these names, so a renamed step would look as if it had
// not been started. Steps and inputs are kept apart in the entry, which is why a step and an input
// can share the same text.
const QString kStatementStep = QStringLiteral("statement");
const QString kLedgerStep = QStringLiteral("ledger");
const QString kLinksStep = QStringLiteral("links");
const QString kMappingStep = QStringLiteral("mapping");
const QString kStatementInput = QStringLiteral("statement");
const QString kLinesInput = QStringLiteral("lines");
const QString kMappingInput = QStringLiteral("mapping");
const QString kKeyInput = QStringLiteral("key");
// How many of the statement's lines the ledger did not hold yet, worked out before the
// ledger's write and kept with its step.
const QString kNewLinesProduced = QStringLiteral("newLines");

// What identifies one statement whatever its record's id and import time and its lines'
// ids, which a file read again makes afresh: the statement's facts and its lines' facts.
QString statementImportKey(const QJsonObject& statement, const QJsonArray& lines)
{
    // Works on copies, so the ids and the import time removed for the key stay in the inputs that
    // are frozen and stored.
    QJsonObject facts = statement;
    facts.remove(BankStatement::kId);
    facts.remove(BankStatement::kImportDate);
    QJsonArray lineFacts;
    for (const QJsonValue& line : lines) {
        QJsonObject fact = line.toObject();
        fact.remove(BankTransaction::kId);
        lineFacts.append(fact);
    }
    // QJsonObject keeps its keys sorted, so equal facts give equal text however their maps were
    // filled. The lines are an array, so their order counts: the same lines in another order give
    // another key. The result is 64 hexadecimal characters.
    const QByteArray text = QJsonDocument(QJsonObject{{kStatementInput, facts}, {kLinesInput, lineFacts}}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The import as it was asked for, rebuilt from a journal entry. The mapping stays empty when none
// was given, and its step is then skipped.
struct FrozenImport {
    BankStatement statement;
    QList<BankTransaction> lines;
    std::optional<CsvColumnMapping> mapping;
};

// Reads back what run puts into the inputs, so a field that toMap leaves out or fromMap does not
// read is lost to the import, even on its first try. Absent lines give an empty list.
FrozenImport frozenImportOf(const QJsonObject& inputs)
{
    FrozenImport frozen;
    frozen.statement = BankStatement::fromMap(inputs.value(kStatementInput).toObject().toVariantMap());
    for (const QJsonValue& line : inputs.value(kLinesInput).toArray())
        frozen.lines.append(BankTransaction::fromMap(line.toObject().toVariantMap()));
    // The key's presence is tested, so that an import asked for without a mapping is told apart
    // from one with an empty mapping.
    if (inputs.contains(kMappingInput))
        frozen.mapping = CsvColumnMapping::fromMap(inputs.value(kMappingInput).toObject().toVariantMap());
    return frozen;
}

// Changes a copy of the step and puts it back, so what the step has produced so far is kept. The
// time goes with the unknown outcome alone: marking unknown again restarts it, and any other
// outcome clears it. Only the entry in memory changes; the caller has to journal it.
void markImportStep(OperationEntry& entry, const QString& name, ImportOutcome outcome, const QDateTime& now)
{
    OperationStep step = entry.step(name);
    step.outcome = outcome;
    step.unknownSince = outcome == ImportOutcome::unknown ? std::optional(now) : std::nullopt;
    entry.setStep(std::move(step));
}

// A step not started and one left unknown both count as not done. The step runner reads an unknown
// statement or ledger step back before it sends anything.
bool importStepDone(const OperationEntry& entry, const QString& name) { return entry.outcome(name) == ImportOutcome::done; }

// The ledger lines of a statement's lines: their fingerprint ids, or the ids of the same
// transactions held from another export; each booked to the first rule, in the rules'
// order, that matches its description (uncategorised when none does).
QList<BankLedgerEntry> ledgerLinesOfStatement(const QList<BankTransaction>& lines, const QString& statementId,
    const QList<BankCategoryRule>& rules, const QList<BankLedgerEntry>& held, const QSet<QString>& heldIds)
{
    // The matcher answers with an index into this same list of rules, which is used below to take
    // the rule's category.
    const BankRuleMatcher matcher(rules);
    // Gives one number per line, used at the line's own index below. It is worked out over the
    // whole list at once, so a statement's lines have to be passed together.
    const QList<int> occurrences = BankLedgerEntry::fingerprintOccurrences(lines);
    QList<BankLedgerEntry> entries;
    entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<qsizetype> rule = matcher.firstMatch(lines[i].description);
        entries.append(BankLedgerEntry::fromTransaction(
            lines[i], statementId, rule ? rules[*rule].categorySelection() : CategorySelection{}, occurrences[i]));
    }
    // Comes last, on the finished entries, so that the ids callers take from them for the read
    // back and the write are the final ones.
    adoptTwinIds(entries, lines, held, heldIds);
    return entries;
}

// One id missing is enough for false: with 3 ids and 2 found, the whole ledger write is sent
// again. No ids at all gives true, so a statement without lines counts as stored. The parameters
// are taken by value because the coroutine goes on using them after its first wait.
QCoro::Task<bool> everyLedgerLineStored(std::shared_ptr<FirestoreBankRepository> bank, QStringList ids)
{
    const QSet<QString> found = co_await bank->storedLedgerIds(ids);
    co_return std::all_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return found.contains(id); });
}

QSet<QString> idsOfHeld(const QList<BankLedgerEntry>& held)
{
    QSet<QString> ids;
    ids.reserve(held.size());
    for (const BankLedgerEntry& line : held)
        ids.insert(line.id);
    return ids;
}

} // namespace

QList<OperationEntry> BankStatementImport::unfinished() const
{
    return container_.read(operationJournalProvider)->openEntriesOf(kJournalKind);
}

// Looks for an open entry twice before making one: by content key, which finds the same file read
// again under new ids, then by the statement's id. When either finds one, the arguments given here
// are dropped, the mapping included, and the entry's frozen inputs are used instead.
QCoro::Task<int> BankStatementImport::run(
    BankStatement statement, QList<BankTransaction> transactions, std::optional<CsvColumnMapping> mapping)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    QJsonArray lines;
    for (const BankTransaction& line : std::as_const(transactions))
        lines.append(QJsonObject::fromVariantMap(line.toMap()));
    const QJsonObject facts = QJsonObject::fromVariantMap(statement.toMap());
    const QString key = statementImportKey(facts, lines);
    for (const OperationEntry& open : journal->openEntriesOf(kJournalKind)) {
        if (open.inputs.value(kKeyInput).toString() == key)
            co_return co_await carryOn(open);
    }
    // The statement of this id imported before and finished is imported again afresh
    // (the same file read again): its records are written again under the same ids.
    if (const std::optional<OperationEntry> found = journal->find(kJournalKind, statement.id); found && found->isOpen())
        co_return co_await carryOn(*found);
    // The key is frozen along with the inputs, so that a later run can compare it without working
    // it out again from the stored statement.
    QJsonObject inputs{{kStatementInput, facts}, {kLinesInput, lines}, {kKeyInput, key}};
    if (mapping)
        inputs.insert(kMappingInput, QJsonObject::fromVariantMap(mapping->toMap()));
    // The entry exists only in memory here; carryOn journals it just before the first write to the
    // store.
    OperationEntry entry{kJournalKind, statement.id, QStringLiteral("Bank statement import"), clock(), clock(), inputs};
    co_return co_await carryOn(std::move(entry));
}

// Takes the entries one after the other. A failure leaves the loop with its error, so the entries
// after it wait for the next call.
QCoro::Task<> BankStatementImport::finishUnfinished()
{
    for (const OperationEntry& open : unfinished())
        co_await carryOn(open);
}

// Goes through the steps in order on its own copy of the entry, passing over those already done,
// and gives back the count of new lines kept with the ledger step. It serves a new import and a
// resumed one alike.
QCoro::Task<int> BankStatementImport::carryOn(OperationEntry entry)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    const LostAnswerPauses pauses = container.read(lostAnswerPausesProvider);
    const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
    // What was asked, whatever the screen holds now.
    const FrozenImport frozen = frozenImportOf(entry.inputs);
    const BankStatement& statement = frozen.statement;
    std::exception_ptr failure;
    try {
        // The list shows the statement at once, among those stored before.
        co_await container.notifier(bankStatementsProvider).ensureLoaded();
        container.notifier(bankStatementsProvider).showImported(statement);
        // Drops the problem an earlier try left, so that the journal writes below do not carry it
        // on.
        entry.problem.reset();
        if (!importStepDone(entry, kStatementStep)) {
            QStringList lineIds;
            for (const BankTransaction& line : frozen.lines)
                lineIds.append(line.id);
            if (entry.outcome(kStatementStep) == ImportOutcome::unknown) {
                // Named before the wait: g++ 12 frees a capturing lambda of a co_await twice.
                const std::function<QCoro::Task<bool>()> lookUp = [bank, id = statement.id, lineIds]() {
                    return bank->statementStored(id, lineIds);
                };
                // Has to be read before the step is marked unknown again further down, which
                // replaces this time with the present one.
                const std::optional<QDateTime> since = entry.step(kStatementStep).unknownSince;
                const bool stored = co_await readAfterLostAnswer(pauses, since, clock(), lookUp);
                if (stored)
                    markImportStep(entry, kStatementStep, ImportOutcome::done, clock());
            }
            if (!importStepDone(entry, kStatementStep)) {
                // Journalled before anything is sent: a stop anywhere after this leaves the step
                // unknown instead of looking unstarted. If the journal write itself fails, nothing
                // of this step has gone out.
                markImportStep(entry, kStatementStep, ImportOutcome::unknown, clock());
                co_await journal->write(entry);
                co_await bank->createStatement(statement);
                // One mark covers this write and the one before it, which is why the read back
                // asks for the statement's id and its line ids together.
                co_await bank->createTransactions(statement.id, frozen.lines);
                markImportStep(entry, kStatementStep, ImportOutcome::done, clock());
                // Not awaited, because little hangs on it: if this mark were lost, the journal
                // would still hold the step as unknown, and the next run would read it back.
                journal->note(entry);
            }
        }
        BankLedgerNotifier& ledger = container.notifier(bankLedgerProvider);
        if (!importStepDone(entry, kLedgerStep)) {
            // The reads below take whatever the two lists hold at that moment. Were they not
            // loaded yet, matching rules and lines already held could be missed.
            co_await container.notifier(bankCategoryRulesProvider).ensureLoaded();
            co_await container.notifier(bankLedgerProvider).ensureLoaded();
            // The rules and the held lines are not frozen in the entry. A resumed import books its
            // lines by the rules as they are now.
            const QList<BankCategoryRule> rules = container.read(bankCategoryRulesProvider);
            QSet<QString> heldIds;
            QList<BankLedgerEntry> entries;
            {
                // Let go before the ledger is read again, which then takes what changed into
                // the held lines where they lie instead of copying them.
                const QList<BankLedgerEntry> held = container.read(bankLedgerProvider);
                // Kept outside the block because the write further down needs the ids after the
                // held lines themselves have been let go.
                heldIds = idsOfHeld(held);
                entries = ledgerLinesOfStatement(frozen.lines, statement.id, rules, held, heldIds);
            }
            if (entry.outcome(kLedgerStep) == ImportOutcome::unknown) {
                QStringList ids;
                for (const BankLedgerEntry& line : std::as_const(entries))
                    ids.append(line.id);
                const std::function<QCoro::Task<bool>()> lookUp = [bank, ids]() { return everyLedgerLineStored(bank, ids); };
                const std::optional<QDateTime> since = entry.step(kLedgerStep).unknownSince;
                const bool stored = co_await readAfterLostAnswer(pauses, since, clock(), lookUp);
                if (stored)
                    markImportStep(entry, kLedgerStep, ImportOutcome::done, clock());
            }
            if (!importStepDone(entry, kLedgerStep)) {
                // Has to be asked before the write, since afterwards the statement's lines are in
                // the ledger and no longer count as new.
                QSet<QString> fresh = co_await bank->newLedgerIds(entries, heldIds);
                OperationStep step = entry.step(kLedgerStep);
                // Counted once: a write sent again finds the lines its first sending stored.
                if (!step.produced.contains(kNewLinesProduced)) {
                    // If 25 of 40 lines are new, 25 is kept. Should the answer to the write be
                    // lost, a later try may find none new, but the 25 stands and is what the
                    // import gives back. The count is set before the mark, so one journal write
                    // stores both.
                    step.produced.insert(kNewLinesProduced, int(fresh.size()));
                    entry.setStep(std::move(step));
                }
                markImportStep(entry, kLedgerStep, ImportOutcome::unknown, clock());
                co_await journal->write(entry);
                co_await bank->writeImportedLedgerEntries(std::move(entries), std::move(fresh));
                markImportStep(entry, kLedgerStep, ImportOutcome::done, clock());
                journal->note(entry);
            }
            // Runs also when the read back found the lines stored, because the held ledger may not
            // show them yet and the links step works on it.
            co_await ledger.reload();
        }
        if (!importStepDone(entry, kLinksStep)) {
            // Linking again after a lost answer is its own read back: the lines linked
            // already are no candidates, and a payment lands at its line's id.
            markImportStep(entry, kLinksStep, ImportOutcome::unknown, clock());
            co_await journal->write(entry);
            co_await container.notifier(bankLedgerProvider).rematchInvoiceRefs();
            markImportStep(entry, kLinksStep, ImportOutcome::done, clock());
            journal->note(entry);
        }
        if (frozen.mapping && !importStepDone(entry, kMappingStep)) {
            // An unknown outcome is not read back here: the same frozen mapping is simply saved
            // again.
            markImportStep(entry, kMappingStep, ImportOutcome::unknown, clock());
            co_await journal->write(entry);
            BankAccountConfigNotifier& settings = container.notifier(bankAccountConfigProvider);
            co_await settings.ensureLoaded();
            // The mapping is laid over the settings just loaded, so that saving them whole keeps
            // the other fields.
            BankAccountConfig withMapping = container.read(bankAccountConfigProvider).withMapping(*frozen.mapping);
            co_await settings.save(std::move(withMapping));
            markImportStep(entry, kMappingStep, ImportOutcome::done, clock());
            journal->note(entry);
        }
    } catch (...) {
        // C++ allows no co_await inside a catch handler, so the exception is held here and the
        // journal is brought up to date after it.
        failure = std::current_exception();
    }
    if (failure) {
        // An entry that reached nothing outside leaves nothing to finish. Otherwise its marks have
        // to stay for the next run. Should the journal call itself fail, that error goes to the
        // caller in place of the first.
        if (!entry.reachedOutside()) {
            co_await journal->forget(entry.kind, entry.id);
        } else {
            entry.problem = errorMessage(failure);
            co_await journal->write(entry);
        }
        std::rethrow_exception(failure);
    }
    co_await journal->finish(entry);
    // Read from the entry and not from a local count, because a resumed import may have done its
    // ledger step in an earlier run.
    co_return entry.step(kLedgerStep).produced.value(kNewLinesProduced).toInt();
}

QCoro::Task<> BankStatementImport::backfill()
{
    state::ProviderContainer& container = container_;
    // Comes before the lists are loaded, so that they take in what these imports store. An import
    // that fails again ends the backfill here with its error.
    co_await finishUnfinished();
    const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
    co_await container.notifier(bankStatementsProvider).ensureLoaded();
    co_await container.notifier(bankCategoryRulesProvider).ensureLoaded();
    co_await container.notifier(bankLedgerProvider).ensureLoaded();
    const QList<BankStatement> statements = container.read(bankStatementsProvider);
    const QList<BankCategoryRule> rules = container.read(bankCategoryRulesProvider);
    const QList<BankLedgerEntry> held = container.read(bankLedgerProvider);
    const QSet<QString> heldIds = idsOfHeld(held);
    for (const BankStatement& statement : statements) {
        const QList<BankTransaction> lines = co_await bank->getTransactions(statement.id);
        QList<BankLedgerEntry> entries = ledgerLinesOfStatement(lines, statement.id, rules, held, heldIds);
        // The held ids are needed for the next statement too, so they are passed on without being
        // moved.
        co_await bank->upsertLedgerEntries(std::move(entries), heldIds);
    }
    // One read after the last statement is enough, since the loop works from the lines held at its
    // start.
    co_await container.notifier(bankLedgerProvider).reload();
}

} // namespace ravelin
