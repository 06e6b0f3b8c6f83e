#pragma once

#include "models/payables/bank_account_config.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/ledger_links.h"
#include "providers/store_loaded_notifier.h"
#include "repositories/record_reads.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

namespace ravelin {

class FirestoreBankRepository;

// The imported bank statements, latest start date first. Loaded once per build while the store id is set.
class BankStatementsNotifier : public StoreLoadedNotifier<QList<BankStatement>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankStatementsNotifier();

    // The latest end date among the statements held; none without a statement.
    std::optional<QDateTime> latestStatementDate() const;

protected:
    QCoro::Task<QList<BankStatement>> load(const FirestoreBankRepository& repository) const override;
};

// Every bank ledger line, oldest first. Loaded once per build while the store id is set.
// A stored line that cannot be read is left out, so one bad document hides no other,
// and named once in the crash log.
class BankLedgerNotifier : public StoreLoadedNotifier<QList<BankLedgerEntry>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankLedgerNotifier();

    // How many stored lines the last load left out as unreadable, for a warning.
    int unreadableCount() const { return unreadable_->count; }

    // Reads the whole ledger again and makes it the state. Failures reach the caller.
    QCoro::Task<> reload() { return loadAgain(); }
    // Lays links just written by FirestoreBankRepository::batchLinkLedgerLines over the
    // held lines (matched, suggestions gone), sparing a whole reload.
    void applyLinks(const QList<LedgerInvoiceLink>& links);

protected:
    QCoro::Task<QList<BankLedgerEntry>> load(const FirestoreBankRepository& repository) const override;

private:
    struct Unreadable {
        QSet<QString> reported; // id and reason of each line named in the crash log
        int count = 0;
    };
    static QCoro::Task<QList<BankLedgerEntry>> readableLedger(
        QCoro::Task<repository::ReadableList<BankLedgerEntry>> reading, std::shared_ptr<Unreadable> unreadable);

    std::shared_ptr<Unreadable> unreadable_ = std::make_shared<Unreadable>();
};

// The active categorisation rules, in the order they are tried. Loaded once per build while the store id is set.
class BankCategoryRulesNotifier : public StoreLoadedNotifier<QList<BankCategoryRule>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankCategoryRulesNotifier();

    // Puts the rule in place of any of its id, at the end of the list, and writes it.
    // Failures reach the caller; the list keeps the rule, as a retry writes it again.
    QCoro::Task<> save(BankCategoryRule rule);
    // Takes the rule of that id out of the list and deletes it. Failures reach the caller.
    QCoro::Task<> remove(QString id);

protected:
    QCoro::Task<QList<BankCategoryRule>> load(const FirestoreBankRepository& repository) const override;
};

// The user's own categories, by name. Loaded once per build while the store id is set.
class BankCustomCategoriesNotifier : public StoreLoadedNotifier<QList<BankCustomCategory>, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankCustomCategoriesNotifier();

protected:
    QCoro::Task<QList<BankCustomCategory>> load(const FirestoreBankRepository& repository) const override;
};

// The bank account settings; the defaults until the stored ones arrive. Loaded once per build while the store id is
// set.
class BankAccountConfigNotifier : public StoreLoadedNotifier<BankAccountConfig, FirestoreBankRepository> {
    Q_OBJECT
public:
    BankAccountConfigNotifier();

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
