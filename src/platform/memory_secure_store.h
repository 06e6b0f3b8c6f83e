#pragma once

#include "platform/secure_store.h"

#include <QHash>

namespace ravelin::platform {

// For tests only: keeps the secrets in memory for the life of the object.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QHash<QString, QString> values_;
};

} // namespace ravelin::platform
