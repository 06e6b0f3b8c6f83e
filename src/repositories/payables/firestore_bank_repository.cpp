#include "repositories/payables/firestore_bank_repository.h"

#include "repositories/payables/ledger_link_writes.h"
#include "repositories/record_reads.h"

namespace ravelin {

namespace {
QCoro::Task<BankAccountConfig> readBankAccountConfig(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    co_return snapshot.exists ? BankAccountConfig::fromMap(snapshot.data) : BankAccountConfig();
}
} // namespace

QCoro::Task<QList<BankStatement>> FirestoreBankRepository::getStatements() const
{
    return repository::readAll<BankStatement>(storeHandle(), statementsQuery());
}

QCoro::Task<QList<BankLedgerEntry>> FirestoreBankRepository::getLedger() const
{
    return repository::readAll<BankLedgerEntry>(storeHandle(), ledgerQuery());
}

QCoro::Task<> FirestoreBankRepository::updateLedgerCategory(QString lineId, BankCategory category) const
{
    const auto documents = storeForWrite();
    QVariantMap fields{{BankLedgerEntry::kCategoryId, bankCategoryName(category)}};
    co_await documents->update(document(kLedger, lineId), std::move(fields));
}

QCoro::Task<std::optional<QString>> FirestoreBankRepository::storedMatchedInvoice(QString lineId) const
{
    return ledger::storedMatchedInvoice(storeHandle(), document(kLedger, lineId), BankLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerMatchedInvoice(QList<LedgerInvoiceLink> links) const
{
    if (links.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = ledger::matchedInvoiceWrites(collection(kLedger), links, BankLedgerEntry::kMatchedInvoiceId);
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerMatchedInvoices(QStringList lineIds) const
{
    return batchClearLedgerField(std::move(lineIds), BankLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreBankRepository::batchLinkLedgerLines(QList<LedgerInvoiceLink> links) const
{
    if (links.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = linkWrites(links);
    co_await commitBatches(std::move(writes));
}

QList<platform::WriteBuilder> FirestoreBankRepository::linkWrites(const QList<LedgerInvoiceLink>& links) const
{
    return ledger::linkWrites(collection(kLedger), links, BankLedgerEntry::kMatchedInvoiceId,
        {BankLedgerEntry::kSuggestedSupplierId, BankLedgerEntry::kSuggestedPayeeId});
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerField(QStringList lineIds, QString field) const
{
    if (lineIds.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = ledger::fieldRemovals(collection(kLedger), lineIds, field);
    co_await commitBatches(std::move(writes));
}

QCoro::Task<QList<BankCategoryRule>> FirestoreBankRepository::getCategoryRules() const
{
    return repository::readAll<BankCategoryRule>(storeHandle(), activeRulesQuery());
}

QCoro::Task<> FirestoreBankRepository::saveCategoryRule(BankCategoryRule rule) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kCategoryRules, rule.id), rule.toMap());
}

QCoro::Task<> FirestoreBankRepository::deleteCategoryRule(QString id) const
{
    const auto store = storeForWrite();
    co_await store->remove(document(kCategoryRules, id));
}

QCoro::Task<QList<BankCustomCategory>> FirestoreBankRepository::getCustomCategories() const
{
    return repository::readAll<BankCustomCategory>(storeHandle(), customCategoriesQuery());
}

QCoro::Task<BankAccountConfig> FirestoreBankRepository::getBankAccountConfig() const
{
    return readBankAccountConfig(storeHandle(), document(kConfig, kBankAccount));
}

QCoro::Task<> FirestoreBankRepository::saveInvoiceCsvMapping(QMap<QString, QString> mapping) const
{
    const auto store = storeForWrite();
    QVariantMap stored;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        stored.insert(it.key(), it.value());
    QVariantMap fields{{BankAccountConfig::kInvoiceCsvMapping, stored}};
    QStringList names{BankAccountConfig::kInvoiceCsvMapping};
    co_await store->mergeFields(document(kConfig, kBankAccount), std::move(fields), std::move(names));
}

platform::Query FirestoreBankRepository::statementsQuery() const
{
    return platform::Query(collection(kStatements))
        .orderBy(BankStatement::kStartDate, platform::Query::Direction::Descending);
}

platform::Query FirestoreBankRepository::ledgerQuery() const
{
    return platform::Query(collection(kLedger)).orderBy(BankLedgerEntry::kDate);
}

platform::Query FirestoreBankRepository::activeRulesQuery() const
{
    return platform::Query(collection(kCategoryRules))
        .where(BankCategoryRule::kActive, platform::Query::Op::Equal, true);
}

platform::Query FirestoreBankRepository::customCategoriesQuery() const
{
    return platform::Query(collection(kCustomCategories)).orderBy(BankCustomCategory::kName);
}

QList<RepositoryQuery> FirestoreBankRepository::queries() const
{
    return {
        {QStringLiteral("bank statements, latest first"), statementsQuery()},
        {QStringLiteral("ledger by date"), ledgerQuery()},
        {QStringLiteral("active bank rules"), activeRulesQuery()},
        {QStringLiteral("custom categories by name"), customCategoriesQuery()},
    };
}

} // namespace ravelin
