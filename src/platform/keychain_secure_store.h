#pragma once

#include "platform/secure_store.h"

#include <chrono>

namespace ravelin::platform {

// The system's credential store (Windows Credential Manager, the desktop's secret
// service, the macOS keychain) under the service name "Ravelin". It never keeps a value
// anywhere else itself. Its failures say which of three it was: no credential store
// answers on this session (Unavailable, with the reason: no D-Bus session bus, no
// secret service on it), one refused access (Refused), or one answered, or did not in
// time, and failed (Failed).
class KeychainSecureStore : public SecureStore {
public:
    // Entries are kept under the service name ("Ravelin", or a device profile's own).
    explicit KeychainSecureStore(
        std::chrono::milliseconds timeout = std::chrono::seconds(20), QString service = QStringLiteral("Ravelin"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::chrono::milliseconds timeout_;
    QString service_;
};

} // namespace ravelin::platform
