#pragma once

#include "models/payables/bank_account_config.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/ledger_links.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/payables/ledger_link_writes.h"
#include "repositories/record_reads.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

namespace ravelin {

// Bank statements with their lines, the de-duplicated ledger, the categorisation rules,
// the custom categories, and two documents of the shared "config" collection: the bank
// account settings and the VAT rates of the categories (read only). The accounting and
// tax-authority settings of the same collection are their own repositories' to write.
// Every failure of the store reaches the caller unchanged; nothing is retried here.
class FirestoreBankRepository : public FirestoreRepository {
public:
    static inline const QString kStatements = QStringLiteral("bank_statements");
    static inline const QString kTransactions = QStringLiteral("transactions");
    static inline const QString kLedger = QStringLiteral("bank_ledger");
    static inline const QString kCategoryRules = QStringLiteral("bank_category_rules");
    static inline const QString kCustomCategories = QStringLiteral("bank_custom_categories");
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kBankAccount = QStringLiteral("bank_account");
    static inline const QString kVatCategoryRates = QStringLiteral("vat_category_rates");
    static inline const QString kRates = QStringLiteral("rates");
    // Ids an existence check looks up in one query.
    static constexpr int kLookupChunk = 30;

    // A ledger line as read, with the version of its document (empty while this device
    // still has a write of it on its way).
    struct StoredLedgerLine {
        BankLedgerEntry line;
        QString updateTime;
    };

    FirestoreBankRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Statements: latest start date first.
    QCoro::Task<QList<BankStatement>> getStatements() const;
    // Writes the statement whole under its id.
    QCoro::Task<> createStatement(BankStatement statement) const;
    // Writes each line whole into the statement's lines, in chunks of 500. Nothing for
    // no lines.
    QCoro::Task<> createTransactions(QString statementId, QList<BankTransaction> lines) const;
    // The statement's lines, oldest first.
    QCoro::Task<QList<BankTransaction>> getTransactions(QString statementId) const;
    // The same list again after every change of the statement's lines; a line that cannot
    // be read makes that delivery an error.
    platform::ListenerRegistration watchTransactions(const QString& statementId,
        std::function<void(QList<BankTransaction>)> onLines, platform::DocumentStore::ErrorCallback onError) const;
    // Deletes the statement's lines, in chunks, then the statement. Its ledger lines stay.
    QCoro::Task<> deleteStatement(QString statementId) const;
    // Whether the statement is stored with every one of these lines.
    QCoro::Task<bool> statementStored(QString statementId, QStringList lineIds) const;

    // Every ledger line that can be read, oldest first, with the documents that cannot.
    QCoro::Task<repository::ReadableList<BankLedgerEntry>> getLedger() const;
    // The same with where each line stands, so that it can take in what changes later.
    QCoro::Task<repository::PlacedList<BankLedgerEntry>> getPlacedLedger() const;
    // The lines changed since the placed read of `readTime`, and those of `asked` whatever
    // their change; none when the store cannot say what changed (repository::placeChanges
    // and applyChanges take them into the held ledger).
    QCoro::Task<std::optional<repository::ListChanges<BankLedgerEntry>>> getLedgerChanges(
        QString readTime, QStringList asked) const;
    // Writes imported lines: each merged with its upsert map, so a line stored before
    // keeps its category, VAT, links and suggestions; a line new to the ledger carries
    // its category in the same write, so no line lands without the category the rules
    // gave it. `knownIds` are lines held as stored (lines are never deleted); the others
    // are looked up 30 at a time, one query after another. Lines are written in chunks of
    // 500; a failed chunk leaves the ones before it written.
    QCoro::Task<> upsertLedgerEntries(QList<BankLedgerEntry> entries, QSet<QString> knownIds = {}) const;
    // The two halves of that write: which of the lines are new to the ledger (neither known
    // nor stored), and the lines written with the categories of the new ones.
    QCoro::Task<QSet<QString>> newLedgerIds(QList<BankLedgerEntry> entries, QSet<QString> knownIds) const;
    QCoro::Task<> writeImportedLedgerEntries(QList<BankLedgerEntry> entries, QSet<QString> newIds) const;
    // Books the stored line to the category as given, removing what is not given. Fails
    // when the line is not stored.
    QCoro::Task<> updateLedgerCategory(QString lineId, BankCategory category, LedgerCategoryWrite write = {}) const;
    // Each line to the category, as a rule's (auto-assigned), with the custom category or
    // without one; the VAT is left alone. Nothing for no lines.
    QCoro::Task<> batchUpdateLedgerCategory(
        QStringList lineIds, BankCategory category, std::optional<QString> customCategoryId = std::nullopt) const;
    // The same as a rule books lines: only the lines stored uncategorised without a custom
    // category, each read 30 at a time and written while it is still as read, so that a
    // category set meanwhile on another device, by hand or by a rule, is never
    // overwritten (a batch refused for a line changed since is read and written again,
    // up to three times). Gives the ids written, in the order given.
    QCoro::Task<QStringList> categoriseOpenLines(
        QStringList lineIds, BankCategory category, std::optional<QString> customCategoryId = std::nullopt) const;
    // Each line's VAT set and its exempt mark removed, and each exempt line marked so
    // with its VAT removed, in chunks of 500. Nothing for no lines.
    QCoro::Task<> batchUpdateLedgerVat(QMap<QString, double> vatOf, QStringList exemptIds = {}) const;
    // The invoice the stored line is matched to now; none when it names none or is
    // not stored.
    QCoro::Task<std::optional<QString>> storedMatchedInvoice(QString lineId) const;
    // The stored line's link with its version, for a write held to the line as read.
    QCoro::Task<ledger::StoredLineLink> storedLineLink(QString lineId) const;
    // The same for many lines, read 30 at a time: each stored line that names an
    // invoice, with that invoice.
    QCoro::Task<QHash<QString, QString>> storedMatchedInvoices(QStringList lineIds) const;
    // Which of the lines are stored, read 30 at a time.
    QCoro::Task<QSet<QString>> storedLedgerIds(QStringList ids) const;
    // Each line's matched invoice set, in the order given; an update, so a line that is
    // not stored fails its batch. Nothing for no links.
    QCoro::Task<> batchUpdateLedgerMatchedInvoice(QList<LedgerInvoiceLink> links) const;
    // Each line linked to its invoice: the matched invoice set and the suggested supplier
    // and payee removed, in one update of the line; a line that is not stored fails its
    // batch. Nothing for no links.
    QCoro::Task<> batchLinkLedgerLines(QList<LedgerInvoiceLink> links) const;
    // The writes of batchLinkLedgerLines, one per link, for a caller that commits them
    // with writes of its own.
    QList<platform::WriteBuilder> linkWrites(const QList<LedgerInvoiceLink>& links) const;
    // Each line's matched invoice removed. Nothing for no lines.
    QCoro::Task<> batchClearLedgerMatchedInvoices(QStringList lineIds) const;
    // Each line's suggested supplier, or payee, set or removed. Nothing for no lines.
    QCoro::Task<> batchUpdateLedgerSuggestedSupplier(QMap<QString, QString> supplierOf) const;
    QCoro::Task<> batchClearLedgerSuggestedSupplier(QStringList lineIds) const;
    QCoro::Task<> batchUpdateLedgerSuggestedPayee(QMap<QString, QString> payeeOf) const;
    QCoro::Task<> batchClearLedgerSuggestedPayee(QStringList lineIds) const;
    // The credit card the line repays, or none (the field removed).
    QCoro::Task<> updateLedgerLinkedCreditCard(QString lineId, std::optional<QString> cardId) const;
    // The till settlement whose payout the line is; none is stored as null.
    QCoro::Task<> updateLedgerMatchedPosSettlement(QString lineId, std::optional<QString> settlementId) const;
    // The line with its version; none when it is not stored.
    QCoro::Task<std::optional<StoredLedgerLine>> getStoredLedgerLine(QString lineId) const;
    // Marks the line as the payout of the till settlement while it still has the version
    // read, in one batch with the writes given (the settlement's side of the link), so that
    // all of them land or none does; WritePreconditionError when the line, or a document
    // the other writes hold to its version, changed since it was read.
    QCoro::Task<> linkPosSettlement(
        QString lineId, QString settlementId, QString updateTime, QList<platform::WriteBuilder> with) const;

    // The active rules in the order they are tried (BankCategoryRule::triedBefore).
    QCoro::Task<QList<BankCategoryRule>> getCategoryRules() const;
    // Writes the rule whole under its id.
    QCoro::Task<> saveCategoryRule(BankCategoryRule rule) const;
    QCoro::Task<> deleteCategoryRule(QString id) const;
    // By name.
    QCoro::Task<QList<BankCustomCategory>> getCustomCategories() const;
    // Writes the category whole under its id.
    QCoro::Task<> saveCustomCategory(BankCustomCategory category) const;
    // Deletes the category; lines and rules that name it keep the id.
    QCoro::Task<> deleteCustomCategory(QString id) const;

    // The defaults when the document does not exist.
    QCoro::Task<BankAccountConfig> getBankAccountConfig() const;
    // Writes the fields that differ between the settings as held and as saved, each
    // whole, in one merge (removing those saved without a value), so that a field another
    // device saved meanwhile (an import's column mapping) is kept. Nothing when none
    // differs.
    QCoro::Task<> saveBankAccountConfig(BankAccountConfig held, BankAccountConfig saved) const;
    // Replaces the historic invoice import's column mapping, and only that field.
    QCoro::Task<> saveInvoiceCsvMapping(QMap<QString, QString> mapping) const;
    // The stored VAT rates by category value name; empty without the document or its
    // rates. A rate that is not a number fails the read.
    QCoro::Task<QMap<QString, double>> getVatCategoryRates() const;

    QList<RepositoryQuery> queries() const override;

private:
    QString transactionsPath(const QString& statementId) const;
    QCoro::Task<QList<platform::DocumentSnapshot>> ledgerLinesById(QStringList ids) const;
    QCoro::Task<> batchUpdateLedgerField(QMap<QString, QVariant> valueOf, QString field) const;
    QCoro::Task<> batchClearLedgerField(QStringList lineIds, QString field) const;
    QCoro::Task<> updateLedgerLine(QString lineId, QVariantMap fields) const;
    platform::Query statementsQuery() const;
    platform::Query transactionsQuery(const QString& statementId) const;
    platform::Query allTransactionsQuery(const QString& statementId) const;
    platform::Query ledgerQuery() const;
    platform::Query ledgerLookupQuery(const QStringList& ids) const;
    platform::Query activeRulesQuery() const;
    platform::Query customCategoriesQuery() const;
};

} // namespace ravelin
