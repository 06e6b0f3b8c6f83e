#pragma once

#include "models/app_credentials.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The connection settings (the rows of kernel_settings): the store URL from the
// preferences, the access token and the AI key from the secure store. None unless both
// the URL and the token are set.
class ConfigNotifier : public state::AsyncNotifier<std::optional<AppCredentials>> {
    Q_OBJECT
public:
    // Stores both (the URL as a bare host name), makes them the value and pushes both
    // to the shared configuration. A failed write changes nothing and pushes nothing.
    QCoro::Task<> save(QString accessToken, QString storeUrl);
    // Stores the AI key (an empty key removes it) and pushes it.
    QCoro::Task<> saveAnthropicKey(QString key);

protected:
    QCoro::Task<std::optional<AppCredentials>> load(state::Ref& ref) override;

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<ConfigNotifier> configProvider;

} // namespace ravelin
