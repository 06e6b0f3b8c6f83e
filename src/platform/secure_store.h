#pragma once

#include "platform/error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::platform {

// A failure of the secure credential store: it is not available, refused access or did
// not answer in time. Its message never holds the secret.
class SecureStoreError : public Error {
public:
    using Error::Error;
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
