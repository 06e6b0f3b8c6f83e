#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What a try of a store address and access token came to.
struct StoreConnectionResult {
    bool connected = false;
    QString shopName; // connected
    QString message; // why not, worded for the person who typed them
    bool operator==(const StoreConnectionResult&) const = default;
};

// Tries a store address and access token with the online store's read of the shop, the
// one Settings ▸ Connection's "Test Connection" makes. The area that talks to the online
// store gives it to the registry's services; without it nothing can be tried.
class StoreConnectionCheck {
public:
    virtual ~StoreConnectionCheck() = default;
    // Never fails: a refusal or a failure to reach the store is in the result.
    virtual QCoro::Task<StoreConnectionResult> check(
        state::ProviderContainer& container, QString storeUrl, QString accessToken) const = 0;
};

} // namespace ravelin
