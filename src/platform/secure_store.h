#pragma once

#include "platform/error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::platform {

// A failure of the secure credential store. Its message never holds the secret.
class SecureStoreError : public Error {
public:
    enum class Kind {
        Unavailable, // no credential store answers on this system or session
        Refused,     // a credential store answered and refused access
        Failed,      // a credential store answered, or did not in time, and failed
    };

    explicit SecureStoreError(QString message, Kind kind = Kind::Failed) : Error(std::move(message)), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Secrets (access tokens, API keys, client secrets, gateway credentials) by key. They
// are never kept anywhere else: not in the preferences, the logs or on screen. Every
// value read or written is registered with the crash log so that it is masked there.
// A missing entry reads as nothing; every failure throws SecureStoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace ravelin::platform
