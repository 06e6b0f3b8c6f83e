#pragma once

#include "models/payables/bank_account_config.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/ledger_links.h"
#include "providers/store_loaded_notifier.h"
#include "repositories/payables/ledger_link_writes.h"
#include "repositories/record_reads.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin {

class FirestoreBankRepository;
class LedgerTimeline;

// The imported bank statements, latest start date first. Loaded once per build while the
// store id is set. An import puts its statement at the front and a deletion takes one out
// at once, before the store is written.
class BankStatementsNotifier : public StoreLoadedNotifier<QList<BankStatement>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankStatementsNotifier();

    using StoreLoadedNotifier::ensureLoaded;

    // The statement with the latest end date (of those ending on one day, the one
    // imported last); none without a statement.
    std::optional<BankStatement> latestStatement() const;
    // Its end date and its closing balance (none when it states none, whatever older
    // statements state).
    std::optional<QDateTime> latestStatementDate() const;
    std::optional<double> latestClosingBalance() const;

    // Imports the parsed statement on this device's operation journal
    // (BankStatementImport): its record and lines stored, a ledger line per transaction
    // (those new to the ledger categorised by the first matching rule), the ledger read
    // again, the invoice references linked and, when given, the CSV mapping saved into
    // the bank settings. An unfinished import of the same statement is finished instead.
    // Gives how many of the lines were new to the ledger. Failures reach the caller.
    QCoro::Task<int> importStatement(
        BankStatement statement, QList<BankTransaction> transactions, std::optional<CsvColumnMapping> mapping = std::nullopt);
    // Finishes this device's unfinished imports, then writes a ledger line for every
    // stored statement line (statements stored before the ledger existed), statement by
    // statement in list order, and reads the ledger again. Runs no linking. Stops at the
    // first statement that fails; those before it stay written.
    QCoro::Task<> backfillLedger();
    // Takes the statement out of the list at once, then deletes its lines and its record.
    // Its ledger lines stay.
    QCoro::Task<> deleteStatement(QString statementId);

    // Puts the statement at the front of the list, in place of one of its id.
    void showImported(const BankStatement& statement);

protected:
    QCoro::Task<QList<BankStatement>> load(const FirestoreBankRepository& repository) const override;
};

// What categorising one line by hand writes besides its category.
struct LedgerCategoryChange {
    // A rule gave the category; the line's pattern becomes a new rule.
    bool autoAssign = false;
    std::optional<QString> customCategoryId;
    // The new rule's pattern; none: the line's whole description.
    std::optional<QString> pattern;
    // The supplier the new rule names.
    std::optional<QString> supplierId;
    std::optional<double> vatAmount;
    bool vatExempt = false;
};

// What the change writes to the line booked to the category.
LedgerCategoryWrite categoryWriteOf(const LedgerCategoryChange& change);
// The rule an auto-assigned change makes: its pattern, else the line's description, for
// the category (other with the custom category when it has one) and its supplier.
BankCategoryRule ruleMadeBy(const LedgerCategoryChange& change, BankCategory category, const QString& description);

// Every bank ledger line, oldest first. Loaded once per build while the store id is set.
// A stored line that cannot be read is left out, so one bad document hides no other,
// and named once in the crash log. Its writes lay what they wrote over the held lines
// (a load under way when they land takes them too), so that a change of one line reads
// no ledger; imports, backfills, re-matching and a full sync read it again. A read again
// within one build takes in only the lines changed since the held read, and those laid
// over since, when the store can say which changed (else it reads the whole ledger); a
// build reads it whole.
class BankLedgerNotifier : public StoreLoadedNotifier<QList<BankLedgerEntry>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankLedgerNotifier();

    // How many stored lines the last load left out as unreadable, for a warning.
    int unreadableCount() const { return caches_->unreadable.count; }
    // The held lines in date order with their sums, made once per load.
    std::shared_ptr<const LedgerTimeline> timeline() const;

    // Reads the ledger again and makes it the state: the lines as a whole read gives
    // them. Failures reach the caller.
    QCoro::Task<> reload() { return loadAgain(); }
    using StoreLoadedNotifier::ensureLoaded;
    using StoreLoadedNotifier::hasLoaded;

    // Books the line to the category with what the change gives, removing what it does
    // not give. With autoAssign, a rule is then made from the line (a contains rule of
    // the pattern, or of the whole description, trimmed, with the category or the custom
    // category and the supplier given) and saved through the rules' save, which books
    // the open lines it matches and links; that fails, after the line was written, when
    // the line is not held.
    QCoro::Task<> updateCategory(QString lineId, BankCategory category, LedgerCategoryChange change = {});
    // Books every line given to the selection, as a rule would (auto-assigned). Nothing
    // for no lines.
    QCoro::Task<> bulkUpdateCategory(QStringList lineIds, CategorySelection selection);
    // Sets each line's VAT and removes its exempt mark, and marks each exempt line so,
    // removing its VAT. Nothing for none.
    QCoro::Task<> bulkUpdateVat(QMap<QString, double> vatOf, QStringList exemptIds = {});
    // Books every line open to the rules (uncategorised, no custom category) to the first
    // rule that matches it, grouped by selection (the store's lines as they stand when
    // written: a line categorised meanwhile on another device stays as it is), then runs
    // the supplier-payment pass of every rule naming a supplier with the supplier-payment
    // category, and the expense-receipt pass of every rule naming a payee with an expense
    // category, one run, so that no invoice is paid by two lines. Gives the lines booked;
    // 0, touching nothing, without rules.
    QCoro::Task<int> reapplyRules();
    // Runs the invoice-reference pass for every supplier with reference patterns; reads
    // the ledger again when it linked any. Gives the lines linked.
    QCoro::Task<int> rematchInvoiceRefs();
    // Marks the line as the repayment of the card, or removes the mark.
    QCoro::Task<> linkCreditCard(QString lineId, std::optional<QString> cardId);
    // Marks the line as the payout of the till settlement of that day and the settlement
    // reconciled with the line, both in one batch, each written only while it is as read
    // (read again up to three times when either changed meanwhile), so that both land or
    // neither does. Fails with a readable message when either is gone, or is linked to
    // another already (by another device meanwhile: a line so linked is then held as
    // stored); the two linked to each other already (an answer lost) count as done.
    QCoro::Task<> linkPosSettlement(QString lineId, QString settlementId);
    // Removes the line's invoice link; the invoice and its payments stay as they are.
    QCoro::Task<> clearMatchedInvoice(QString lineId);

    // Lays what a write just stored over the held lines. None of these moves a line's
    // date or amount.
    // Links written by FirestoreBankRepository::batchLinkLedgerLines (matched,
    // suggestions gone).
    void applyLinks(const QList<LedgerInvoiceLink>& links);
    // Lines booked to a selection by a rule (auto-assigned).
    void applyRuleCategory(const QStringList& lineIds, const CategorySelection& selection);
    // Suggestions written: suppliers, payees.
    void applySuggestions(const QMap<QString, QString>& supplierOf, const QMap<QString, QString>& payeeOf);

protected:
    QCoro::Task<QList<BankLedgerEntry>> load(const FirestoreBankRepository& repository) const override;
    // A whole read becomes the state; changes are taken into the held lines where they lie.
    void land(QList<BankLedgerEntry> read) override;

private:
    using LineChange = std::function<void(BankLedgerEntry&)>;
    struct Patch {
        QStringList lineIds;
        LineChange change;
    };
    struct Unreadable {
        QSet<QString> reported; // id and reason of each line named in the crash log
        int count = 0;
    };
    // What the read the held lines come from gave besides them: where each stands, and
    // the documents it left out.
    struct HeldRead {
        repository::ReadPlaces places;
        QList<repository::UnreadableDocument> unreadable;
    };
    // What a load read besides the lines it gives, for its landing: a whole read's places
    // and documents left out, or the changes since the held read.
    struct Finished {
        quint64 load = 0; // its number
        std::optional<HeldRead> whole;
        std::optional<repository::ListChanges<BankLedgerEntry>> changes;
    };
    // What is worked out from the held lines once and kept until the next load.
    struct Caches {
        Unreadable unreadable;
        std::shared_ptr<const LedgerTimeline> timeline;
        QHash<QString, qsizetype> positions; // by id; empty until asked for
        // The patches made while a load was under way, which it may not have read.
        bool loading = false;
        std::vector<Patch> sinceLoad;
        // Loads started so far: only the last one started can land.
        quint64 loadsStarted = 0;
        // What the last load to finish read, when it was the last one started.
        std::optional<Finished> finished;
        // The read the held lines come from, and the held lines patched since, which a
        // read of the changes takes from the store whether they changed there or not.
        std::optional<HeldRead> held;
        QSet<QString> patchedSinceRead;
    };
    static QCoro::Task<QList<BankLedgerEntry>> readWhole(
        QCoro::Task<repository::PlacedList<BankLedgerEntry>> reading, std::shared_ptr<Caches> caches, quint64 load);
    // The changes since the held read (of `held` lines), kept for the landing to take into
    // the held lines where they lie (it gives no lines then); or the whole ledger when the
    // store cannot say what changed.
    static QCoro::Task<QList<BankLedgerEntry>> readChanges(std::shared_ptr<FirestoreBankRepository> repository,
        qsizetype held, std::shared_ptr<Caches> caches, quint64 load, QString readTime, QStringList patched);
    static void report(const QList<repository::UnreadableDocument>& documents, Unreadable& unreadable);
    // Lays the patches made while the load ran over what it read.
    void relayPatches(QList<BankLedgerEntry>& lines, const std::vector<Patch>& patches) const;
    // Changes the held lines of the ids in place, and remembers the change for a load
    // under way.
    void patchLines(QStringList lineIds, LineChange change);
    static bool applyPatch(QList<BankLedgerEntry>& lines, const QHash<QString, qsizetype>& positions, const Patch& patch);
    static QHash<QString, qsizetype> positionsOf(const QList<BankLedgerEntry>& lines);

    std::shared_ptr<Caches> caches_ = std::make_shared<Caches>();
};

// The active categorisation rules, in the order they are tried (the one created first,
// then by id, on every device). Loaded once per build while the store id is set.
class BankCategoryRulesNotifier : public StoreLoadedNotifier<QList<BankCategoryRule>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankCategoryRulesNotifier();

    using StoreLoadedNotifier::ensureLoaded;

    // Puts the rule in place of the one of its id, or where it belongs in the order, and
    // writes it; then books the ledger's open lines it matches (its active flag aside; a
    // line categorised meanwhile on another device stays as it is), and runs the
    // supplier-payment pass when it names a supplier and the expense-receipt pass when it
    // names a payee with an expense category. Failures reach the caller; the list keeps
    // the rule, as a retry writes it again, and what the passes wrote before a failure
    // stays.
    QCoro::Task<> save(BankCategoryRule rule);
    // Takes the rule of that id out of the list and deletes it; lines it booked keep
    // their category. Failures reach the caller.
    QCoro::Task<> remove(QString id);
    // The first active rule of the list that matches the text; none. The active rules
    // are prepared once for each list held.
    std::optional<BankCategoryRule> firstMatching(const QString& text) const;

protected:
    QCoro::Task<QList<BankCategoryRule>> load(const FirestoreBankRepository& repository) const override;

private:
    struct Prepared {
        QList<BankCategoryRule> held; // the list they were prepared from
        QList<BankCategoryRule> active;
        BankRuleMatcher matcher;
    };
    mutable std::shared_ptr<const Prepared> prepared_;
};

// The user's own categories, by name. Loaded once per build while the store id is set.
class BankCustomCategoriesNotifier : public StoreLoadedNotifier<QList<BankCustomCategory>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankCustomCategoriesNotifier();

    using StoreLoadedNotifier::ensureLoaded;

    // Puts the category in place of the one of its id, or at the end, and writes it.
    // Failures reach the caller; the list keeps it.
    QCoro::Task<> save(BankCustomCategory category);
    // Takes it out of the list and deletes it; lines, card lines and rules that name it
    // keep its id. Failures reach the caller.
    QCoro::Task<> remove(QString id);

protected:
    QCoro::Task<QList<BankCustomCategory>> load(const FirestoreBankRepository& repository) const override;
};

// The bank account settings; the defaults until the stored ones arrive. Loaded once per build while the store id is
// set.
class BankAccountConfigNotifier : public StoreLoadedNotifier<BankAccountConfig, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankAccountConfigNotifier();

    using StoreLoadedNotifier::ensureLoaded;

    // Takes the settings at once and writes the fields that differ from those held, so
    // that a field another device saved meanwhile (an import's column mapping) is kept.
    // Failures reach the caller; the state keeps the settings, as a retry writes them.
    QCoro::Task<> save(BankAccountConfig config);
    // Takes the historic invoice import's column mapping at once and writes that field.
    // Failures reach the caller; the state keeps the mapping, as a retry writes it again.
    QCoro::Task<> saveInvoiceCsvMapping(QMap<QString, QString> mapping);

protected:
    QCoro::Task<BankAccountConfig> load(const FirestoreBankRepository& repository) const override;
};

extern const state::NotifierProvider<BankStatementsNotifier> bankStatementsProvider;
extern const state::NotifierProvider<BankLedgerNotifier> bankLedgerProvider;
extern const state::NotifierProvider<BankCategoryRulesNotifier> bankCategoryRulesProvider;
extern const state::NotifierProvider<BankCustomCategoriesNotifier> bankCustomCategoriesProvider;
extern const state::NotifierProvider<BankAccountConfigNotifier> bankAccountConfigProvider;

} // namespace ravelin
