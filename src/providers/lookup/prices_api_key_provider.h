#pragma once

#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The price-comparison service's key (lookup_settings::kPricesApiKey), held in the
// secure store; empty when none.
class PricesApiKeyNotifier : public state::AsyncNotifier<QString> {
    Q_OBJECT
public:
    // Trims and stores the key, makes it the value and pushes it to the shared
    // configuration.
    QCoro::Task<> save(QString key);

protected:
    QCoro::Task<QString> load(state::Ref& ref) override;

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<PricesApiKeyNotifier> pricesApiKeyProvider;

} // namespace ravelin
