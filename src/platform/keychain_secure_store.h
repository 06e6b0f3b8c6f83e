#pragma once

#include "platform/secure_store.h"

#include <chrono>

namespace ravelin::platform {

// The system's credential store (Windows Credential Manager, the desktop's secret
// service, the macOS keychain) under the service name "Ravelin". It never falls back
// to storing a value in the clear: where no credential store runs, every call fails.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::chrono::milliseconds timeout_;
};

} // namespace ravelin::platform
