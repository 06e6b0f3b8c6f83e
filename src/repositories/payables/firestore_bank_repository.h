#pragma once

#include "models/payables/bank_account_config.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_custom_category.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"
#include "models/payables/ledger_links.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <optional>

namespace ravelin {

// Bank statements with their lines, the de-duplicated ledger, the categorisation rules,
// the custom categories, and two documents of the shared "config" collection (the bank
// account settings and the VAT rates of the categories).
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

    FirestoreBankRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Latest start date first.
    QCoro::Task<QList<BankStatement>> getStatements() const;
    // Oldest date first.
    QCoro::Task<QList<BankLedgerEntry>> getLedger() const;
    // Books the stored line to the category. Fails when the line is not stored.
    QCoro::Task<> updateLedgerCategory(QString lineId, BankCategory category) const;
    // The invoice the stored line is matched to now; none when it names none or is
    // not stored.
    QCoro::Task<std::optional<QString>> storedMatchedInvoice(QString lineId) const;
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
    // The active rules, in the store's default order (by id).
    QCoro::Task<QList<BankCategoryRule>> getCategoryRules() const;
    // Writes the rule whole under its id.
    QCoro::Task<> saveCategoryRule(BankCategoryRule rule) const;
    QCoro::Task<> deleteCategoryRule(QString id) const;
    // By name.
    QCoro::Task<QList<BankCustomCategory>> getCustomCategories() const;
    // The defaults when the document does not exist.
    QCoro::Task<BankAccountConfig> getBankAccountConfig() const;
    // Replaces the historic invoice import's column mapping, and only that field.
    QCoro::Task<> saveInvoiceCsvMapping(QMap<QString, QString> mapping) const;

    QList<RepositoryQuery> queries() const override;

private:
    QCoro::Task<> batchClearLedgerField(QStringList lineIds, QString field) const;
    platform::Query statementsQuery() const;
    platform::Query ledgerQuery() const;
    platform::Query activeRulesQuery() const;
    platform::Query customCategoriesQuery() const;
};

} // namespace ravelin
