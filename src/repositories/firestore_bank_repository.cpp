/*
 * Reads the bank statements, ledger, category rules, custom categories and the bank and HMRC
 * settings of one store. The list methods build an ordered or filtered query and leave reading and
 * parsing to repository::readAll, giving it a shared store handle; the settings are single
 * documents. saveHmrcConfig is the one write here, and it checks for a store first.
 */
#include "repositories/firestore_bank_repository.h"

#include "repositories/record_reads.h"
#include "repositories/store_write_guard.h"

namespace ravelin {

namespace {
QCoro::Task<BankAccountConfig> readBankAccountConfig(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    // A missing document gives a default-constructed config, whereas getHmrcConfig returns an
    // optional and so can report that nothing is stored.
    co_return snapshot.exists ? BankAccountConfig::fromMap(snapshot.data) : BankAccountConfig();
}
} // namespace

QCoro::Task<QList<BankStatement>> FirestoreBankRepository::getStatements() const
{
    platform::Query query(collection(kStatements));
    query.orderBy(QStringLiteral("startDate"), platform::Query::Direction::Descending);
    return repository::readAll<BankStatement>(storeHandle(), std::move(query));
}

QCoro::Task<QList<BankLedgerEntry>> FirestoreBankRepository::getLedger() const
{
    platform::Query query(collection(kLedger));
    query.orderBy(QStringLiteral("date"));
    return repository::readAll<BankLedgerEntry>(storeHandle(), std::move(query));
}

QCoro::Task<QList<BankCategoryRule>> FirestoreBankRepository::getCategoryRules() const
{
    platform::Query query(collection(kCategoryRules));
    // The filter is part of the query, so a rule whose `active` is false or missing is not
    // returned.
    query.where(QStringLiteral("active"), platform::Query::Op::Equal, true);
    return repository::readAll<BankCategoryRule>(storeHandle(), std::move(query));
}

QCoro::Task<QList<BankCustomCategory>> FirestoreBankRepository::getCustomCategories() const
{
    platform::Query query(collection(kCustomCategories));
    query.orderBy(QStringLiteral("name"));
    return repository::readAll<BankCustomCategory>(storeHandle(), std::move(query));
}

QCoro::Task<BankAccountConfig> FirestoreBankRepository::getBankAccountConfig() const
{
    return readBankAccountConfig(storeHandle(), document(kConfig, kBankAccount));
}

QCoro::Task<std::optional<HmrcConfig>> FirestoreBankRepository::getHmrcConfig() const
{
    return repository::readOne<HmrcConfig>(storeHandle(), document(kConfig, kHmrc));
}

QCoro::Task<> FirestoreBankRepository::saveHmrcConfig(HmrcConfig config) const
{
    // Comes before the path is built: with an empty store id, document() would address the
    // unconfigured store's config.
    requireStoreForWrite(*this);
    co_await store().set(document(kConfig, kHmrc), config.toMap());
}

} // namespace ravelin
