#pragma once

#include "models/bank_category.h"
#include "providers/store_loaded_notifier.h"

#include <QMap>
#include <QString>

#include <optional>

namespace ravelin {

class FirestoreBankRepository;

// The VAT rate in force of every bank category: a fraction (0.2 for 20 %), or none
// where no VAT applies.
using VatCategoryRates = QMap<BankCategory, std::optional<double>>;

// Every category's default rate, with the rates stored by category value name laid over
// it; a name that names no category is ignored.
VatCategoryRates vatRatesInForce(const QMap<QString, double>& stored);

// The rates in force: the defaults at once, then the store's rates once read. Loaded once
// per build while the store id is set.
class VatCategoryRatesNotifier : public StoreLoadedNotifier<VatCategoryRates, FirestoreBankRepository> {
    Q_OBJECT
public:
    VatCategoryRatesNotifier();

protected:
    VatCategoryRates initial() const override { return vatRatesInForce({}); }
    QCoro::Task<VatCategoryRates> load(const FirestoreBankRepository& repository) const override;

private:
    static QCoro::Task<VatCategoryRates> ratesOf(QCoro::Task<QMap<QString, double>> reading);
};

extern const state::NotifierProvider<VatCategoryRatesNotifier> vatCategoryRatesProvider;

} // namespace ravelin
