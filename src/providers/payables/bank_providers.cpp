#include "providers/payables/bank_providers.h"

#include "platform/crash_log.h"
#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"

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

std::optional<QDateTime> BankStatementsNotifier::latestStatementDate() const
{
    std::optional<QDateTime> latest;
    for (const BankStatement& statement : state()) {
        if (statement.endDate.isValid() && (!latest || statement.endDate > *latest))
            latest = statement.endDate;
    }
    return latest;
}

QCoro::Task<QList<BankStatement>> BankStatementsNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getStatements();
}

BankLedgerNotifier::BankLedgerNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-ledger-load"))
{
}

void BankLedgerNotifier::applyLinks(const QList<LedgerInvoiceLink>& links)
{
    QList<BankLedgerEntry> lines = state();
    const bool linked = applyLedgerLinks(lines, links, [](BankLedgerEntry& line) {
        line.suggestedSupplierId.reset();
        line.suggestedPayeeId.reset();
    });
    if (linked)
        setState(std::move(lines));
}

QCoro::Task<QList<BankLedgerEntry>> BankLedgerNotifier::load(const FirestoreBankRepository& repository) const
{
    return readableLedger(repository.getLedger(), unreadable_);
}

QCoro::Task<QList<BankLedgerEntry>> BankLedgerNotifier::readableLedger(
    QCoro::Task<repository::ReadableList<BankLedgerEntry>> reading, std::shared_ptr<Unreadable> unreadable)
{
    repository::ReadableList<BankLedgerEntry> read = co_await std::move(reading);
    for (const repository::UnreadableDocument& document : read.unreadable) {
        const QString key = document.id + u'\n' + document.message;
        if (unreadable->reported.contains(key))
            continue;
        unreadable->reported.insert(key);
        platform::CrashLog::breadcrumb(
            QStringLiteral("FIRESTORE bank ledger: the line %1 is left out: %2").arg(document.id, document.message));
    }
    unreadable->count = int(read.unreadable.size());
    co_return std::move(read.records);
}

BankCategoryRulesNotifier::BankCategoryRulesNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-category-rules-load"))
{
}

QCoro::Task<> BankCategoryRulesNotifier::save(BankCategoryRule rule)
{
    QList<BankCategoryRule> rules = state();
    rules.removeIf([&](const BankCategoryRule& held) { return held.id == rule.id; });
    rules << rule;
    supersedeLoad();
    setState(std::move(rules));
    const std::shared_ptr<FirestoreBankRepository> repository = this->repository();
    co_await repository->saveCategoryRule(std::move(rule));
}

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

QCoro::Task<QList<BankCategoryRule>> BankCategoryRulesNotifier::load(const FirestoreBankRepository& repository) const
{
    return repository.getCategoryRules();
}

BankCustomCategoriesNotifier::BankCustomCategoriesNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("bank-custom-categories-load"))
{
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

QCoro::Task<> BankAccountConfigNotifier::saveInvoiceCsvMapping(QMap<QString, QString> mapping)
{
    const std::shared_ptr<FirestoreBankRepository> held = repository();
    BankAccountConfig next = state();
    next.invoiceCsvMapping = mapping;
    setState(std::move(next));
    co_await held->saveInvoiceCsvMapping(std::move(mapping));
}

} // namespace ravelin
