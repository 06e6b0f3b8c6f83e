/*
 * Lays the store's own VAT rates over the defaults, so each bank category has an entry whatever is
 * stored. The notifier starts from the same merge with nothing stored and repeats it once the
 * store's read completes.
 */
#include "providers/payables/vat_category_rates_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_bank_repository.h"

namespace ravelin {

const state::NotifierProvider<VatCategoryRatesNotifier> vatCategoryRatesProvider(QStringLiteral("vatCategoryRatesProvider"));

VatCategoryRates vatRatesInForce(const QMap<QString, double>& stored)
{
    VatCategoryRates rates;
    for (size_t i = 0; i < kBankCategoryNames.size(); ++i) {
        const auto category = static_cast<BankCategory>(i);
        const auto found = stored.constFind(bankCategoryName(category));
        // A stored 0.0 stays a rate of 0 %, not none; the default is used just where the name is
        // missing.
        rates.insert(category, found != stored.cend() ? std::optional<double>(*found) : bankCategoryDefaultVatRate(category));
    }
    return rates;
}

VatCategoryRatesNotifier::VatCategoryRatesNotifier()
    : StoreLoadedNotifier(storeIdProvider, bankRepositoryProvider, QStringLiteral("vat-category-rates-load"))
{
}

QCoro::Task<VatCategoryRates> VatCategoryRatesNotifier::load(const FirestoreBankRepository& repository) const
{
    // Just the started read goes into the coroutine, which holds no reference to the repository
    // across its wait.
    return ratesOf(repository.getVatCategoryRates());
}

QCoro::Task<VatCategoryRates> VatCategoryRatesNotifier::ratesOf(QCoro::Task<QMap<QString, double>> reading)
{
    co_return vatRatesInForce(co_await std::move(reading));
}

} // namespace ravelin
